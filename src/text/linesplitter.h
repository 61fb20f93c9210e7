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

// Whether a text is read by the Linux rules: as its rules name, else by its own line ends (the
// CRs, and the LFs that follow no CR).
bool reads_by_linux_rules(TextRules rules, uint64_t crs, uint64_t lone_lfs);
// Whether lines counted so far, by the CRs and the LFs that follow none, make a text too long
// by any reading it may still get: by its rules, the lines; by its own line ends, either count,
// since the more frequent decides.
bool too_long_by_any_reading(TextRules rules, uint64_t crs, uint64_t lone_lfs, uint64_t lines);
// How a text was read, by these rules, line ends and UTF-8; its cut lines aside.
TextReading text_reading(TextRules rules, bool linux, uint64_t crs, uint64_t lone_lfs,
                         const Utf8Check& utf8);
// Whether a text of size bytes that begin with first is a byte-order mark alone, which is no
// text (one alone is an empty UTF-8 text).
bool mark_only(TextRules rules, std::string_view first, uint64_t size);

// Splits a text fed in blocks into lines, their bytes kept in the table. Ctrl-Z ends the text, the
// end ends the last line. DOS rules: CR ends a line, an LF right after it is skipped, a lone LF is
// text. Linux rules: an LF ends a line too. Unless the rules are named, the text's own line ends
// choose: the CRs are counted, and the LFs that follow no CR; a text with no CR, or with more such
// LFs than CRs, is read by the Linux rules, any other by the DOS rules.
class LineSplitter {
 public:
  explicit LineSplitter(LineTable& table, TextRules rules = {});
  // Takes the next block; false once nothing more is wanted (Ctrl-Z seen, or too many lines).
  bool feed(std::string_view block);
  // Ends the text and records how it was read.
  LoadResult finish();

 private:
  void split(std::string_view bytes, uint64_t at);
  void take(std::string_view bytes);
  void end_line(uint64_t next_start, bool lone_lf);
  void note_lone_lf_end(int line);
  bool too_long() const;
  bool open_line() const;

  LineTable& table_;
  const TextRules rules_;
  const LineEnds ends_;      // what is split at: the DOS rules' CRs alone, or every line end
  const size_t keep_cap_;    // the bytes kept of a line: what can be stored, or all to wrap
  uint64_t at_ = 0;          // offset of the block being split; after it, how far the text goes
  uint64_t line_start_ = 0;  // where the current line began, as an offset in what was fed
  size_t kept_start_ = 0;    // and in the kept bytes
  char first_[3] = {};       // the text's first three bytes, to tell a byte-order mark alone
  size_t first_size_ = 0;
  Utf8Check utf8_;
  uint64_t crs_ = 0;                    // with every line end split at: the CRs,
  uint64_t lone_lfs_ = 0;               // the LFs that follow no CR,
  std::vector<uint64_t> lone_lf_ends_;  // and a bit for each line that one of those ended
  Loss long_lines_;       // lines of more than line_bytes bytes, by the rules split by
  size_t line_size_ = 0;  // the bytes of the line open so far
  bool skip_lf_ = false;
  bool ended_ = false;
  bool overflow_ = false;
};
