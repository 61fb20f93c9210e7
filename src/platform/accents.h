#pragma once
// The accented letters of the code pages, as a letter and a combining mark (U+0300-U+036F).

// Whether ch is a combining mark, which joins the character before it.
constexpr bool combining_mark(char32_t ch) {
  return ch >= 0x0300 && ch <= 0x036F;
}

// The letter that letter with mark is (e and U+0301: é), where one of the code pages holds it;
// else 0.
char32_t with_mark(char32_t letter, char32_t mark);

// The letter an accented letter of the code pages is made from (é: e), or 0 for any other.
char32_t without_mark(char32_t ch);
