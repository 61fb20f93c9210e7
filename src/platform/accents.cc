#include "platform/accents.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace {

// A letter, a combining mark, and the letter with the mark: every letter of the code pages that
// Unicode decomposes into a letter and one mark, sorted by letter and mark.
struct Accented {
  char32_t letter;
  char32_t mark;
  char32_t accented;
};

constexpr Accented kAccented[] = {
    {U'A', 0x0300, U'À'}, {U'A', 0x0301, U'Á'}, {U'A', 0x0302, U'Â'}, {U'A', 0x0303, U'Ã'},
    {U'A', 0x0306, U'Ă'}, {U'A', 0x0308, U'Ä'}, {U'A', 0x030A, U'Å'}, {U'A', 0x0328, U'Ą'},
    {U'C', 0x0301, U'Ć'}, {U'C', 0x030C, U'Č'}, {U'C', 0x0327, U'Ç'}, {U'D', 0x030C, U'Ď'},
    {U'E', 0x0300, U'È'}, {U'E', 0x0301, U'É'}, {U'E', 0x0302, U'Ê'}, {U'E', 0x0308, U'Ë'},
    {U'E', 0x030C, U'Ě'}, {U'E', 0x0328, U'Ę'}, {U'G', 0x0306, U'Ğ'}, {U'I', 0x0300, U'Ì'},
    {U'I', 0x0301, U'Í'}, {U'I', 0x0302, U'Î'}, {U'I', 0x0307, U'İ'}, {U'I', 0x0308, U'Ï'},
    {U'L', 0x0301, U'Ĺ'}, {U'L', 0x030C, U'Ľ'}, {U'N', 0x0301, U'Ń'}, {U'N', 0x0303, U'Ñ'},
    {U'N', 0x030C, U'Ň'}, {U'O', 0x0300, U'Ò'}, {U'O', 0x0301, U'Ó'}, {U'O', 0x0302, U'Ô'},
    {U'O', 0x0303, U'Õ'}, {U'O', 0x0308, U'Ö'}, {U'O', 0x030B, U'Ő'}, {U'R', 0x0301, U'Ŕ'},
    {U'R', 0x030C, U'Ř'}, {U'S', 0x0301, U'Ś'}, {U'S', 0x030C, U'Š'}, {U'S', 0x0327, U'Ş'},
    {U'T', 0x030C, U'Ť'}, {U'T', 0x0327, U'Ţ'}, {U'U', 0x0300, U'Ù'}, {U'U', 0x0301, U'Ú'},
    {U'U', 0x0302, U'Û'}, {U'U', 0x0308, U'Ü'}, {U'U', 0x030A, U'Ů'}, {U'U', 0x030B, U'Ű'},
    {U'Y', 0x0301, U'Ý'}, {U'Z', 0x0301, U'Ź'}, {U'Z', 0x0307, U'Ż'}, {U'Z', 0x030C, U'Ž'},
    {U'a', 0x0300, U'à'}, {U'a', 0x0301, U'á'}, {U'a', 0x0302, U'â'}, {U'a', 0x0303, U'ã'},
    {U'a', 0x0306, U'ă'}, {U'a', 0x0308, U'ä'}, {U'a', 0x030A, U'å'}, {U'a', 0x0328, U'ą'},
    {U'c', 0x0301, U'ć'}, {U'c', 0x030C, U'č'}, {U'c', 0x0327, U'ç'}, {U'd', 0x030C, U'ď'},
    {U'e', 0x0300, U'è'}, {U'e', 0x0301, U'é'}, {U'e', 0x0302, U'ê'}, {U'e', 0x0308, U'ë'},
    {U'e', 0x030C, U'ě'}, {U'e', 0x0328, U'ę'}, {U'g', 0x0306, U'ğ'}, {U'i', 0x0300, U'ì'},
    {U'i', 0x0301, U'í'}, {U'i', 0x0302, U'î'}, {U'i', 0x0308, U'ï'}, {U'l', 0x0301, U'ĺ'},
    {U'l', 0x030C, U'ľ'}, {U'n', 0x0301, U'ń'}, {U'n', 0x0303, U'ñ'}, {U'n', 0x030C, U'ň'},
    {U'o', 0x0300, U'ò'}, {U'o', 0x0301, U'ó'}, {U'o', 0x0302, U'ô'}, {U'o', 0x0303, U'õ'},
    {U'o', 0x0308, U'ö'}, {U'o', 0x030B, U'ő'}, {U'r', 0x0301, U'ŕ'}, {U'r', 0x030C, U'ř'},
    {U's', 0x0301, U'ś'}, {U's', 0x030C, U'š'}, {U's', 0x0327, U'ş'}, {U't', 0x030C, U'ť'},
    {U't', 0x0327, U'ţ'}, {U'u', 0x0300, U'ù'}, {U'u', 0x0301, U'ú'}, {U'u', 0x0302, U'û'},
    {U'u', 0x0308, U'ü'}, {U'u', 0x030A, U'ů'}, {U'u', 0x030B, U'ű'}, {U'y', 0x0301, U'ý'},
    {U'y', 0x0308, U'ÿ'}, {U'z', 0x0301, U'ź'}, {U'z', 0x0307, U'ż'}, {U'z', 0x030C, U'ž'},
    {U'Α', 0x0301, U'Ά'}, {U'Ε', 0x0301, U'Έ'}, {U'Η', 0x0301, U'Ή'}, {U'Ι', 0x0301, U'Ί'},
    {U'Ι', 0x0308, U'Ϊ'}, {U'Ο', 0x0301, U'Ό'}, {U'Υ', 0x0301, U'Ύ'}, {U'Υ', 0x0308, U'Ϋ'},
    {U'Ω', 0x0301, U'Ώ'}, {U'α', 0x0301, U'ά'}, {U'ε', 0x0301, U'έ'}, {U'η', 0x0301, U'ή'},
    {U'ι', 0x0301, U'ί'}, {U'ι', 0x0308, U'ϊ'}, {U'ο', 0x0301, U'ό'}, {U'υ', 0x0301, U'ύ'},
    {U'υ', 0x0308, U'ϋ'}, {U'ω', 0x0301, U'ώ'}, {U'І', 0x0308, U'Ї'}, {U'Е', 0x0308, U'Ё'},
    {U'И', 0x0306, U'Й'}, {U'У', 0x0306, U'Ў'}, {U'е', 0x0308, U'ё'}, {U'и', 0x0306, U'й'},
    {U'у', 0x0306, U'ў'}, {U'і', 0x0308, U'ї'},
};

// Sorted, for with_mark's search.
constexpr auto kLetterAndMark = [](const Accented& a) { return std::tuple(a.letter, a.mark); };
static_assert(std::ranges::is_sorted(kAccented, {}, kLetterAndMark));

}  // namespace

char32_t with_mark(char32_t letter, char32_t mark) {
  const auto wanted = std::tuple(letter, mark);
  const Accented* found = std::ranges::lower_bound(kAccented, wanted, {}, kLetterAndMark);
  return found != std::end(kAccented) && kLetterAndMark(*found) == wanted ? found->accented : 0;
}

char32_t without_mark(char32_t ch) {
  const Accented* found = std::ranges::find(kAccented, ch, &Accented::accented);
  return found != std::end(kAccented) ? found->letter : 0;
}
