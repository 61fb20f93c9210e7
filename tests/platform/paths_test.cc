#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrintableName, ControlCharactersAndStrayBytesAreEscapedAsLsDoes) {
  struct Case {
    const char* label;
    std::string name;
    std::string printed;
  } cases[] = {
      {"plain", "docs/HELP.pas", "docs/HELP.pas"},
      {"UTF-8 as it is", "日本/QVPRECIOUS", "日本/QVPRECIOUS"},
      {"escape sequences and a title", "x\x1b[?1049h\x1b]0;PWNED\a.txt",
       "x\\033[?1049h\\033]0;PWNED\\a.txt"},
      {"C's letters", std::string("\b\t\n\v\f\r", 6), "\\b\\t\\n\\v\\f\\r"},
      {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\000b\\177"},
      {"a C1 control in UTF-8",
       "a\xC2\x9B"
       "1m",
       "a\\302\\2331m"},
      {"a byte that begins no character",
       "a\x9B"
       "b\xFF",
       "a\\233b\\377"},
      {"a character cut short", "a\xE6\x97", "a\\346\\227"},
      {"an overlong form", "\xC0\xAF", "\\300\\257"},
      {"the backslash itself", "a\\b", "a\\\\b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(printable_name(c.name), c.printed);
  }
}
