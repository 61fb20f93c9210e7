#include "console/framewriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/colours.h"

namespace {

constexpr ScrollRegion text_rows{2, 24};

// Capabilities spelled as tokens that Emulator reads; line feed is itself.
TermCaps token_caps(bool sixteen_colours) {
  TermCaps caps;
  caps.clear = "<C>";
  caps.sgr0 = "<0>";
  caps.bold = "<B>";
  caps.el = "<K>";
  caps.ind = "\n";
  caps.ri = "<R>";
  caps.sc = "<S>";
  caps.rc = "<T>";
  caps.cup = [](int row, int col) {
    return "<@" + std::to_string(row) + "," + std::to_string(col) + ">";
  };
  caps.csr = [](int t, int b) { return "<r" + std::to_string(t) + "," + std::to_string(b) + ">"; };
  caps.setaf = [](int c) { return "<f" + std::to_string(c) + ">"; };
  caps.setab = [](int c) { return "<b" + std::to_string(c) + ">"; };
  caps.sixteen_colours = sixteen_colours;
  caps.bce = true;
  return caps;
}

// Each byte draws as one character: itself where printable (never '<'), else '.'.
char drawn(uint8_t byte) {
  if (byte == 0 || byte == ' ') return ' ';
  return byte > ' ' && byte < 0x7F && byte != '<' ? static_cast<char>(byte) : '.';
}

std::array<char32_t, 256> token_glyphs() {
  std::array<char32_t, 256> glyphs;
  for (int byte = 0; byte < 256; ++byte) glyphs[byte] = static_cast<unsigned char>(drawn(byte));
  glyphs[' '] = ' ';
  return glyphs;
}

// A terminal as the writer relies on it: a scroll region, bce, a cursor saved with its colours.
class Emulator {
 public:
  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == '<') {
        size_t end = bytes.find('>', i);
        token(bytes.substr(i + 1, end - i - 1));
        i = end;
      } else if (c == '\r') {
        col_ = 0;
      } else if (c == '\n') {
        if (row_ == bottom_)
          scroll(top_, bottom_, true);
        else
          ++row_;
      } else {
        ASSERT_LT(col_, 80) << "a character past the last column would wrap";
        grid_[row_][col_++] = {c, fg_, bg_, bold_};
      }
    }
  }
  // Whether the terminal shows screen, in text and colours.
  void expect_shows(const Screen& screen) const {
    static constexpr int to_dos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const Cell& want = screen.at(col + 1, row + 1);
        const Shown& got = grid_[row][col];
        SCOPED_TRACE("row " + std::to_string(row + 1) + " col " + std::to_string(col + 1));
        ASSERT_EQ(got.ch, drawn(want.ch));
        ASSERT_EQ(to_dos[got.fg & 7] + ((got.fg & 8) || got.bold ? 8 : 0), want.fg);
        ASSERT_EQ(to_dos[got.bg & 7], want.bg);
      }
    }
  }

 private:
  struct Shown {
    char ch = '?';
    int fg = -1, bg = -1;
    bool bold = false;
  };
  void token(const std::string& t) {
    int a = 0, b = 0;
    if (t.size() > 1) std::sscanf(t.c_str() + 1, "%d,%d", &a, &b);
    switch (t[0]) {
      case 'C':
        for (auto& line : grid_) line.fill({' ', fg_, bg_, bold_});
        row_ = col_ = 0;
        break;
      case '0':
        fg_ = bg_ = -1;
        bold_ = false;
        break;
      case 'B':
        bold_ = true;
        break;
      case 'K':
        for (int col = col_; col < 80; ++col) grid_[row_][col] = {' ', fg_, bg_, bold_};
        break;
      case 'R':
        if (row_ == top_)
          scroll(top_, bottom_, false);
        else
          --row_;
        break;
      case 'S':
        saved_ = {row_, col_, fg_, bg_, bold_};
        break;
      case 'T':
        std::tie(row_, col_, fg_, bg_, bold_) = saved_;
        break;
      case '@':
        row_ = a;
        col_ = b;
        break;
      case 'r':
        top_ = a;
        bottom_ = b;
        row_ = col_ = 0;
        break;
      case 'f':
        fg_ = a;
        break;
      case 'b':
        bg_ = a;
        break;
      default:
        ADD_FAILURE() << "unknown token " << t;
    }
  }
  void scroll(int top, int bottom, bool up) {
    if (up) {
      for (int row = top; row < bottom; ++row) grid_[row] = grid_[row + 1];
    } else {
      for (int row = bottom; row > top; --row) grid_[row] = grid_[row - 1];
    }
    grid_[up ? bottom : top].fill({' ', fg_, bg_, bold_});  // bce
  }

  std::array<std::array<Shown, 80>, 25> grid_{};
  int row_ = 0, col_ = 0, top_ = 0, bottom_ = 24;
  int fg_ = -1, bg_ = -1;
  bool bold_ = false;
  std::tuple<int, int, int, int, bool> saved_{0, 0, -1, -1, false};
};

