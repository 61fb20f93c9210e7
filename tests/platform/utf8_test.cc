#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Kind = Utf8Char::Kind;

TEST(Utf8, DecodesWhatBeginsAtAPlace) {
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    int size;
    char32_t ch;
  } cases[] = {
      {"ASCII", "A", Kind::character, 1, U'A'},
      {"two bytes", "\xC3\xA9", Kind::character, 2, U'é'},
      {"three bytes", "\xE2\x94\x80", Kind::character, 3, U'─'},
      {"four bytes", "\xF0\x9F\x98\x80", Kind::character, 4, U'\U0001F600'},
      {"the last code point", "\xF4\x8F\xBF\xBF", Kind::character, 4, U'\U0010FFFF'},
      {"a stray continuation", "\x80", Kind::invalid, 1, 0},
      {"an overlong lead", "\xC1\xBF", Kind::invalid, 1, 0},
      {"an overlong three-byte form", "\xE0\x9F\x80", Kind::invalid, 1, 0},
      {"a surrogate", "\xED\xA0\x80", Kind::invalid, 1, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", Kind::invalid, 1, 0},
      {"a lead past F4", "\xF5\x80\x80\x80", Kind::invalid, 1, 0},
      {"broken after two bytes",
       "\xE2\x94"
       "A",
       Kind::invalid, 2, 0},
      {"cut short by the end", "\xF0\x9F\x98", Kind::incomplete, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Char got = utf8_char(c.bytes, 0);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.size, c.size);
    if (c.kind == Kind::character) {
      EXPECT_EQ(static_cast<uint32_t>(got.ch), static_cast<uint32_t>(c.ch));
    }
  }
}

TEST(Utf8, EncodingRoundTripsEveryScalarValue) {
  for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const std::string bytes = utf8_encode(ch);
    const Utf8Char got = utf8_char(bytes, 0);
    ASSERT_EQ(got.kind, Kind::character) << std::hex << static_cast<uint32_t>(ch);
    ASSERT_EQ(got.size, bytes.size());
    ASSERT_EQ(static_cast<uint32_t>(got.ch), static_cast<uint32_t>(ch));
  }
}

}  // namespace
