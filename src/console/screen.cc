#include "console/screen.h"

#include <algorithm>
#include <string>

Screen::Screen() {
  cells_.fill(Cell{});
}

void Screen::textcolor(int colour) {
  fg_ = static_cast<uint8_t>(colour & 15);
}

void Screen::textbackground(int colour) {
  bg_ = static_cast<uint8_t>(colour & 7);
}

void Screen::gotoxy(int col, int row) {
  if (col < 1 || col > cols || row < 1 || row > rows) return;
  x_ = col, y_ = row;
  ++generation_;
}

void Screen::clreol() {
  auto row = cells_.begin() + (y_ - 1) * cols;
  std::fill(row + (x_ - 1), row + cols, blank());
  ++generation_;
}

void Screen::clrscr() {
  cells_.fill(blank());
  x_ = y_ = 1;
  ++generation_;
}

void Screen::next_row() {
  if (y_ < rows) {
    ++y_;
    return;
  }
  std::copy(cells_.begin() + cols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - cols, cells_.end(), blank());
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
      cells_[(y_ - 1) * cols + (x_ - 1)] = Cell{ch, fg_, bg_};
      if (++x_ > cols) {
        x_ = 1;
        next_row();
      }
  }
}

void Screen::write(std::string_view bytes) {
  for (char ch : bytes) put(static_cast<uint8_t>(ch));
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