// The viewer's screen with the text's lines from first on rows 2-24, and a number at the
// place of the indicator.
Screen viewer(int first, int indicator = 0) {
  Screen screen;
  screen.textbackground(lightgray);
  screen.textcolor(black);
  screen.clrscr();
  screen.textcolor(red);
  screen.write(" TITLE");
  screen.textbackground(blue);
  screen.textcolor(white);
  for (int row = 2; row <= 24; ++row) {
    screen.gotoxy(1, row);
    screen.clreol();
    int line = first + row - 2;
    screen.write("Line " + std::to_string(line) + std::string(line % 40, line % 2 ? 'x' : '\xb0'));
  }
  screen.textbackground(lightgray);
  screen.textcolor(black);
  screen.gotoxy(1, 25);
  screen.clreol();
  screen.write("Commands");
  screen.gotoxy(75, 25);
  screen.writenum(indicator, 3);
  return screen;
}

// The bytes of what a row shows, up to its last character that is no blank.
size_t text_of(const Screen& screen, int row) {
  size_t length = 80;
  while (length > 0 && screen.at(static_cast<int>(length), row).ch == ' ') --length;
  return length;
}

TEST(FrameWriter, EveryFrameShowsTheScreenInFewBytes) {
  struct Step {
    const char* label;
    int first, indicator;
    size_t most;  // bytes the frame may take beyond the text of the rows that came in
  };
  const Step steps[] = {
      {"first frame", 1, 0, 400},
      {"unchanged", 1, 0, 0},
      {"Down", 2, 0, 2},
      {"Down, the indicator changes", 3, 1, 2 + 30},
      {"PgDn", 26, 5, 23 * 2 + 30},
      {"Up", 25, 5, 12},
      {"PgUp", 2, 1, 23 * 3 + 30},
      {"End, from far away", 500, 100, 23 * 2 + 30},
      {"Home", 1, 0, 23 * 3 + 30},
  };
  for (bool sixteen : {true, false}) {
    FrameWriter writer(token_caps(sixteen), text_rows);
    writer.set_glyphs(token_glyphs());
    Emulator terminal;
    int shown_first = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.label) + (sixteen ? ", 16 colours" : ", 8 colours"));
      Screen screen = viewer(step.first, step.indicator);
      std::string bytes = writer.frame(screen, false);
      terminal.feed(bytes);
      terminal.expect_shows(screen);
      size_t text = 0;
      int moved = step.first - shown_first;
      for (int row = 2; row <= 24; ++row) {
        bool came_in = shown_first == 0 || std::abs(moved) > 22 ||
                       (moved > 0 ? row > 24 - moved : row < 2 - moved);
        if (came_in && moved != 0) text += text_of(screen, row);
      }
      EXPECT_LE(bytes.size(), text + step.most) << bytes;
      shown_first = step.first;
    }
  }
}

TEST(FrameWriter, ForgetRepaintsAllAndFinishHandsTheWindowBack) {
  FrameWriter writer(token_caps(true), text_rows);
  writer.set_glyphs(token_glyphs());
  Emulator terminal;
  Screen screen = viewer(1);
  terminal.feed(writer.frame(screen, false));
  terminal.feed(writer.frame(viewer(2), false));
  terminal.feed("<0><C>junk");  // someone else drew
  writer.forget();
  terminal.feed(writer.frame(screen, true));
  terminal.expect_shows(screen);
  EXPECT_EQ(writer.finish(30), "<0><r0,29>");
}

TEST(FrameWriter, NoticeIsCutToTheWindowAndTheNextFrameRepaintsAll) {
  FrameWriter writer(token_caps(true), text_rows);
  writer.set_glyphs(token_glyphs());
  Emulator terminal;
  terminal.feed(writer.frame(viewer(1), false));
  std::string notice = writer.notice({"abcdef", "gh", "ijk"}, 2, 4);
  EXPECT_EQ(notice, "<0><C><@0,0>abcd<@1,0>gh");
  terminal.feed(notice);
  Screen screen = viewer(1);
  terminal.feed(writer.frame(screen, false));
  terminal.expect_shows(screen);
}

}  // namespace
