#include "console/posix/glyphs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

#include "platform/standins.h"

namespace {

constexpr CodePage kPages[] = {CodePage::cp437, CodePage::cp737, CodePage::cp850, CodePage::cp852,
                               CodePage::cp857, CodePage::cp860, CodePage::cp865, CodePage::cp866};

TEST(Glyphs, AsciiStandInsArePrintable) {
  for (CodePage page : kPages) {
    for (int byte = 0; byte < 0x100; ++byte) {
      SCOPED_TRACE(std::to_string(static_cast<int>(page)) + " byte " + std::to_string(byte));
      const char ch = ascii_stand_in(page, byte);
      EXPECT_TRUE(std::isprint(static_cast<unsigned char>(ch)));
      const bool blank = byte == 0x00 || byte == 0x20 || byte == 0xFF;
      EXPECT_EQ(ch == ' ', blank);
      if (byte >= 0x20 && byte < 0x7F) {
        EXPECT_EQ(ch, byte);
      }
    }
  }
}

TEST(Glyphs, AsciiStandInsLookAlike) {
  struct Case {
    CodePage page;
    uint8_t byte;
    char ascii;
  };
  constexpr CodePage cp437 = CodePage::cp437;
  constexpr Case cases[] = {
      {cp437, 24, '^'},
      {cp437, 25, 'v'},
      {cp437, 26, '>'},
      {cp437, 27, '<'},
      {cp437, 0xC4, '-'},
      {cp437, 0xB3, '|'},
      {cp437, 0xCD, '='},
      {cp437, 0xBA, '|'},
      {cp437, 0xC5, '+'},
      {cp437, 0xC9, '+'},
      {cp437, 0xD9, '+'},
      {cp437, 0xB0, '#'},
      {cp437, 0xDB, '#'},
      {cp437, 0x80, 'C'},
      {cp437, 0x82, 'e'},
      {cp437, 0x8E, 'A'},
      {cp437, 0x99, 'O'},
      {cp437, 0xA4, 'n'},
      {cp437, 0xA5, 'N'},
      {cp437, 0x98, 'y'},
      // The other pages' characters: code page 437's look-alike where it has them, the letter
      // of an accented one, Latin for Greek and Cyrillic.
      {CodePage::cp866, 24, '^'},
      {CodePage::cp866, 0xC4, '-'},
      {CodePage::cp866, 0x8F, 'P'},
      {CodePage::cp866, 0xE0, 'r'},
      {CodePage::cp866, 0x9F, 'A'},
      {CodePage::cp866, 0xF0, 'E'},
      {CodePage::cp866, 0xF5, 'i'},
      {CodePage::cp852, 0x88, 'l'},
      {CodePage::cp852, 0xA5, 'a'},
      {CodePage::cp852, 0xB7, 'E'},
      {CodePage::cp850, 0xF5, 'S'},
      {CodePage::cp850, 0x9B, 'o'},
      {CodePage::cp737, 0x97, 'O'},
      {CodePage::cp737, 0xE1, 'a'},
      {CodePage::cp857, 0x8D, 'i'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.page)) + " byte " + std::to_string(c.byte));
    EXPECT_EQ(ascii_stand_in(c.page, c.byte), c.ascii);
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
    for (CodePage page : kPages) {
      for (int byte = 0; byte < 0x100; ++byte) {
        SCOPED_TRACE(std::to_string(static_cast<int>(page)) + " byte " + std::to_string(byte));
        const bool ascii = byte >= 0x20 && byte < 0x7F;
        const char32_t expected = c.glyphs || ascii
                                      ? code_page_unicode(page, byte)
                                      : static_cast<unsigned char>(ascii_stand_in(page, byte));
        EXPECT_EQ(drawn_glyph(page, byte, c.unicode), expected);
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
