#pragma once
// UTF-8, decoded in one place for the text, the keys and the typed names, and encoded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a byte can begin: the bytes of the character it leads (1 for ASCII, 2 to 4, 0 where it
// leads none: a continuation byte, 0xC0, 0xC1, 0xF5 and up), and the range of that character's
// second byte, which shuts out overlong forms, surrogates and code points past U+10FFFF.
struct Utf8Lead {
  uint8_t size;
  uint8_t low;
  uint8_t high;
};
Utf8Lead utf8_lead(uint8_t byte);

// What the bytes at a place in a text begin.
struct Utf8Char {
  enum class Kind : uint8_t {
    character,   // a whole character, ch, of size bytes
    invalid,     // no character: size bytes (the lead and the continuation bytes that fit it)
    incomplete,  // the start of one that the text ends inside: size bytes so far, all fitting
  };
  Kind kind;
  uint8_t size;  // at least 1
  char32_t ch;   // for a character
};

// Decodes what begins at text[at], at < text.size().
Utf8Char utf8_char(std::string_view text, size_t at);

// ch as UTF-8 in bytes; the number of them (1 to 4).
size_t utf8_encode(char32_t ch, char (&bytes)[4]);
// ch as UTF-8.
std::string utf8_encode(char32_t ch);
