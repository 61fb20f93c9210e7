#pragma once
// Counting a file's lines as it is loaded, in one pass over each block: its line ends, where a
// Ctrl-Z ends it, and its UTF-8. Which lines they make is found later, as they are asked for.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/convert.h"
#include "text/endcount.h"
#include "text/linesplitter.h"
#include "text/linetable.h"

class LineCounter {
 public:
  explicit LineCounter(TextRules rules) : rules_(rules) {}
  // Takes the next block; returns what was found in it: how many of its bytes are text, fewer
  // once a Ctrl-Z ends it, and their check.
  LineEndCount feed(std::string_view block);
  // Nothing more is wanted: a Ctrl-Z ended the text, or it is too long by any reading.
  bool ended() const { return ended_ || too_long(); }
  // How the text is read and what ends its lines, by the counts, into table; or too many lines.
  LoadResult finish(LineTable& table) const;

 private:
  bool too_long() const;
  // Past the last line end by the rules line_ends says, or 0.
  uint64_t past_last_end(LineEnds line_ends) const;

  const TextRules rules_;
  uint64_t at_ = 0;  // how far the text goes
  uint64_t crs_ = 0;
  uint64_t lone_lfs_ = 0;
  uint64_t past_last_cr_ = 0;  // one past the last CR, and past the last LF; 0 for none
  uint64_t past_last_lf_ = 0;
  bool after_cr_ = false;  // the text so far ends with a CR
  Utf8Check utf8_;
  char first_[3] = {};  // the text's first bytes, to tell a byte-order mark alone
  size_t first_size_ = 0;
  bool ended_ = false;
};
