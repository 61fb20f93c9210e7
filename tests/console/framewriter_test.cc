#include "console/framewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/colours.h"

namespace {

constexpr ScrollRegion text_rows{2, 1};

// Capabilities spelled as tokens that Emulator reads; line feed is itself.
TermCaps token_caps(bool sixteen_colours) {
  TermCaps caps;
  caps.clear = "<C>";
  caps.sgr0 = "<0>";
  caps.bold = "<B>";
  caps.el = "<K>";
  caps.ind = "\n";
  caps.ri = "<R>";
  caps.rev = "<V>";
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

// A terminal as the writer may find it: a scroll region, a cursor saved with its colours, and
// with bce an erase or a scroll that paints the colours set (else the terminal's own, -1).
// Without colours (mono) a cell's background shows as reverse video and a bright foreground as
// bold. With wraps, writing the last column moves the cursor on at once (am without xenl) unless
// the margins are off.
class Emulator {
 public:
  explicit Emulator(bool bce = true, bool mono = false, bool wraps = false,
                    WindowSize size = {25, 80})
      : rows_(size.rows),
        cols_(size.cols),
        grid_(static_cast<size_t>(rows_), std::vector<Shown>(static_cast<size_t>(cols_))),
        bottom_(rows_ - 1),
        bce_(bce),
        mono_(mono),
        wraps_(wraps) {}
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
        line_feed();
      } else {
        ASSERT_LT(col_, cols_) << "a character past the last column would wrap";
        grid_[row_][col_++] = {c, fg_, bg_, bold_, reverse_};
        if (col_ == cols_ && wraps_ && margins_) {
          col_ = 0;
          line_feed();
        }
      }
    }
  }
  // Whether the terminal shows screen, in text and colours.
  void expect_shows(const Screen& screen) const {
    static constexpr int to_dos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    ASSERT_EQ(screen.size(), (WindowSize{rows_, cols_}));
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col) {
        const Cell& want = screen.at(col + 1, row + 1);
        const Shown& got = grid_[row][col];
        SCOPED_TRACE("row " + std::to_string(row + 1) + " col " + std::to_string(col + 1));
        ASSERT_EQ(got.ch, drawn(want.ch));
        if (mono_) {
          ASSERT_EQ(got.reverse, want.bg != 0);
          ASSERT_EQ(got.bold, want.fg > 7);
          continue;
        }
        ASSERT_EQ(to_dos[got.fg & 7] + ((got.fg & 8) || got.bold ? 8 : 0), want.fg);
        ASSERT_EQ(to_dos[got.bg & 7], want.bg);
      }
    }
  }

 private:
  struct Shown {
    char ch = '?';
    int fg = -1, bg = -1;
    bool bold = false, reverse = false;
  };
  // What an erase leaves.
  Shown erased() const { return bce_ ? Shown{' ', fg_, bg_, bold_, reverse_} : Shown{' '}; }
  void token(const std::string& t) {
    int a = 0, b = 0;
    if (t.size() > 1) std::sscanf(t.c_str() + 1, "%d,%d", &a, &b);
    switch (t[0]) {
      case 'C':
        for (auto& line : grid_) std::fill(line.begin(), line.end(), erased());
        row_ = col_ = 0;
        break;
      case '0':
        fg_ = bg_ = -1;
        bold_ = reverse_ = false;
        break;
      case 'B':
        bold_ = true;
        break;
      case 'V':
        reverse_ = true;
        break;
      case 'W':
        margins_ = false;
        break;
      case 'M':
        margins_ = true;
        break;
      case 'K':
        for (int col = col_; col < cols_; ++col) grid_[row_][col] = erased();
        break;
      case 'R':
        if (row_ == top_)
          scroll(top_, bottom_, false);
        else
          --row_;
        break;
      case 'S':
        saved_ = {row_, col_, fg_, bg_, bold_, reverse_};
        break;
      case 'T':
        std::tie(row_, col_, fg_, bg_, bold_, reverse_) = saved_;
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
  void line_feed() {
    if (row_ == bottom_)
      scroll(top_, bottom_, true);
    else
      ++row_;
  }
  void scroll(int top, int bottom, bool up) {
    if (up) {
      for (int row = top; row < bottom; ++row) grid_[row] = grid_[row + 1];
    } else {
      for (int row = bottom; row > top; --row) grid_[row] = grid_[row - 1];
    }
    auto& line = grid_[up ? bottom : top];
    std::fill(line.begin(), line.end(), erased());
  }

  int rows_, cols_;
  std::vector<std::vector<Shown>> grid_;
  int row_ = 0, col_ = 0, top_ = 0, bottom_;
  int fg_ = -1, bg_ = -1;
  bool bold_ = false, reverse_ = false;
  std::tuple<int, int, int, int, bool, bool> saved_{0, 0, -1, -1, false, false};
  bool bce_, mono_, wraps_;
  bool margins_ = true;
};

// The viewer's screen with the text's lines from first on rows 2 to the last but one, and a
// number at the place of the indicator.
Screen viewer(int first, int indicator = 0, WindowSize size = {25, 80}) {
  Screen screen(size);
  screen.textbackground(lightgray);
  screen.textcolor(black);
  screen.clrscr();
  screen.textcolor(red);
  screen.write(" TITLE");
  screen.textbackground(blue);
  screen.textcolor(white);
  for (int row = 2; row < size.rows; ++row) {
    screen.gotoxy(1, row);
    screen.clreol();
    int line = first + row - 2;
    screen.write("Line " + std::to_string(line) + std::string(line % 40, line % 2 ? 'x' : '\xb0'));
  }
  screen.textbackground(lightgray);
  screen.textcolor(black);
  screen.gotoxy(1, size.rows);
  screen.clreol();
  screen.write("Commands");
  screen.gotoxy(75, size.rows);
  screen.writenum(indicator, 3);
  return screen;
}

// The bytes of one frame, on their own.
std::string frame_of(FrameWriter& writer, const Screen& screen, bool with_cursor = false) {
  std::string out;
  writer.frame(screen, with_cursor, out);
  return out;
}

// The bytes of what a row shows, up to its last character that is no blank.
size_t text_of(const Screen& screen, int row) {
  auto length = static_cast<size_t>(screen.cols());
  while (length > 0 && screen.at(static_cast<int>(length), row).ch == ' ') --length;
  return length;
}

// At any size, the text rows scrolling in the region above the last row: a frame takes the text
// of the rows that came in, a few bytes for each of them, and a few more.
TEST(FrameWriter, EveryFrameShowsTheScreenInFewBytes) {
  struct Step {
    const char* label;
    int first, pages;  // the first line shown: first + pages * the rows of a page
    int indicator;
    size_t per_row, more;  // bytes a frame may take beyond that text
  };
  const Step steps[] = {
      {"first frame", 1, 0, 0, 10, 170}, {"unchanged", 1, 0, 0, 0, 0},
      {"Down", 2, 0, 0, 2, 0},           {"Down, the indicator changes", 3, 0, 1, 2, 30},
      {"PgDn", 3, 1, 5, 2, 30},          {"Up", 2, 1, 5, 12, 0},
      {"PgUp", 2, 0, 1, 3, 30},          {"End, from far away", 500, 0, 100, 2, 30},
      {"Home", 1, 0, 0, 3, 30},
  };
  for (const WindowSize size : {WindowSize{25, 80}, WindowSize{50, 132}, WindowSize{5, 80}}) {
    const int page = size.rows - 2;
    for (bool sixteen : {true, false}) {
      FrameWriter writer(token_caps(sixteen), text_rows);
      writer.set_glyphs(token_glyphs());
      Emulator terminal(true, false, false, size);
      int shown_first = 0;
      for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.label) + (sixteen ? ", 16 colours, " : ", 8 colours, ") +
                     std::to_string(size.cols) + "x" + std::to_string(size.rows));
        const int first = step.first + step.pages * page;
        Screen screen = viewer(first, step.indicator, size);
        std::string bytes = frame_of(writer, screen);
        terminal.feed(bytes);
        terminal.expect_shows(screen);
        size_t text = 0, came = 0;
        const int moved = first - shown_first;
        for (int row = 2; row < size.rows; ++row) {
          bool came_in = shown_first == 0 || std::abs(moved) >= page ||
                         (moved > 0 ? row >= size.rows - moved : row < 2 - moved);
          if (came_in && moved != 0) text += text_of(screen, row), ++came;
        }
        EXPECT_LE(bytes.size(), text + came * step.per_row + step.more) << bytes;
        shown_first = first;
      }
    }
  }
}

