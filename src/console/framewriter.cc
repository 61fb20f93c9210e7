#include "console/framewriter.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cp437.h"

namespace {

constexpr int dos_to_curses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A blank drawn by an erase: what the terminal paints there in the colours set.
bool blank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0;
}

// Where the row's trailing blanks in one pair of colours begin: an erase can draw them.
int trailing_blanks(const std::array<Cell, Screen::cols>& row) {
  const Cell& last = row[Screen::cols - 1];
  if (!blank(last)) return Screen::cols;
  int from = Screen::cols - 1;
  while (from > 0 && blank(row[from - 1]) && row[from - 1].fg == last.fg &&
         row[from - 1].bg == last.bg)
    --from;
  return from;
}

bool same_look(const Cell& a, const Cell& b) {
  return a.fg == b.fg && a.bg == b.bg && (a.ch == b.ch || (blank(a) && blank(b)));
}

bool same_row(const std::array<Cell, Screen::cols>& a, const std::array<Cell, Screen::cols>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), same_look);
}

}  // namespace

FrameWriter::FrameWriter(TermCaps caps, ScrollRegion region)
    : caps_(std::move(caps)), top_(region.first - 1), bottom_(region.last - 1) {
  out_.reserve(8 * 1024);  // a frame of the whole screen, once, rather than growing to it
}

void FrameWriter::set_glyphs(const std::array<char32_t, 256>& glyphs) {
  for (size_t byte = 0; byte < glyphs.size(); ++byte) {
    Glyph& glyph = glyphs_[byte];
    const std::string bytes = utf8_encode(glyphs[byte]);
    assert(bytes.size() <= sizeof glyph.bytes);
    glyph.size = static_cast<uint8_t>(bytes.copy(glyph.bytes, sizeof glyph.bytes));
  }
  forget();
}

void FrameWriter::forget() {
  known_ = false;
  region_set_ = false;
  row_ = col_ = fg_ = bg_ = -1;
}

// Roughly the bytes that write now over was in place (see update_row): an address, the span.
int FrameWriter::row_cost(const Row& now, const Row& was) const {
  int first = 0;
  while (first < Screen::cols && same_look(now[first], was[first])) ++first;
  if (first == Screen::cols) return 0;
  int last = Screen::cols - 1;
  while (same_look(now[last], was[last])) --last;
  constexpr int address = 8;
  return address + std::min(last + 1, trailing_blanks(now) + 3) - first;
}

// Roughly the bytes of the region's rows after a shift by shift rows: rows scrolled in cost a line
// feed and their text, rows left in place what it takes to write them over.
int FrameWriter::shift_cost(const std::array<Row, Screen::rows>& now, int shift) const {
  int cost = 0;
  for (int row = top_; row <= bottom_; ++row) {
    int from = row + shift;
    cost += from >= top_ && from <= bottom_ ? row_cost(now[row], sent_[from])
                                            : 2 + trailing_blanks(now[row]);
  }
  return cost;
}

// How far the region's rows moved (positive: up, as Down and PgDn move them), if that is cheaper
// to send than writing the rows over; 0 otherwise. The candidate is the shift that leaves the
// most rows in place, the largest on a tie.
int FrameWriter::best_shift(const std::array<Row, Screen::rows>& now) const {
  int best = 0, best_kept = -1;
  for (int shift = top_ - bottom_ - 1; shift <= bottom_ - top_ + 1; ++shift) {
    if (shift == 0) continue;
    int kept = 0;
    for (int row = top_; row <= bottom_; ++row) {
      int from = row + shift;
      kept += from >= top_ && from <= bottom_ && same_row(now[row], sent_[from]);
    }
    if (kept > best_kept || (kept == best_kept && std::abs(shift) >= std::abs(best))) {
      best = shift;
      best_kept = kept;
    }
  }
  return shift_cost(now, best) < shift_cost(now, 0) ? best : 0;
}

// Scrolls the region's rows by shift and draws the rows that come in, each on a row the terminal
// has already painted in the colours of its trailing blanks.
void FrameWriter::scroll_rows(const std::array<Row, Screen::rows>& now, int shift) {
  if (!region_set_) {
    out_ += caps_.csr(top_, bottom_);
    region_set_ = region_used_ = true;
    row_ = col_ = -1;  // setting the region homes the cursor on many terminals
  }
  const int count = std::abs(shift);
  for (int n = 0; n < count; ++n) {
    const int row = shift > 0 ? bottom_ - count + 1 + n : top_ + count - 1 - n;
    const Row& incoming = now[row];
    int fill = trailing_blanks(incoming);
    colours(incoming[Screen::cols - 1]);
    move_to(shift > 0 ? bottom_ : top_, 0);
    out_ += shift > 0 ? caps_.ind : caps_.ri;
    col_ = 0;
    write_cells(incoming, 0, fill);
  }
  // What the terminal holds now, moved as it moved them.
  const auto first = sent_.begin() + top_, last = sent_.begin() + bottom_ + 1;
  if (count <= bottom_ - top_) {
    if (shift > 0)
      std::copy(first + count, last, first);
    else
      std::copy_backward(first, last - count, last);
  }
  for (int n = 0; n < count; ++n) {
    const int row = shift > 0 ? bottom_ - n : top_ + n;
    sent_[row] = now[row];
  }
}

