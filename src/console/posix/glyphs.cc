#include "console/posix/glyphs.h"

#include <langinfo.h>
#include <wchar.h>

#include <clocale>
#include <cstring>

#include "platform/standins.h"

char32_t drawn_glyph(CodePage page, uint8_t byte, bool unicode) {
  const char32_t glyph = code_page_unicode(page, byte);
  if (unicode && (glyph < 0x7F || wcwidth(static_cast<wchar_t>(glyph)) == 1)) return glyph;
  return static_cast<unsigned char>(ascii_stand_in(page, byte));
}

GlyphChoice choose_glyphs(CodePage page) {
  std::setlocale(LC_CTYPE, "");
  GlyphChoice choice;
  choice.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int byte = 0; byte < 256; ++byte)
    choice.glyphs[byte] = drawn_glyph(page, static_cast<uint8_t>(byte), choice.utf8);
  return choice;
}
