#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/colours.h"
#include "scripted_backend.h"

TEST(Console, ReadkeyGivesZeroThenTheScanCode) {
  ScriptedBackend keys{'a', key::pgdn, 3, key::esc};
  Console console(keys);
  EXPECT_EQ(console.readkey(), 'a');
  EXPECT_EQ(console.readkey(), 0);
  EXPECT_TRUE(console.keyready()) << "the scan code waits";
  EXPECT_EQ(console.readkey(), key::scan_pgdn);
  EXPECT_EQ(console.readkey(), 3) << "Ctrl-C is an ordinary key";
  EXPECT_EQ(console.readkey(), key::esc);
  EXPECT_FALSE(console.keyready());
}

TEST(Console, ReadlineEchoesEditsAndEndsWithALineEnd) {
  struct Case {
    const char* label;
    std::string typed;
    std::string line;
  } cases[] = {
      {"plain", "HELP\r", "HELP"},
      {"empty", "\r", ""},
      {"backspace removes the last", "HELPX\bS\r", "HELPS"},
      {"backspace on nothing", "\b\bA\r", "A"},
      {"DEL also erases", "AB\x7f\r", "A"},
      {"Ctrl-U starts again", "ABC\x15Z\r", "Z"},
      {"126 characters at most", std::string(130, 'x') + "\r", std::string(126, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedBackend keys;
    keys.type(c.typed);
    Console console(keys);
    console.textbackground(lightgray);
    console.textcolor(black);
    console.gotoxy(5, 3);
    EXPECT_EQ(console.readline(), c.line);
    EXPECT_EQ(console.screen().wherex(), 1);
    EXPECT_EQ(console.screen().wherey(), 4 + static_cast<int>(4 + c.line.size()) / 80)
        << "a long answer wraps onto the next row";
    std::string shown =
        row_text(console.screen(), 3).substr(4, std::min<size_t>(c.line.size() + 1, 76));
    EXPECT_EQ(shown.substr(0, std::min<size_t>(c.line.size(), 76)), c.line.substr(0, 76));
    EXPECT_EQ(console.screen().at(5, 3).bg, c.line.empty() ? 0 : 7);
  }
}

// The line is the characters typed, in UTF-8; the row shows each as its glyph in the console's
// code page, or as the stand-in where the page has none to show, so that it never differs from the
// line in length.
TEST(Console, ReadlineTakesEveryTypedCharacterAndShowsOneGlyphEach) {
  struct Case {
    const char* label;
    std::initializer_list<int> keys;
    std::string line;
    std::string shown;
    CodePage page = CodePage::cp437;
  } cases[] = {
      {"a code page 437 code as its character", {0x82, 't'}, "\xC3\xA9t", "\x82t"},
      {"characters the code page lacks",
       {typed_char(0x65E5), typed_char(0x672C), '/', 'Q'},
       "\xE6\x97\xA5\xE6\x9C\xAC/Q",
       "\xFE\xFE/Q"},
      {"beyond the basic plane", {typed_char(0x1F600)}, "\xF0\x9F\x98\x80", "\xFE"},
      {"a glyph kept at a control code",
       {typed_char(0x2190), typed_char(0x25D8)},
       "\xE2\x86\x90\xE2\x97\x98",
       "\x1B\xFE"},
      {"backspace takes a whole character",
       {typed_char(0x65E5), 'a', key::backspace, key::backspace, 'b'},
       "b",
       "b"},
      {"in code page 866",
       {typed_char(0x041C), 0xA0, 'x'},
       "\u041C\u00E1x",
       "\x8C\xFEx",
       CodePage::cp866},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedBackend keys(c.keys);
    keys.press({key::enter});
    Console console(keys, c.page);
    console.gotoxy(1, 3);
    EXPECT_EQ(console.readline(), c.line);
    EXPECT_EQ(row_text(console.screen(), 3), padded(c.shown));
  }
}

TEST(Console, ReadkeyGivesATypedCharacterAsAKeyWithoutACode) {
  ScriptedBackend keys{typed_char(0x20AC), 'y'};
  Console console(keys);
  EXPECT_EQ(console.readkey(), 0);
  EXPECT_EQ(console.readkey(), 0);
  EXPECT_EQ(console.readkey(), 'y');
}

TEST(Console, ReadlineIgnoresKeysWithoutACharacterCode) {
  ScriptedBackend keys{'A', key::up, key::home, 'B', key::enter};
  Console console(keys);
  EXPECT_EQ(console.readline(), "AB");
}

TEST(Console, ReadlineGivesUpOnEsc) {
  ScriptedBackend keys{'A', key::esc, 'B', key::enter};
  Console console(keys);
  console.gotoxy(1, 25);
  EXPECT_EQ(console.readline(), std::nullopt);
  EXPECT_EQ(console.screen().wherey(), 25) << "no line end";
  EXPECT_EQ(keys.keys_left(), 2u);
}

TEST(Console, ReadlineAtTheBottomRowMovesTheScreenUp) {
  ScriptedBackend keys;
  keys.type("X\r");
  Console console(keys);
  console.gotoxy(1, 2);
  console.write("top");
  console.gotoxy(1, 25);
  console.write("Q?");
  console.readline();
  EXPECT_EQ(row_text(console.screen(), 1).substr(0, 3), "top");
  EXPECT_EQ(row_text(console.screen(), 24).substr(0, 3), "Q?X");
  EXPECT_EQ(console.screen().wherey(), 25);
}

TEST(Console, TheBreakKeyEndsTheRunWith255) {
  ScriptedBackend keys{'a', key_break};
  Console console(keys);
  EXPECT_EQ(console.readkey(), 'a');
  EXPECT_EXIT(console.readkey(), ::testing::ExitedWithCode(255), "");
}

// A new size of the window blanks the screen at that size and runs the resize hooks, first to
// last, before the next key; readline's own hook echoes what was typed after them.
TEST(Console, ANewSizeIsDrawnAgainByTheHooksBeforeTheNextKey) {
  ScriptedBackend keys{'A', 'B'};
  keys.resize({30, 100});
  keys.type("C\r");
  Console console(keys);
  std::vector<std::string> drawn;
  const ResizeHook page(console, [&] {
    drawn.push_back("page");
    console.gotoxy(1, 2);
    console.write("the page");
  });
  const ResizeHook question(console, [&] {
    drawn.push_back("question");
    console.gotoxy(1, console.screen().rows());
    console.write("Q?");
  });
  console.gotoxy(1, 25);
  console.write("Q?");
  EXPECT_EQ(console.readline(), "ABC");
  EXPECT_EQ(drawn, (std::vector<std::string>{"page", "question"}));
  EXPECT_EQ(console.screen().size(), (WindowSize{30, 100}));
  // The Enter on the bottom row moves it all up a row.
  EXPECT_EQ(row_text(console.screen(), 1), padded("the page", 100));
  EXPECT_EQ(row_text(console.screen(), 29), padded("Q?ABC", 100));
  EXPECT_FALSE(console.fit_window()) << "the size stands";
}
