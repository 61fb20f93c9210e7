#include "console/console.h"

#include <gtest/gtest.h>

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
      {"bytes above 127 are kept", "\x82t\r", "\x82t"},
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
