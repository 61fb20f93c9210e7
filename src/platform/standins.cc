#include "platform/standins.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/accents.h"
#include "platform/cp437.h"
#include "platform/words.h"

namespace {

// Code page 437's ASCII stand-ins, 0x00-0x1F then 0x80-0xFF: box drawing as + - | =, shades and
// blocks as #, accented letters as their base letter, other symbols as a look-alike.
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

// The capital letters of Greek (U+0391-U+03A9) and Cyrillic (U+0410-U+042F) in Latin letters;
// the small ones are these in lower case.
constexpr char kGreek[] = "ABGDEZHOIKLMNXOPRSSTYFXPO";
constexpr char kCyrillic[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS'Y'EUA";

// Look-alikes of the other pages' characters that code page 437 lacks and that are no letter
// with an accent.
constexpr std::pair<char32_t, char> kOthers[] = {
    {U'¤', '*'}, {U'¦', '|'},  {U'¨', '"'}, {U'©', 'C'}, {U'\u00AD', '-'}, {U'®', 'R'}, {U'¯', '-'},
    {U'³', '3'}, {U'´', '\''}, {U'¸', ','}, {U'¹', '1'}, {U'¾', '3'},      {U'Ð', 'D'}, {U'×', 'x'},
    {U'Ø', 'O'}, {U'Þ', 'P'},  {U'ð', 'd'}, {U'ø', 'o'}, {U'þ', 'p'},      {U'Đ', 'D'}, {U'đ', 'd'},
    {U'ı', 'i'}, {U'Ł', 'L'},  {U'ł', 'l'}, {U'ˇ', '^'}, {U'˘', '^'},      {U'˙', '.'}, {U'˛', ','},
    {U'˝', '"'}, {U'Є', 'E'},  {U'І', 'I'}, {U'є', 'e'}, {U'і', 'i'},      {U'‗', '='}, {U'№', 'N'},
};

char cp437_stand_in(uint8_t byte) {
  if (byte < 0x20) return kLowAscii[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return '^';
  return kHighAscii[byte - 0x80];
}

// The stand-in for a character of a code page: code page 437's where it has the character.
char stand_in(char32_t ch) {
  if (const int byte = cp437_from_unicode(ch); byte >= 0)
    return cp437_stand_in(static_cast<uint8_t>(byte));
  const auto* other = std::find_if(std::begin(kOthers), std::end(kOthers),
                                   [&](const auto& pair) { return pair.first == ch; });
  if (other != std::end(kOthers)) return other->second;
  if (const char32_t letter = without_mark(ch)) return stand_in(letter);
  if (ch >= 0x391 && ch <= 0x3A9) return kGreek[ch - 0x391];
  if (ch >= 0x3B1 && ch <= 0x3C9) return ascii_lower(kGreek[ch - 0x3B1]);
  if (ch >= 0x410 && ch <= 0x42F) return kCyrillic[ch - 0x410];
  if (ch >= 0x430 && ch <= 0x44F) return ascii_lower(kCyrillic[ch - 0x430]);
  return '?';
}

}  // namespace

char ascii_stand_in(CodePage page, uint8_t byte) {
  if (page == CodePage::cp437 || byte < 0x80) return cp437_stand_in(byte);
  return stand_in(code_page_unicode(page, byte));
}
