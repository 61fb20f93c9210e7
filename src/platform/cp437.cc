#include "platform/cp437.h"

#include "platform/codepages.h"

char32_t cp437_unicode(uint8_t byte) {
  return code_page_unicode(CodePage::cp437, byte);
}

int cp437_from_unicode(char32_t ch) {
  return code_page_from_unicode(CodePage::cp437, ch);
}
