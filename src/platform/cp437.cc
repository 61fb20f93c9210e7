#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/utf8.h"

namespace {

// 0x00-0x1F: the glyphs the PC text screen shows for control bytes. 0x00 shows as a blank.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00  ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08 ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18 ↑↓→←∟↔▲▼
};

constexpr char32_t kHouse = 0x2302;  // 0x7F ⌂

// 0x80-0xFF: the standard code page 437 table (as iconv -f CP437 gives it). 0xFF is the
// no-break space, which terminals draw as a blank.
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80 Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88 êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90 ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98 ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0 áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8 ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0 ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8 ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0 └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8 ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0 ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8 ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0 αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8 ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0 ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8 °∙·√ⁿ²■
};

}  // namespace

char32_t cp437_unicode(uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return kHouse;
  return kHighGlyphs[byte - 0x80];
}

int cp437_from_unicode(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  // Every glyph with its byte, sorted by glyph. Byte 0x00 is left out: its blank is the space,
  // which maps to 0x20.
  static const auto by_glyph = [] {
    std::array<std::pair<char32_t, uint8_t>, 255> pairs{};
    for (int byte = 1; byte < 256; ++byte)
      pairs[byte - 1] = {cp437_unicode(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte)};
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  auto found =
      std::lower_bound(by_glyph.begin(), by_glyph.end(), std::pair<char32_t, uint8_t>{ch, 0});
  return found != by_glyph.end() && found->first == ch ? found->second : -1;
}

uint8_t shown_glyph(char32_t ch) {
  const int byte = cp437_from_unicode(ch);
  if (byte < 0 || byte == 7 || byte == 8 || byte == 10 || byte == 13) return stand_in_glyph;
  return static_cast<uint8_t>(byte);
}

std::string shown_text(std::string_view text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char ch = utf8_char(text, at);
    const bool whole = ch.kind == Utf8Char::Kind::character;
    at += whole ? ch.size : 1;  // each byte of no character stands in for itself
    shown += static_cast<char>(whole ? shown_glyph(ch.ch) : stand_in_glyph);
  }
  return shown;
}
