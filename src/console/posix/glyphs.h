#pragma once
// How the bytes of a code page look on a terminal.

#include <array>
#include <cstdint>

#include "platform/codepages.h"

// The character a terminal draws for a byte of page: its glyph when the terminal shows Unicode
// and the glyph takes one column there (wcwidth, so LC_CTYPE must be set), else its ASCII
// stand-in.
char32_t drawn_glyph(CodePage page, uint8_t byte, bool unicode);

// What the user's character set makes of the terminal: the character that draws each byte of the
// code page, and whether typed characters come as UTF-8. Nothing else of the locale is used.
struct GlyphChoice {
  std::array<char32_t, 256> glyphs{};
  bool utf8 = false;
};

// The choice for page by the user's locale (LC_ALL, LC_CTYPE or LANG), which it loads.
GlyphChoice choose_glyphs(CodePage page);