TEST(FrameWriter, AScreenOfAnotherSizeIsDrawnAfresh) {
  FrameWriter writer(token_caps(true), text_rows);
  writer.set_glyphs(token_glyphs());
  frame_of(writer, viewer(1));
  const Screen larger = viewer(1, 0, {40, 100});
  const std::string bytes = frame_of(writer, larger);
  EXPECT_EQ(bytes.find("<0><C>"), 0u) << "cleared first";
  EXPECT_NE(bytes.find("<r1,38>"), std::string::npos) << "the region of rows 2 to 39";
  Emulator terminal(true, false, false, {40, 100});
  terminal.feed(bytes);
  terminal.expect_shows(larger);
}

TEST(FrameWriter, DrawsWithoutWhatTheTerminalLacks) {
  struct Lack {
    const char* label;
    std::function<void(TermCaps&)> take_away;
    std::vector<std::string> never;  // what may not be sent for it
    bool bce = true, mono = false, wraps = false;
  };
  const Lack lacks[] = {
      {"no bce: the blanks are written", [](TermCaps& c) { c.bce = false; }, {"<K>"}, false},
      {"no scroll region: rows are written over",
       [](TermCaps& c) { c.csr = nullptr; },
       {"\n", "<R>", "<r"}},
      {"no reverse index: nor scrolled up", [](TermCaps& c) { c.ri.clear(); }, {"\n", "<r"}},
      {"no line feed that scrolls", [](TermCaps& c) { c.ind.clear(); }, {"<R>", "<r"}},
      {"no saved cursor: addresses", [](TermCaps& c) { c.sc = c.rc = ""; }, {"<S>", "<T>"}},
      {"no colours: reverse and bold",
       [](TermCaps& c) { c.setaf = c.setab = nullptr; },
       {"<f", "<b"},
       true,
       true},
      {"none of them",
       [](TermCaps& c) {
         c.bce = false;
         c.csr = nullptr;
         c.sc = c.rc = "";
         c.setaf = c.setab = nullptr;
       },
       {"<K>", "\n", "<r", "<S>", "<f"},
       false,
       true},
      {"the last column wraps at once: margins off while drawing",
       [](TermCaps& c) {
         c.bce = false;  // so that blanks are written up to column 80
         c.last_column_wraps = true;
         c.wrap_off = "<W>";
         c.wrap_on = "<M>";
       },
       {},
       false,
       false,
       true},
  };
  // The first line shown and the indicator, one key after another.
  const std::pair<int, int> keys[] = {{1, 0},  {2, 0}, {3, 1},     {26, 5},
                                      {25, 5}, {2, 1}, {500, 100}, {1, 0}};
  for (const Lack& lack : lacks) {
    TermCaps caps = token_caps(false);
    lack.take_away(caps);
    FrameWriter writer(caps, text_rows);
    writer.set_glyphs(token_glyphs());
    Emulator terminal(lack.bce, lack.mono, lack.wraps);
    for (auto [first, indicator] : keys) {
      SCOPED_TRACE(std::string(lack.label) + ", line " + std::to_string(first));
      Screen screen = viewer(first, indicator);
      std::string bytes = frame_of(writer, screen);
      terminal.feed(bytes);
      terminal.expect_shows(screen);
      for (const std::string& never : lack.never) EXPECT_EQ(bytes.find(never), bytes.npos) << bytes;
    }
  }
}

