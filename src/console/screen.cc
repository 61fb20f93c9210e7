#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The bytes put() acts on rather than draws.
bool acts(char ch) {
  return ch == 7 || ch == 8 || ch == 10 || ch == 13;
}

// Sets count cells from first to cell: one, then copies of those already set, doubling, which
// is quicker than one cell of three bytes at a time.
void fill(Cell* first, size_t count, Cell cell) {
  if (count == 0) return;
  first[0] = cell;
  for (size_t done = 1; done < count; done *= 2)
    std::memcpy(first + done, first, std::min(done, count - done) * sizeof(Cell));
}

}  // namespace

Screen::Screen(WindowSize size) {
  resize(size);
}

void Screen::resize(WindowSize size) {
  rows_ = size.rows;
  cols_ = size.cols;
  cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), blank());
  x_ = y_ = 1;
  ++generation_;
}

void Screen::textcolor(int colour) {
  fg_ = static_cast<uint8_t>(colour & 15);
}

void Screen::textbackground(int colour) {
  bg_ = static_cast<uint8_t>(colour & 7);
}

void Screen::gotoxy(int col, int row) {
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return;
  x_ = col, y_ = row;
  ++generation_;
}

void Screen::clreol() {
  fill(cell(x_, y_), cols_ - x_ + 1, blank());
  ++generation_;
}

void Screen::clrscr() {
  fill(cells_.data(), cells_.size(), blank());
  x_ = y_ = 1;
  ++generation_;
}

void Screen::next_row() {
  if (y_ < rows_) {
    ++y_;
    return;
  }
  std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
  fill(cell(1, rows_), static_cast<size_t>(cols_), blank());
}

// Past glyphs just written, which reach at most the end of the row: after it, the next row.
void Screen::advance(int columns) {
  x_ += columns;
  if (x_ > cols_) {
    x_ = 1;
    next_row();
  }
}

void Screen::put(uint8_t ch) {
  switch (ch) {
    case 7:
      ++bells_;
      return;
    case 8:
      if (x_ > 1) --x_;
      return;
    case 10:
      next_row();
      return;
    case 13:
      x_ = 1;
      return;
    default:
      *cell(x_, y_) = Cell{ch, fg_, bg_};
      advance(1);
  }
}

void Screen::write(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    // A run of glyphs that stays on the row goes in at once.
    const size_t room = std::min(bytes.size() - at, static_cast<size_t>(cols_ - x_ + 1));
    size_t run = 0;
    while (run < room && !acts(bytes[at + run])) ++run;
    if (run == 0) {
      put(static_cast<uint8_t>(bytes[at++]));
      continue;
    }
    Cell* first = cell(x_, y_);
    for (size_t i = 0; i < run; ++i) first[i] = Cell{static_cast<uint8_t>(bytes[at + i]), fg_, bg_};
    at += run;
    advance(static_cast<int>(run));
  }
  ++generation_;
}

void Screen::lineend() {
  x_ = 1;
  next_row();
  ++generation_;
}

void Screen::writenum(long number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  write(digits);
}
