#pragma once
// Code page 437, the PC's character set, and Unicode.

#include <cstdint>

// The Unicode character for a code page 437 byte as the PC screen shows it (0 and 255 are blanks).
char32_t cp437_unicode(uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 when the code page has none.
int cp437_from_unicode(char32_t ch);
