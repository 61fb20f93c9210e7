#pragma once
// Splitting a text into the line table's lines, by the text-file rules.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/bytescan.h"
#include "text/convert.h"
#include "text/linetable.h"

// How loading ended.
enum class LoadResult { loaded, too_many_lines, stopped };

// Splits a text fed in blocks into lines. Ctrl-Z ends the text, the end ends the last line.
// DOS rules: CR ends a line, an LF right after it is skipped, a lone LF is text. Linux rules: an
// LF ends a line too. Unless the rules are named, the text's own line ends choose: the CRs are
// counted, and the LFs that follow no CR; a text with no CR, or with more such LFs than CRs, is
// read by the Linux rules, any other by the DOS rules.
class LineSplitter {
 public:
  // keep: the lines' bytes are kept in the table; otherwise they stay in the file being fed.
  explicit LineSplitter(LineTable& table, TextRules rules = {}, bool keep = true);
  // Takes the next block; false once nothing more is wanted (Ctrl-Z seen, or too many lines).
  bool feed(std::string_view block);
  // Ends the text and records how it was read.
  LoadResult finish();
  // Where the line still open began, and how far the text fed so far goes.
  uint64_t line_start() const { return line_start_; }
  uint64_t fed() const { return at_; }

 private:
  void split(std::string_view bytes, uint64_t at);
  void split_kept(std::string_view bytes, uint64_t at);
  void take(std::string_view bytes);
  void end_line(uint64_t next_start, bool lone_lf);
  void note_lone_lf_end(int line);
  bool too_long() const;
  bool open_line() const;
  bool linux_rules() const;
  TextReading reading(bool linux) const;

  LineTable& table_;
  const TextRules rules_;
  const bool keep_;
  const LineEnds ends_;      // what is split at: the DOS rules' CRs alone, or every line end
  const size_t keep_cap_;    // the bytes kept of a line: what can be stored, or all to wrap
  uint64_t at_ = 0;          // offset of the block being split; after it, how far the text goes
  uint64_t line_start_ = 0;  // where the current line began, as an offset in what was fed
  size_t kept_start_ = 0;    // and in the kept bytes, when the lines' bytes are kept
  char first_[3] = {};       // the text's first three bytes, to tell a byte-order mark alone
  size_t first_size_ = 0;
  Utf8Check utf8_;
  uint64_t crs_ = 0;                    // with every line end split at: the CRs,
  uint64_t lone_lfs_ = 0;               // the LFs that follow no CR,
  std::vector<uint64_t> lone_lf_ends_;  // and a bit for each line that one of those ended
  Loss long_lines_;       // lines of more than line_bytes bytes, by the rules split by
  size_t line_size_ = 0;  // the bytes of the line open so far, when they are kept
  bool skip_lf_ = false;
  bool ended_ = false;
  bool overflow_ = false;
};
