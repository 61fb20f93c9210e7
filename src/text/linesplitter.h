#pragma once
// Splitting a text into the line table's lines, by the text-file rules.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/convert.h"
#include "text/linetable.h"

// How loading ended.
enum class LoadResult { loaded, too_many_lines, stopped };

// Splits a text fed in blocks into lines. DOS rules: CR ends a line, an LF right after it is
// skipped, a lone LF is text. A text with no CR at all is read with LF as its line end instead.
// Ctrl-Z ends the text, the end ends the last line.
class LineSplitter {
 public:
  // keep: the lines' bytes are kept in the table; otherwise they stay in the file being fed.
  explicit LineSplitter(LineTable& table, TextRules rules = {}, bool keep = true);
  // Takes the next block; false once nothing more is wanted (Ctrl-Z seen, or table full).
  bool feed(std::string_view block);
  // Ends the text and records how it was read.
  LoadResult finish();
  // Where the line still open began, and how far the text fed so far goes.
  uint64_t line_start() const { return line_start_; }
  uint64_t fed() const { return at_; }

 private:
  void take(std::string_view bytes);
  bool end_line(uint64_t next_start);
  void overflow();
  void split_file(char line_end, std::string_view bytes, uint64_t at);
  void split_lf(std::string_view bytes, uint64_t at);
  void split_cr(std::string_view bytes, uint64_t at);
  void switch_to_cr(uint64_t cr_at);
  bool open_line() const;

  LineTable& table_;
  const TextRules rules_;
  const bool keep_;
  bool cr_rules_;
  uint64_t at_ = 0;          // offset of the block being split; after it, how far the text goes
  uint64_t line_start_ = 0;  // where the current line began, as an offset in what was fed
  size_t kept_start_ = 0;    // and in kept_, when the lines' bytes are kept
  std::string text_head_;    // the text's first bytes, the first line if a CR turns up late
  char first_[3] = {};       // its first three, to tell a byte-order mark alone
  size_t first_size_ = 0;
  Utf8Check utf8_;
  bool saw_lf_ = false;
  bool skip_lf_ = false;
  bool ended_ = false;
  bool overflow_ = false;
};
