#include "text/convert.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "text/encodings.h"

namespace {

std::string stored(std::string_view raw, Encoding encoding, Converted* lost = nullptr) {
  std::string out;
  const Converted got = convert_line(raw, encoding, CodePage::cp437, true, 80, out);
  if (lost) *lost = got;
  return out;
}

// The C library's own reading of a byte in a single-byte encoding, as UTF-8; empty where it
// has none.
std::string by_iconv(const char* encoding, char byte) {
  iconv_t cd = iconv_open("UTF-8", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "no converter";
  char in[1] = {byte};
  char out[8];
  char* from = in;
  char* to = out;
  size_t left = 1, room = sizeof out;
  const size_t done = iconv(cd, &from, &left, &to, &room);
  iconv_close(cd);
  return done == static_cast<size_t>(-1) ? "" : std::string(out, to);
}

std::string utf8_of(char32_t ch) {
  std::string out;
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  return ch == 0xFFFD ? "" : utf8_encode(ch);
}

}  // namespace

TEST(Encodings, SingleByteTablesAgreeWithTheCLibrary) {
  const struct {
    Encoding encoding;
    const char* iconv_name;
  } cases[] = {{Encoding::latin1, "ISO-8859-1"},
               {Encoding::cp1252, "CP1252"},
               {Encoding::iso8859_15, "ISO-8859-15"},
               {Encoding::cp850, "CP850"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconv_name);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      ASSERT_EQ(utf8_of(single_byte_char(c.encoding, static_cast<uint8_t>(byte))),
                by_iconv(c.iconv_name, static_cast<char>(byte)))
          << "byte " << byte;
    }
  }
}

TEST(Encodings, NamesAsTypedOnTheCommandLine) {
  EXPECT_EQ(encoding_named("UTF-8"), Encoding::utf8);
  EXPECT_EQ(encoding_named("utf8"), Encoding::utf8);
  EXPECT_EQ(encoding_named("ISO-8859-1"), Encoding::latin1);
  EXPECT_EQ(encoding_named("iso_8859_15"), Encoding::iso8859_15);
  EXPECT_EQ(encoding_named("Windows-1252"), Encoding::cp1252);
  EXPECT_EQ(encoding_named("utf-32"), std::nullopt);
}

TEST(ConvertLine, EncodingsInCodePage437) {
  struct Case {
    const char* label;
    std::string raw;
    Encoding encoding;
    std::string line;
    int replaced = 0, invalid = 0, dropped = 0;
    bool cut = false;
    int plain = 0;
  } cases[] = {
      {"code page 437 as it is", "Caf\x82\tx", Encoding::cp437, "Caf\x82    x"},
      {"latin1", "Caf\xE9 \xA9", Encoding::latin1, "Caf\x82 ?", 1},
      {"cp1252's quotes and euro", "\x93q\x94 \x80", Encoding::cp1252, "\"q\" ?", 1, 0, 0, false,
       2},
      {"iso-8859-15's euro is not latin1's currency sign", "\xA4", Encoding::iso8859_15, "?", 1},
      {"cp850 box drawing and accents", "\xC9\xCD\xBB \x82", Encoding::cp850, "\xC9\xCD\xBB \x82"},
      {"UTF-8 with one bad byte", "Caf\xC3\xA9 \xE2\x80\x94 \xFF!", Encoding::utf8, "Caf\x82 - ?!",
       0, 1, 0, false, 1},
      {"a character broken off: each of its bytes", "a\xE2\x82z", Encoding::utf8, "a??z", 0, 2},
      {"a decomposed accent becomes the letter", "Cafe\xCC\x81 nin\xCC\x83o", Encoding::utf8,
       "Caf\x82 ni\xA4o"},
      {"a mark with no letter of the code page is dropped", "x\xCC\x81y\xCC\xA3", Encoding::utf8,
       "xy", 0, 0, 2},
      {"a mark after a letter already accented", "\xC3\xA9\xCC\x81", Encoding::utf8, "\x82", 0, 0,
       1},
      {"U+2219 is 0xF9",
       "a\xE2\x88\x99"
       "b",
       Encoding::utf8,
       "a\xF9"
       "b"},
      {"the no-break space is 0xFF",
       "a\xC2\xA0"
       "b",
       Encoding::utf8,
       "a\xFF"
       "b"},
      {"a mark right after the 80th character still joins it", std::string(79, 'x') + "e\xCC\x81",
       Encoding::utf8, std::string(79, 'x') + "\x82"},
      {"81 characters: cut", std::string(81, 'x'), Encoding::utf8, std::string(80, 'x'), 0, 0, 0,
       true},
      {"a tab that ends at 80 is no cut", std::string(78, 'x') + "\t", Encoding::cp437,
       std::string(80, 'x').replace(78, 2, "  ")},
      {"an ellipsis that fits", std::string(77, 'x') + "\xE2\x80\xA6", Encoding::utf8,
       std::string(77, 'x') + "...", 0, 0, 0, false, 1},
      {"an ellipsis cut after its second dot", std::string(78, 'x') + "\xE2\x80\xA6",
       Encoding::utf8, std::string(78, 'x') + "..", 0, 0, 0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Converted lost;
    EXPECT_EQ(stored(c.raw, c.encoding, &lost), c.line);
    EXPECT_EQ(lost.replaced, c.replaced);
    EXPECT_EQ(lost.invalid, c.invalid);
    EXPECT_EQ(lost.dropped, c.dropped);
    EXPECT_EQ(lost.cut, c.cut);
    EXPECT_EQ(lost.plain, c.plain);
  }
}

TEST(ConvertLine, EveryGlyphTheScreenDrawsReadsBackAsItsByte) {
  for (int byte = 1; byte <= 0xFF; ++byte) {
    // These act on the screen instead of showing a glyph, or end a line or the text.
    if (byte == 7 || byte == 8 || byte == 10 || byte == 13 || byte == 26) continue;
    const std::string glyph = utf8_encode(cp437_unicode(static_cast<uint8_t>(byte)));
    EXPECT_EQ(stored(glyph, Encoding::utf8), std::string(1, static_cast<char>(byte)))
        << "byte " << byte;
  }
}

TEST(Utf16Decoder, EitherOrderByItsMark) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"little-endian",
       std::string("\xFF\xFE"
                   "C\0"
                   "\xE9\0"
                   "\n\0",
                   8),
       "C\xC3\xA9\n"},
      {"big-endian", std::string("\xFE\xFF\0C\0\xE9\0\n", 8), "C\xC3\xA9\n"},
      {"no mark: little-endian", std::string("h\0i\0", 4), "hi"},
      {"a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {"a lone surrogate and an odd last byte", std::string("\xFF\xFE\x3D\xD8x\0y", 7),
       "\xEF\xBF\xBDx\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string whole, bytewise;
    Utf16Decoder all, one_by_one;
    all.feed(c.bytes, whole);
    all.finish(whole);
    for (char ch : c.bytes) one_by_one.feed(std::string_view(&ch, 1), bytewise);
    one_by_one.finish(bytewise);
    EXPECT_EQ(whole, c.utf8);
    EXPECT_EQ(bytewise, c.utf8);
  }
}
