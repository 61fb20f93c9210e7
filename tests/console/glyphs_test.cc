#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <cctype>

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

}  // namespace
