#include "console/posix/glyphs.h"

#include <langinfo.h>
#include <wchar.h>

#include <clocale>
#include <cstring>

namespace {

// ASCII stand-ins, 0x00-0x1F then 0x80-0xFF: box drawing as + - | =, shades and blocks as #,
// accented letters as their base letter, other symbols as a look-alike.
constexpr char kLowAscii[] =
    " oO*****#o#mfdd*"   // 00  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    "><|!PS_|^v><L-^v";  // 10 ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAA"   // 80 ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"   // 90 ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--24!<>"   // A0 áíóúñÑªº¿⌐¬½¼¡«»
    "###|++++++|+++++"   // B0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++=++"   // C0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#####"   // D0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpSsutFOOd8fen"   // E0 αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><||/~o..vn2# ";  // F0 ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■
static_assert(sizeof kLowAscii == 0x20 + 1 && sizeof kHighAscii == 0x80 + 1);

}  // namespace

char cp437_ascii(uint8_t byte) {
  if (byte < 0x20) return kLowAscii[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return '^';
  return kHighAscii[byte - 0x80];
}

char32_t cp437_drawn(uint8_t byte, bool unicode) {
  const char32_t glyph = cp437_unicode(byte);
  if (unicode && (glyph < 0x7F || wcwidth(static_cast<wchar_t>(glyph)) == 1)) return glyph;
  return static_cast<unsigned char>(cp437_ascii(byte));
}

GlyphChoice choose_glyphs() {
  std::setlocale(LC_CTYPE, "");
  GlyphChoice choice;
  choice.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int byte = 0; byte < 256; ++byte)
    choice.glyphs[byte] = cp437_drawn(static_cast<uint8_t>(byte), choice.utf8);
  return choice;
}
