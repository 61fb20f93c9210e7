#pragma once
// A console that speaks the VT sequences itself (the Windows console with VT processing on): its
// capabilities and glyphs are fixed, with no terminal description to read.

#include <array>

#include "console/framewriter.h"
#include "platform/codepages.h"

// Sixteen colours, erases in the background colour, the wrap of the last column delayed to the
// next character.
TermCaps vt_console_caps();

// Every byte of page as its Unicode character.
std::array<char32_t, 256> vt_console_glyphs(CodePage page);
