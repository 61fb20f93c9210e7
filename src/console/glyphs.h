#pragma once
// How code page 437 bytes look on a terminal.

#include <cstdint>

// The Unicode character for a code page 437 byte (0 and 255 are blanks).
char32_t cp437_unicode(uint8_t byte);

// A printable ASCII stand-in for a code page 437 byte, for terminals without Unicode.
char cp437_ascii(uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 when the code page has none.
int cp437_from_unicode(char32_t ch);
