#pragma once
// The DOS code pages a text can be stored in, and Unicode: each byte's character as the PC screen
// shows it, and the byte for a character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code pages by their numbers.
enum class CodePage : uint16_t {
  cp437 = 437,  // the PC's own: Western European letters, box drawing, Greek for mathematics
  cp737 = 737,  // Greek
  cp850 = 850,  // Western European, fewer box drawing characters
  cp852 = 852,  // Central European: Polish, Czech, Slovak, Hungarian, ...
  cp857 = 857,  // Turkish
  cp860 = 860,  // Portuguese
  cp865 = 865,  // Nordic
  cp866 = 866,  // Cyrillic: Russian, ...
};

// The code page of a number, or none.
std::optional<CodePage> code_page_numbered(long number);
// The numbers code_page_numbered takes, for a message: "437, 737, ...".
std::string code_page_numbers();

// The character that byte stands for in page, as the PC screen shows it: the control codes
// 0x01-0x1F and 0x7F as the screen's glyphs, 0x00 as a blank, and U+FFFD for the few bytes a page
// leaves undefined.
char32_t code_page_unicode(CodePage page, uint8_t byte);

// The byte of page for a character, or -1 when the page has none.
int code_page_from_unicode(CodePage page, char32_t ch);

// The byte of the small letter of byte's character where it is a capital and page has both (ASCII
// and the page's own letters), else byte: for finding text in either case.
uint8_t code_page_lower(CodePage page, uint8_t byte);

// The glyph that stands in on the screen for a character the code page lacks: ■ on every page.
constexpr uint8_t stand_in_glyph = 0xFE;

// The byte of page that shows ch on the screen as text: its own glyph, or stand_in_glyph where
// the page lacks it or keeps it at a code that moves the cursor or rings (bell, backspace, line
// feed, carriage return).
uint8_t code_page_shown(CodePage page, char32_t ch);

// UTF-8 text as bytes of page that show it, one glyph a character (code_page_shown); a byte that
// begins no character shows as the stand-in.
std::string code_page_shown_text(CodePage page, std::string_view text);
