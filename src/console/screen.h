#pragma once
// The colour text screen, in memory, with the DOS text-output rules: 80x25 as DOS has it, the
// window's size off DOS. It is the truth: the terminal only ever shows it.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// One character cell: a byte of the code page and its colours (foreground 0-15, background 0-7).
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// A screen's or a window's size, in rows and columns.
struct WindowSize {
  int rows = 0, cols = 0;
  bool operator==(const WindowSize&) const = default;
};

class Screen {
 public:
  // The DOS screen. Off DOS a screen takes the window's size, from the least that shows the
  // viewer's words and three rows of text up to a size that any real window stays within.
  static constexpr int dos_cols = 80, dos_rows = 25;
  static constexpr int min_cols = 80, min_rows = 5, max_cols = 1000, max_rows = 1000;

  Screen() : Screen({dos_rows, dos_cols}) {}
  explicit Screen(WindowSize size);

  // Takes another size, blank in the current colours, the cursor at 1,1.
  void resize(WindowSize size);
  void textcolor(int colour);             // foreground of later output, 0-15
  void textbackground(int colour);        // background of later output and clearing, 0-7
  void gotoxy(int col, int row);          // 1-based; a position off the screen is ignored
  void clreol();                          // blanks from the cursor to the last column; cursor stays
  void clrscr();                          // whole screen blank; cursor to 1,1
  void write(std::string_view bytes);     // bell, backspace, LF, CR, glyphs; wraps and scrolls
  void lineend();                         // column 1 of the next row, scrolling at the bottom
  void writenum(long number, int width);  // decimal, right-aligned in width columns

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  WindowSize size() const { return {rows_, cols_}; }
  const Cell& at(int col, int row) const { return cells_[index(col, row)]; }
  // The cells of row (1-based), from column 1.
  std::span<const Cell> row(int row) const {
    return {cells_.data() + index(1, row), static_cast<size_t>(cols_)};
  }
  int wherex() const { return x_; }
  int wherey() const { return y_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  // Bells sounded so far.
  int bells() const { return bells_; }
  // Changes with every operation that alters a cell or the cursor: a cheap "anything new?".
  uint64_t generation() const { return generation_; }

 private:
  size_t index(int col, int row) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) + static_cast<size_t>(col - 1);
  }
  Cell* cell(int col, int row) { return &cells_[index(col, row)]; }
  void put(uint8_t ch);
  void advance(int columns);
  void next_row();
  Cell blank() const { return Cell{' ', fg_, bg_}; }

  int cols_ = 0, rows_ = 0;
  std::vector<Cell> cells_;
  int x_ = 1, y_ = 1;
  uint8_t fg_ = 7, bg_ = 0;
  int bells_ = 0;
  uint64_t generation_ = 0;
};
