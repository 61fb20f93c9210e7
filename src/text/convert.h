#pragma once
// Texts in code page 437: UTF-8 recognised, other encodings and UTF-8 converted, tabs expanded.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/encodings.h"

// Counts the UTF-8 of a text fed in pieces: its multi-byte characters, and the bytes that are
// part of none (each one, as the conversion makes each one '?').
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  // Whether the text so far is valid UTF-8 with at least one character beyond ASCII.
  bool converts() const { return invalid_ == 0 && need_ == 0 && valid_ > 0; }
  // Whether it reads as UTF-8: its characters beyond ASCII outnumber the bytes of none, a
  // character cut short by the end among those.
  bool reads_as_utf8() const { return valid_ > invalid_ + held_; }
  // Whether the text so far ends inside a character, which the next bytes may finish.
  bool mid_character() const { return need_ > 0; }
  // Whether it holds any byte beyond ASCII.
  bool beyond_ascii() const { return valid_ > 0 || invalid_ > 0 || held_ > 0; }

 private:
  uint64_t valid_ = 0;
  uint64_t invalid_ = 0;
  int need_ = 0;                      // continuation bytes still to come
  int held_ = 0;                      // bytes of the character begun so far
  uint8_t low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
};

// The byte-order mark a UTF-8 text may begin with.
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// The longest run of UTF-8 bytes that can make up one stored line (a byte-order mark included).
constexpr size_t max_raw_line = 4 * 80 + 4;

// What converting a line left out or changed.
struct Converted {
  int replaced = 0;  // characters that code page 437 lacks, stored as '?'
  int invalid = 0;   // bytes of UTF-8 that are part of no character, stored as '?'
  int dropped = 0;   // combining marks that compose with their letter to nothing it holds
  bool cut = false;  // more of the line was left when limit bytes were stored
};

// Appends the stored form of a line's bytes to out, at most `limit` bytes in all. The bytes are
// in encoding: code page 437 as they are, UTF-8 or a single-byte encoding converted to code
// page 437 (a character the code page lacks becomes its plain form, or '?'; a letter and a
// combining mark become the code page's letter). With tabs each tab is widened to the next
// multiple of 8 columns.
Converted convert_line(std::string_view raw, Encoding encoding, bool tabs, size_t limit,
                       std::string& out);
