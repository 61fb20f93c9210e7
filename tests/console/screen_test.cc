#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "console/colours.h"
#include "scripted_backend.h"

namespace {

// A screen with row r (1-25) holding the letter 'a' + r - 1 in column 1, cursor at col,row.
Screen lettered(int col, int row) {
  Screen screen;
  for (int r = 1; r <= Screen::dos_rows; ++r) {
    screen.gotoxy(1, r);
    screen.write(std::string(1, static_cast<char>('a' + r - 1)));
  }
  screen.gotoxy(col, row);
  return screen;
}

}  // namespace

TEST(Screen, TextOutputRules) {
  struct Case {
    const char* label;
    int col, row;  // where the cursor starts on the lettered screen
    std::function<void(Screen&)> act;
    int want_col, want_row;
    std::function<void(const Screen&)> check;
  } cases[] = {
      {"glyph fills a cell and advances", 5, 3, [](Screen& s) { s.write("xy"); }, 7, 3,
       [](const Screen& s) { EXPECT_EQ(row_text(s, 3).substr(0, 7), "c   xy "); }},
      {"bell moves nothing", 5, 3, [](Screen& s) { s.write("\a"); }, 5, 3,
       [](const Screen& s) { EXPECT_EQ(s.bells(), 1); }},
      {"backspace moves left, erasing nothing", 5, 3, [](Screen& s) { s.write("\b"); }, 4, 3,
       [](const Screen& s) { EXPECT_EQ(row_text(s, 3)[0], 'c'); }},
      {"backspace stops at column 1", 1, 3, [](Screen& s) { s.write("\b\b"); }, 1, 3,
       [](const Screen& s) { EXPECT_EQ(row_text(s, 3)[0], 'c'); }},
      {"line feed keeps the column", 5, 3, [](Screen& s) { s.write("\n"); }, 5, 4, nullptr},
      {"carriage return goes to column 1", 5, 3, [](Screen& s) { s.write("\r"); }, 1, 3, nullptr},
      {"tab and other control bytes are glyphs", 1, 3,
       [](Screen& s) { s.write(std::string("\t\x1b\x01\0\x7f", 5)); }, 6, 3,
       [](const Screen& s) {
         EXPECT_EQ(row_text(s, 3).substr(0, 5), std::string("\t\x1b\x01\0\x7f", 5));
       }},
      {"wraps after column 80", 80, 3, [](Screen& s) { s.write("xy"); }, 2, 4,
       [](const Screen& s) {
         EXPECT_EQ(row_text(s, 3)[79], 'x');
         EXPECT_EQ(row_text(s, 4)[0], 'y');
       }},
      {"wrap at column 80 of row 25 scrolls", 80, 25, [](Screen& s) { s.write("x"); }, 1, 25,
       [](const Screen& s) {
         EXPECT_EQ(row_text(s, 1)[0], 'b');
         EXPECT_EQ(row_text(s, 24)[0], 'y');
         EXPECT_EQ(row_text(s, 24)[79], 'x');
         EXPECT_EQ(row_text(s, 25), std::string(80, ' '));
       }},
      {"line feed at row 25 scrolls, column kept", 7, 25, [](Screen& s) { s.write("\n"); }, 7, 25,
       [](const Screen& s) {
         EXPECT_EQ(row_text(s, 1)[0], 'b');
         EXPECT_EQ(row_text(s, 24)[0], 'y');
       }},
      {"line end goes to column 1 of the next row", 7, 3, [](Screen& s) { s.lineend(); }, 1, 4,
       nullptr},
      {"line end at row 25 scrolls in the current colours", 7, 25,
       [](Screen& s) {
         s.textbackground(blue);
         s.lineend();
       },
       1, 25,
       [](const Screen& s) {
         EXPECT_EQ(row_text(s, 1)[0], 'b');
         EXPECT_EQ(s.at(40, 25).bg, 1);
       }},
      {"clreol blanks to column 80, cursor stays", 3, 1,
       [](Screen& s) {
         s.gotoxy(1, 1);
         s.write("abcdef");
         s.gotoxy(3, 1);
         s.textbackground(lightgray);
         s.clreol();
       },
       3, 1,
       [](const Screen& s) {
         EXPECT_EQ(row_text(s, 1).substr(0, 4), "ab  ");
         EXPECT_EQ(s.at(2, 1).bg, 0);
         EXPECT_EQ(s.at(3, 1).bg, 7);
         EXPECT_EQ(s.at(80, 1).bg, 7);
       }},
      {"clrscr blanks all and homes", 9, 9,
       [](Screen& s) {
         s.textbackground(blue);
         s.clrscr();
       },
       1, 1,
       [](const Screen& s) {
         for (int r = 1; r <= 25; ++r) EXPECT_EQ(row_text(s, r), std::string(80, ' '));
         EXPECT_EQ(s.at(80, 25).bg, 1);
       }},
      {"gotoxy off the screen is ignored", 9, 9,
       [](Screen& s) {
         s.gotoxy(0, 5);
         s.gotoxy(81, 5);
         s.gotoxy(5, 26);
       },
       9, 9, nullptr},
      {"number right-aligned in its field", 75, 25, [](Screen& s) { s.writenum(7, 3); }, 78, 25,
       [](const Screen& s) { EXPECT_EQ(row_text(s, 25).substr(74, 3), "  7"); }},
      {"number wider than its field is whole", 1, 2, [](Screen& s) { s.writenum(-1234, 3); }, 6, 2,
       [](const Screen& s) { EXPECT_EQ(row_text(s, 2).substr(0, 5), "-1234"); }},
      {"colours: 16 foregrounds on 8 backgrounds", 1, 2,
       [](Screen& s) {
         s.textcolor(white);
         s.textbackground(red);
         s.write("x");
         s.textcolor(16 + 3);
         s.textbackground(9);
         s.write("y");
       },
       3, 2,
       [](const Screen& s) {
         EXPECT_EQ(s.at(1, 2), (Cell{'x', white, red}));
         EXPECT_EQ(s.at(2, 2), (Cell{'y', 3, blue}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Screen screen = lettered(c.col, c.row);
    c.act(screen);
    EXPECT_EQ(screen.wherex(), c.want_col);
    EXPECT_EQ(screen.wherey(), c.want_row);
    if (c.check) c.check(screen);
  }
}

TEST(Screen, StartsLightGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.at(1, 1), (Cell{' ', lightgray, black}));
  EXPECT_EQ(screen.fg(), 7);
  EXPECT_EQ(screen.bg(), 0);
}
