#pragma once
// Code page 437, the PC's character set, and Unicode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character for a code page 437 byte as the PC screen shows it (0 and 255 are blanks).
char32_t cp437_unicode(uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 when the code page has none.
int cp437_from_unicode(char32_t ch);

// The glyph that stands in on the screen for a character the code page lacks.
constexpr uint8_t stand_in_glyph = 0xFE;  // ■

// The code page 437 byte that shows ch on the screen as text: its own glyph, or stand_in_glyph
// where the code page lacks it or keeps it at a code that moves the cursor or rings (bell,
// backspace, line feed, carriage return).
uint8_t shown_glyph(char32_t ch);

// UTF-8 text as code page 437 bytes that show it, one glyph a character (shown_glyph); a byte
// that begins no character shows as the stand-in.
std::string shown_text(std::string_view text);
