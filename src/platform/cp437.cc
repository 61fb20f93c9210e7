#include "platform/cp437.h"

#include "platform/codepages.h"
#include "platform/utf8.h"

char32_t cp437_unicode(uint8_t byte) {
  return code_page_unicode(CodePage::cp437, byte);
}

int cp437_from_unicode(char32_t ch) {
  return code_page_from_unicode(CodePage::cp437, ch);
}

uint8_t shown_glyph(char32_t ch) {
  const int byte = cp437_from_unicode(ch);
  if (byte < 0 || byte == 7 || byte == 8 || byte == 10 || byte == 13) return stand_in_glyph;
  return static_cast<uint8_t>(byte);
}

std::string shown_text(std::string_view text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char ch = utf8_char(text, at);
    const bool whole = ch.kind == Utf8Char::Kind::character;
    at += whole ? ch.size : 1;  // each byte of no character stands in for itself
    shown += static_cast<char>(whole ? shown_glyph(ch.ch) : stand_in_glyph);
  }
  return shown;
}
