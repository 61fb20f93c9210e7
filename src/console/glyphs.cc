#include "console/glyphs.h"

#include <langinfo.h>
#include <wchar.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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

bool loaded = false;

// Whether the locale the environment names is a UTF-8 one, by its name alone: the first of
// LC_ALL, LC_CTYPE and LANG that is set, with UTF-8 for its codeset ("en_GB.UTF-8", "C.utf8").
bool locale_name_says_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view name(value);
    const size_t dot = name.find('.');
    if (dot == name.npos) return false;
    std::string codeset;  // as the C library compares codesets: letters and digits, lower case
    for (char ch : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
      if (std::isalnum(static_cast<unsigned char>(ch)))
        codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return codeset == "utf8";
  }
  return false;
}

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

void load_locale() {
  std::setlocale(LC_CTYPE, "");
  loaded = true;
}

bool locale_loaded() {
  return loaded;
}

GlyphChoice choose_glyphs() {
  GlyphChoice choice;
  choice.utf8 = loaded ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 : locale_name_says_utf8();
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<uint8_t>(byte);
    choice.glyphs[byte] =
        !loaded && choice.utf8 ? cp437_unicode(code) : cp437_drawn(code, choice.utf8);
  }
  return choice;
}
