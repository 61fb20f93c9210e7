#pragma once
// The characters of Pascal words, in ASCII, so that no locale is asked.

#include <algorithm>
#include <string_view>

inline char ascii_lower(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// A letter of an identifier, the underscore among them.
inline bool word_letter(char ch) {
  return (ascii_lower(ch) >= 'a' && ascii_lower(ch) <= 'z') || ch == '_';
}

inline bool word_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Whether a and b are one word, in any case.
inline bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}
