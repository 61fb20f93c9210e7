#include "platform/codepages.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <string>

namespace {

constexpr CodePage kPages[] = {CodePage::cp437, CodePage::cp737, CodePage::cp850, CodePage::cp852,
                               CodePage::cp857, CodePage::cp860, CodePage::cp865, CodePage::cp866};

// The Unicode character glibc's iconv gives for a byte of page, or U+FFFD where it gives none.
char32_t iconv_char(CodePage page, uint8_t byte) {
  const std::string name = "CP" + std::to_string(static_cast<int>(page));
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = 1, out_left = sizeof out;
  const size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || out_left != 0) return 0xFFFD;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(CodePages, EveryPrintableByteMatchesIconv) {
  for (CodePage page : kPages) {
    for (int byte = 0x20; byte < 0x100; ++byte) {
      if (byte == 0x7F) continue;  // iconv gives DEL; the screen shows a house
      SCOPED_TRACE(std::to_string(static_cast<int>(page)) + " byte " + std::to_string(byte));
      EXPECT_EQ(static_cast<uint32_t>(code_page_unicode(page, static_cast<uint8_t>(byte))),
                static_cast<uint32_t>(iconv_char(page, static_cast<uint8_t>(byte))));
    }
  }
}

TEST(CodePages, ControlBytesShowTheScreensGlyphsOnEveryPage) {
  for (CodePage page : kPages) {
    SCOPED_TRACE(static_cast<int>(page));
    for (int byte = 0; byte < 0x20; ++byte)
      EXPECT_EQ(code_page_unicode(page, static_cast<uint8_t>(byte)),
                code_page_unicode(CodePage::cp437, static_cast<uint8_t>(byte)));
    EXPECT_EQ(code_page_unicode(page, 0x7F), U'\u2302');
  }
}

TEST(CodePages, FromUnicodeInvertsEachTable) {
  for (CodePage page : kPages) {
    for (int byte = 1; byte < 0x100; ++byte) {
      const char32_t ch = code_page_unicode(page, static_cast<uint8_t>(byte));
      if (ch == 0xFFFD) continue;  // a byte the page leaves undefined
      // A control code's glyph that the page also has at a printable byte maps to that one.
      if (byte < 0x20 && code_page_from_unicode(page, ch) >= 0x80) continue;
      SCOPED_TRACE(std::to_string(static_cast<int>(page)) + " byte " + std::to_string(byte));
      EXPECT_EQ(code_page_from_unicode(page, ch), byte);
    }
    EXPECT_EQ(code_page_from_unicode(page, U'\uFFFD'), -1);
  }
  struct Case {
    CodePage page;
    char32_t ch;
    int byte;
  } cases[] = {
      {CodePage::cp866, U'П', 0x8F}, {CodePage::cp866, U'р', 0xE0}, {CodePage::cp852, U'ł', 0x88},
      {CodePage::cp852, U'ě', 0xD8}, {CodePage::cp737, U'Ω', 0x97}, {CodePage::cp857, U'ı', 0x8D},
      {CodePage::cp860, U'ã', 0x84}, {CodePage::cp865, U'ø', 0x9B}, {CodePage::cp850, U'€', -1},
      {CodePage::cp437, U'П', -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.page));
    EXPECT_EQ(code_page_from_unicode(c.page, c.ch), c.byte);
  }
}

// The oracle is the C library's own case of each character, in a UTF-8 locale.
TEST(CodePages, LowerMatchesTheCharactersOwnCase) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  for (CodePage page : kPages) {
    for (int byte = 0x20; byte < 0x100; ++byte) {
      if (byte == 0x7F) continue;
      const char32_t ch = code_page_unicode(page, static_cast<uint8_t>(byte));
      const int small = code_page_from_unicode(
          page, static_cast<char32_t>(towlower_l(static_cast<wint_t>(ch), utf8)));
      SCOPED_TRACE(std::to_string(static_cast<int>(page)) + " byte " + std::to_string(byte));
      EXPECT_EQ(code_page_lower(page, static_cast<uint8_t>(byte)), small >= 0 ? small : byte);
    }
  }
  freelocale(utf8);
}

TEST(CodePages, NumbersNameThePages) {
  EXPECT_EQ(code_page_numbered(866), CodePage::cp866);
  EXPECT_EQ(code_page_numbered(437), CodePage::cp437);
  EXPECT_EQ(code_page_numbered(1252), std::nullopt);
  EXPECT_EQ(code_page_numbered(0), std::nullopt);
  EXPECT_EQ(code_page_numbers(), "437, 737, 850, 852, 857, 860, 865, 866");
}

}  // namespace
