#include "console/posix/glyphs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

namespace {

TEST(Glyphs, AsciiStandInsArePrintable) {
  for (int byte = 0; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    const char ch = cp437_ascii(byte);
    EXPECT_TRUE(std::isprint(static_cast<unsigned char>(ch)));
    const bool blank = byte == 0x00 || byte == 0x20 || byte == 0xFF;
    EXPECT_EQ(ch == ' ', blank);
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(ch, byte);
    }
  }
}

TEST(Glyphs, AsciiStandInsLookAlike) {
  struct Case {
    uint8_t byte;
    char ascii;
  };
  constexpr Case cases[] = {
      {24, '^'},   {25, 'v'},   {26, '>'},   {27, '<'},   {0xC4, '-'}, {0xB3, '|'}, {0xCD, '='},
      {0xBA, '|'}, {0xC5, '+'}, {0xC9, '+'}, {0xD9, '+'}, {0xB0, '#'}, {0xDB, '#'}, {0x80, 'C'},
      {0x82, 'e'}, {0x8E, 'A'}, {0x99, 'O'}, {0xA4, 'n'}, {0xA5, 'N'}, {0x98, 'y'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(cp437_ascii(c.byte), c.ascii);
  }
}

// Which form a terminal draws: the glyph only where it takes one column in the locale.
TEST(Glyphs, DrawnFormFollowsTheLocale) {
  struct Case {
    const char* locale;
    bool unicode;
    bool glyphs;  // every byte drawn as its glyph, else every byte outside ASCII as a stand-in
  } cases[] = {
      {"C.UTF-8", true, true},
      {"C.UTF-8", false, false},
      {"C", true, false},  // no width for anything past ASCII: never a glyph that may not show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.unicode ? ", unicode" : ", ascii"));
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr);
    for (int byte = 0; byte < 0x100; ++byte) {
      SCOPED_TRACE(byte);
      const bool ascii = byte >= 0x20 && byte < 0x7F;
      const char32_t expected =
          c.glyphs || ascii ? cp437_unicode(byte) : static_cast<unsigned char>(cp437_ascii(byte));
      EXPECT_EQ(cp437_drawn(byte, c.unicode), expected);
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
