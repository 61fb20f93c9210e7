#pragma once
// Linux texts in code page 437: UTF-8 recognised and converted, tabs expanded.

#include <cstdint>
#include <string>
#include <string_view>

// Whether a text fed in pieces is valid UTF-8 and holds a character beyond ASCII.
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  // True when the whole text was valid UTF-8 with at least one non-ASCII character.
  bool converts() const { return valid_ && need_ == 0 && non_ascii_; }

 private:
  bool valid_ = true;
  bool non_ascii_ = false;
  int need_ = 0;                      // continuation bytes still to come
  uint8_t low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
};

// The byte-order mark a UTF-8 text may begin with.
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// The longest run of UTF-8 bytes that can make up one stored line (a byte-order mark included).
constexpr size_t max_raw_line = 4 * 80 + 4;

// Appends the stored form of a line's bytes to out, at most `limit` bytes in all: UTF-8 converted
// to code page 437 when utf8 (a character the code page lacks becomes its plain form, or '?'),
// and each tab widened to the next multiple of 8 columns when tabs. Returns the number of '?'s.
int convert_line(std::string_view raw, bool utf8, bool tabs, size_t limit, std::string& out);
