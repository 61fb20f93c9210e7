#pragma once
// A frame writer of our own: sends a Screen to the terminal in few bytes, from what it sent
// last, on whatever the terminal can do once it can place the cursor. Rows of the scroll region
// that moved are scrolled within it (line feeds at the bottom, reverse index at the top) where
// the terminal has a scroll region and both; rows that arrive, and the span of other rows that
// changed, are written, their trailing blanks erased where an erase paints the background
// (bce). The rows below the region are reached with a saved cursor where the terminal can save
// it, else with addresses. A frame goes into the caller's buffer, for one write().

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/screen.h"

// The terminfo capabilities the writer uses, parameterised ones as functions. An empty string
// or function is one the terminal lacks; only cup is needed.
struct TermCaps {
  std::string clear, sgr0, bold, rev, el, ind, ri, sc, rc;
  std::string wrap_off, wrap_on;  // set where writing the last column wraps at once (am, no xenl)
  std::function<std::string(int row, int col)> cup;     // 0-based
  std::function<std::string(int top, int bottom)> csr;  // 0-based rows, both included
  std::function<std::string(int colour)> setaf, setab;  // ANSI colour numbers
  bool sixteen_colours = false;    // bright foregrounds as colours 8-15, else as bold
  bool bce = false;                // an erase, and a scroll, paint in the background colour
  bool last_column_wraps = false;  // writing column 80 moves the cursor on (am without xenl)
};

// The rows that scroll together (1-based), as the program lays out its screen at any size: from
// row first down to the row that leaves `below` rows under it.
struct ScrollRegion {
  int first, below;
};

class FrameWriter {
 public:
  FrameWriter(TermCaps caps, ScrollRegion region);

  // The character that draws each byte of the code page, one column wide; the next frame draws
  // everything anew.
  void set_glyphs(const std::array<char32_t, 256>& glyphs);
  // The terminal shows something else now: the next frame clears it and draws it all.
  void forget();
  // Appends to out the bytes that make the terminal show screen, from its top left, with the
  // cursor in its place when visible. A screen of another size than the last is drawn afresh.
  void frame(const Screen& screen, bool with_cursor, std::string& out);
  // The bytes that clear the window (rows x cols) to plain colours and show text from its top
  // left, each cut to its width; the next frame draws everything anew.
  std::string notice(const std::vector<std::string>& text, int rows, int cols);
  // The text of the notice a window of cols x rows, too small for any screen, shows: short
  // lines, so that the notice itself fits a small window.
  static std::vector<std::string> size_notice(int cols, int rows);
  // The bytes that hand the terminal back: plain colours, scrolling over all its lines.
  std::string finish(int window_rows);

 private:
  using Row = std::span<const Cell>;
  struct Span {
    int first, last;  // both included; first > last: none
  };

  Row sent_row(int row) const;
  Span differing(Row now, Row was) const;
  int fill_from(Row row) const;
  int row_cost(Row now, Row was) const;
  int shift_cost(const Screen& now, int shift) const;
  int best_shift(const Screen& now) const;
  void start_afresh(const Screen& screen);
  void scroll_rows(const Screen& now, int shift);
  void update_row(int row, Row now, bool afresh);
  void write_cells(Row now, int from, int to);
  void write_glyphs(Row now, int from, int to);
  int foreground(int fg) const;
  int attributes(int fg, int bg) const;
  void colours(const Cell& cell);
  void move_to(int row, int col);
  void keep_cursor();

  TermCaps caps_;
  ScrollRegion region_;
  bool scrolls_;  // the terminal can scroll the region both ways
  bool colours_;  // the terminal sets colours; without them attributes stand in
  struct Glyph {
    char bytes[4];
    uint8_t size;
  };
  std::array<Glyph, 256> glyphs_{};
  // What the terminal shows (its rows and columns, as the last frame's screen), and the frame's
  // lay-out: the scroll region's rows (0-based) and the columns a row may be written to (not
  // the last where writing it scrolls).
  std::vector<Cell> sent_;
  WindowSize size_;
  int top_ = 0, bottom_ = 0, writable_cols_ = 0;
  bool known_ = false;       // sent_ is what the terminal shows
  bool region_set_ = false;  // scrolling is limited to the region
  int row_ = -1, col_ = -1;  // the terminal's cursor, 0-based; -1: not known
  int fg_ = -1, bg_ = -1;    // the colours set; -1: not known
  bool saved_ = false;       // the cursor was saved (sc) this frame, to come back to
  int saved_fg_ = -1, saved_bg_ = -1;
  std::string* out_ = nullptr;  // the buffer of the frame being made
};
