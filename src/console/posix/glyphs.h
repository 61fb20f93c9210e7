#pragma once
// How code page 437 bytes look on a terminal.

#include <array>
#include <cstdint>

#include "platform/cp437.h"

// A printable ASCII stand-in for a code page 437 byte, for terminals without Unicode.
char cp437_ascii(uint8_t byte);

// The character a terminal draws for a code page 437 byte: its glyph when the terminal shows
// Unicode and the glyph takes one column there (wcwidth, so LC_CTYPE must be set), else its
// ASCII stand-in.
char32_t cp437_drawn(uint8_t byte, bool unicode);

// What the user's character set makes of the terminal: the character that draws each code page
// 437 byte, and whether typed characters come as UTF-8. Nothing else of the locale is used.
struct GlyphChoice {
  std::array<char32_t, 256> glyphs{};
  bool utf8 = false;
};

// The choice by the user's locale (LC_ALL, LC_CTYPE or LANG), which it loads.
GlyphChoice choose_glyphs();
