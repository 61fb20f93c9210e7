#pragma once
// The 80x25 colour text screen, in memory, with the DOS text-output rules. It is the truth:
// the terminal only ever shows it.

#include <array>
#include <cstdint>
#include <string_view>

// One character cell: a code page 437 byte and its colours (foreground 0-15, background 0-7).
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int cols = 80;
  static constexpr int rows = 25;
  using Row = std::array<Cell, cols>;

  void textcolor(int colour);             // foreground of later output, 0-15
  void textbackground(int colour);        // background of later output and clearing, 0-7
  void gotoxy(int col, int row);          // 1-based; a position off the screen is ignored
  void clreol();                          // blanks from the cursor to column 80; cursor stays
  void clrscr();                          // whole screen blank; cursor to 1,1
  void write(std::string_view bytes);     // bell, backspace, LF, CR, glyphs; wraps and scrolls
  void lineend();                         // column 1 of the next row, scrolling at the bottom
  void writenum(long number, int width);  // decimal, right-aligned in width columns

  const Cell& at(int col, int row) const { return cells_[row - 1][col - 1]; }
  const std::array<Row, rows>& cells() const { return cells_; }
  int wherex() const { return x_; }
  int wherey() const { return y_; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  // Bells sounded so far.
  int bells() const { return bells_; }
  // Changes with every operation that alters a cell or the cursor: a cheap "anything new?".
  uint64_t generation() const { return generation_; }

 private:
  void put(uint8_t ch);
  void advance(int columns);
  void next_row();
  Cell blank() const { return Cell{' ', fg_, bg_}; }

  std::array<Row, rows> cells_;
  int x_ = 1, y_ = 1;
  uint8_t fg_ = 7, bg_ = 0;
  int bells_ = 0;
  uint64_t generation_ = 0;
};
