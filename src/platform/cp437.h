#pragma once
// Code page 437, the PC's character set, and Unicode.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode character for a code page 437 byte as the PC screen shows it (0 and 255 are blanks).
char32_t cp437_unicode(uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 when the code page has none.
int cp437_from_unicode(char32_t ch);

// The character that valid UTF-8 at text[at] begins, at moved past it; none (at unmoved) where
// the bytes there begin no character: a stray or missing continuation byte, an overlong form, a
// surrogate, or one past U+10FFFF.
std::optional<char32_t> utf8_decode(std::string_view text, size_t& at);

// ch as UTF-8; every character of the code page lies below U+10000, so three bytes at most.
std::string utf8_encode(char32_t ch);
