#pragma once
// The ASCII stand-ins of the code pages' glyphs, for a terminal without Unicode.

#include <cstdint>

#include "platform/codepages.h"

// A printable ASCII stand-in for a byte of page, for terminals without Unicode: a look-alike of
// its glyph, the letter of an accented letter, a Latin letter for a Greek or Cyrillic one.
char ascii_stand_in(CodePage page, uint8_t byte);
