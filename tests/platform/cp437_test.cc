#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// The Unicode character glibc's iconv gives for a code page 437 byte, or 0 if it fails.
char32_t iconv_cp437(uint8_t byte) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = 1, out_left = sizeof out;
  size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || out_left != 0) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

TEST(Cp437, PrintableBytesMatchIconv) {
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;  // iconv gives DEL; the screen shows a house
    SCOPED_TRACE(byte);
    EXPECT_EQ(cp437_unicode(byte), iconv_cp437(byte));
  }
}

// The glyphs the PC screen shows for control bytes, which the standard table leaves out.
TEST(Cp437, ControlBytes) {
  constexpr char32_t expected[] = {
      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
      0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
      0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  for (int byte = 1; byte < 0x20; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(cp437_unicode(byte), expected[byte - 1]);
  }
  EXPECT_EQ(cp437_unicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437_unicode(0x00), U' ');
  EXPECT_EQ(cp437_unicode(0xFF), U'\u00A0');
}

TEST(Cp437, FromUnicodeInvertsTheTable) {
  for (int byte = 1; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(cp437_from_unicode(cp437_unicode(byte)), byte);
  }
  EXPECT_EQ(cp437_from_unicode(U' '), 0x20);     // byte 0 shows as a space too
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(cp437_from_unicode(U'\u0001'), -1);  // control characters are not glyphs
  EXPECT_EQ(cp437_from_unicode(U'\0'), -1);
  EXPECT_EQ(cp437_from_unicode(U'\U0001F600'), -1);
}

}  // namespace
