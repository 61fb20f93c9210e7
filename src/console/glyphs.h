#pragma once
// How code page 437 bytes look on a terminal.

#include <cstdint>

#include "platform/cp437.h"

// A printable ASCII stand-in for a code page 437 byte, for terminals without Unicode.
char cp437_ascii(uint8_t byte);

// The character a terminal draws for a code page 437 byte: its glyph when the terminal shows
// Unicode and the glyph takes one column there (wcwidth, so LC_CTYPE must be set), else its
// ASCII stand-in.
char32_t cp437_drawn(uint8_t byte, bool unicode);