TEST(FrameWriter, WithoutBceADownIsALineFeedAndTheWholeRow) {
  TermCaps caps = token_caps(true);
  caps.bce = false;
  FrameWriter writer(caps, text_rows);
  writer.set_glyphs(token_glyphs());
  frame_of(writer, viewer(1));
  EXPECT_EQ(frame_of(writer, viewer(2)).size(), 2u + 80u) << "\\r, \\n and 80 cells";
}

TEST(FrameWriter, ForgetRepaintsAllAndFinishHandsTheWindowBack) {
  FrameWriter writer(token_caps(true), text_rows);
  writer.set_glyphs(token_glyphs());
  Emulator terminal;
  Screen screen = viewer(1);
  terminal.feed(frame_of(writer, screen));
  terminal.feed(frame_of(writer, viewer(2)));
  terminal.feed("<0><C>junk");  // someone else drew
  writer.forget();
  terminal.feed(frame_of(writer, screen, true));
  terminal.expect_shows(screen);
  EXPECT_EQ(writer.finish(30), "<0><r0,29>");
}

// The frame goes after what the terminal's queue already holds, which stays as it was, also when
// the frame draws nothing (with the margins switched off and on around it).
TEST(FrameWriter, AddsToTheQueueAndLeavesItAsItWasWhenNothingChanged) {
  TermCaps caps = token_caps(true);
  caps.last_column_wraps = true;
  caps.wrap_off = "<W>";
  caps.wrap_on = "<M>";
  FrameWriter writer(caps, text_rows);
  writer.set_glyphs(token_glyphs());
  const Screen screen = viewer(1);
  std::string queue = "<0>";
  writer.frame(screen, false, queue);
  ASSERT_EQ(queue.rfind("<0><W>", 0), 0u) << queue;
  Emulator terminal(true, false, true);
  terminal.feed(queue);
  terminal.expect_shows(screen);
  queue = "<0>";
  writer.frame(screen, false, queue);
  EXPECT_EQ(queue, "<0>");
}

TEST(FrameWriter, NoticeIsCutToTheWindowAndTheNextFrameRepaintsAll) {
  FrameWriter writer(token_caps(true), text_rows);
  writer.set_glyphs(token_glyphs());
  Emulator terminal;
  terminal.feed(frame_of(writer, viewer(1)));
  std::string notice = writer.notice({"abcdef", "gh", "ijk"}, 2, 4);
  EXPECT_EQ(notice, "<0><C><@0,0>abcd<@1,0>gh");
  terminal.feed(notice);
  Screen screen = viewer(1);
  terminal.feed(frame_of(writer, screen));
  terminal.expect_shows(screen);
}

}  // namespace