// Writes the span of row that differs from what was sent; trailing blanks in the span are
// erased at once where that is shorter than writing them.
void FrameWriter::update_row(int row, const Row& now) {
  Row& was = sent_[row];
  int first = 0;
  while (first < Screen::cols && same_look(now[first], was[first])) ++first;
  if (first == Screen::cols) return;
  int last = Screen::cols - 1;
  while (same_look(now[last], was[last])) --last;
  const int fill = trailing_blanks(now);
  keep_cursor();
  move_to(row, first);
  if (last + 1 - std::max(first, fill) > static_cast<int>(caps_.el.size())) {
    write_cells(now, first, std::max(first, fill));
    colours(now[Screen::cols - 1]);
    out_ += caps_.el;
  } else {
    write_cells(now, first, last + 1);
  }
  was = now;
}

// Each run of cells in one pair of colours goes out after its colours.
void FrameWriter::write_cells(const Row& now, int from, int to) {
  for (int col = from; col < to;) {
    colours(now[col]);
    int end = col + 1;
    while (end < to && now[end].fg == now[col].fg && now[end].bg == now[col].bg) ++end;
    write_glyphs(now, col, end);
    col = end;
  }
  // After the last column the terminal waits to wrap: a carriage return or an address is sure.
  col_ = to < Screen::cols ? to : -1;
}

// The cells' glyphs, written straight into out_: room for the longest first, then cut to fit.
void FrameWriter::write_glyphs(const Row& now, int from, int to) {
  const size_t at = out_.size();
  out_.resize(at + sizeof(Glyph::bytes) * static_cast<size_t>(to - from));
  char* end = out_.data() + at;
  for (int col = from; col < to; ++col) {
    const Glyph& glyph = glyphs_[now[col].ch];
    std::memcpy(end, glyph.bytes, sizeof glyph.bytes);
    end += glyph.size;
  }
  out_.resize(static_cast<size_t>(end - out_.data()));
}

// The curses colour a foreground is drawn in: bright ones as 8-15, or as bold (see colours).
int FrameWriter::foreground(int fg) const {
  return dos_to_curses[fg & 7] + (caps_.sixteen_colours && fg > 7 ? 8 : 0);
}

void FrameWriter::colours(const Cell& cell) {
  if (cell.fg == fg_ && cell.bg == bg_) return;
  const bool bold = !caps_.sixteen_colours && cell.fg > 7;
  const bool was_bold = !caps_.sixteen_colours && fg_ > 7;
  if (fg_ < 0 || (was_bold && !bold)) {  // only a reset takes bold away
    out_ += caps_.sgr0;
    fg_ = bg_ = -1;
  }
  if (bold && !(fg_ > 7)) out_ += caps_.bold;
  if (fg_ < 0 || foreground(cell.fg) != foreground(fg_)) out_ += caps_.setaf(foreground(cell.fg));
  if (cell.bg != bg_) out_ += caps_.setab(dos_to_curses[cell.bg & 7]);
  fg_ = cell.fg;
  bg_ = cell.bg;
}

void FrameWriter::move_to(int row, int col) {
  if (row == row_ && col == col_) return;
  if (row == row_ && col == 0) {  // the column need not be known
    out_ += '\r';
  } else {
    out_ += caps_.cup(row, col);
  }
  row_ = row;
  col_ = col;
}

// Leaving the region's bottom row, where the next line feed scrolls: save the cursor, to come back
// with rc instead of an address.
void FrameWriter::keep_cursor() {
  if (saved_ || row_ != bottom_) return;
  out_ += caps_.sc;  // the colours too
  saved_ = true;
  saved_fg_ = fg_;
  saved_bg_ = bg_;
}

const std::string& FrameWriter::frame(const Screen& screen, bool with_cursor) {
  out_.clear();
  saved_ = false;
  const std::array<Row, Screen::rows>& now = screen.cells();
  if (!known_) {
    out_ += caps_.sgr0;
    out_ += caps_.clear;
    fg_ = bg_ = -1;
    row_ = col_ = 0;
    for (Row& row : sent_) row.fill(Cell{' ', 0xFF, 0xFF});  // matches nothing
    known_ = true;
  }
  int shift = best_shift(now);
  if (shift != 0) scroll_rows(now, shift);
  for (int row = top_; row <= bottom_; ++row) update_row(row, now[row]);
  for (int row = 0; row < Screen::rows; ++row) {
    if (row < top_ || row > bottom_) update_row(row, now[row]);
  }
  if (saved_) {
    out_ += caps_.rc;
    row_ = bottom_;
    col_ = -1;
    fg_ = saved_fg_;
    bg_ = saved_bg_;
  }
  if (with_cursor) move_to(screen.wherey() - 1, screen.wherex() - 1);
  return out_;
}

std::string FrameWriter::notice(const std::vector<std::string>& text, int rows, int cols) {
  forget();
  std::string out = caps_.sgr0 + caps_.clear;
  for (int row = 0; row < rows && row < static_cast<int>(text.size()); ++row)
    out += caps_.cup(row, 0) + text[row].substr(0, static_cast<size_t>(std::max(cols, 0)));
  return out;
}

std::string FrameWriter::finish(int window_rows) {
  std::string out = caps_.sgr0;
  if (region_used_) out += caps_.csr(0, window_rows - 1);
  region_used_ = false;
  forget();
  return out;
}
