#include "console/framewriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

constexpr int dos_to_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int bold_attribute = 1, reverse_attribute = 2;

// A blank drawn by an erase: what the terminal paints there in the colours set.
bool blank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0;
}

// Where the row's trailing blanks in one pair of colours begin: an erase can draw them.
int trailing_blanks(std::span<const Cell> row) {
  const int cols = static_cast<int>(row.size());
  const Cell& last = row[cols - 1];
  if (!blank(last)) return cols;
  int from = cols - 1;
  while (from > 0 && blank(row[from - 1]) && row[from - 1].fg == last.fg &&
         row[from - 1].bg == last.bg)
    --from;
  return from;
}

bool same_look(const Cell& a, const Cell& b) {
  return a.fg == b.fg && a.bg == b.bg && (a.ch == b.ch || (blank(a) && blank(b)));
}

// What a row looks like, as one number: rows that look the same have the same number, so that
// finding how far rows moved costs a number a pair of rows, not a row's cells.
uint64_t look_of(std::span<const Cell> row) {
  uint64_t hash = 14695981039346656037u;
  for (const Cell& cell : row) {
    const unsigned ch = blank(cell) ? ' ' : cell.ch;
    hash = (hash ^ (ch | unsigned{cell.fg} << 8 | unsigned{cell.bg} << 12)) * 1099511628211u;
  }
  return hash;
}

}  // namespace

FrameWriter::FrameWriter(TermCaps caps, ScrollRegion region)
    : caps_(std::move(caps)),
      region_(region),
      scrolls_(caps_.csr && !caps_.ind.empty() && !caps_.ri.empty()),
      colours_(caps_.setaf && caps_.setab) {}

void FrameWriter::set_glyphs(const std::array<char32_t, 256>& glyphs) {
  for (size_t byte = 0; byte < glyphs.size(); ++byte) {
    Glyph& glyph = glyphs_[byte];
    glyph.size = static_cast<uint8_t>(utf8_encode(glyphs[byte], glyph.bytes));
  }
  forget();
}

void FrameWriter::forget() {
  known_ = false;
  region_set_ = false;
  row_ = col_ = fg_ = bg_ = -1;
}

// What the terminal shows on row (0-based).
FrameWriter::Row FrameWriter::sent_row(int row) const {
  return Row(sent_).subspan(static_cast<size_t>(row) * static_cast<size_t>(size_.cols),
                            static_cast<size_t>(size_.cols));
}

// The cells of now that differ from was.
FrameWriter::Span FrameWriter::differing(Row now, Row was) const {
  const int cols = static_cast<int>(now.size());
  int first = 0;
  while (first < cols && same_look(now[first], was[first])) ++first;
  int last = cols - 1;
  while (last > first && same_look(now[last], was[last])) --last;
  return {first, first < cols ? last : -1};
}

// Where an erase can take over the writing of row: at its trailing blanks where the erase
// paints them in their colours, else nowhere.
int FrameWriter::fill_from(Row row) const {
  return caps_.bce && !caps_.el.empty() ? trailing_blanks(row) : static_cast<int>(row.size());
}

// Roughly the bytes that write now over was in place (see update_row): an address, the span.
int FrameWriter::row_cost(Row now, Row was) const {
  const Span span = differing(now, was);
  if (span.first > span.last) return 0;
  constexpr int address = 8;
  return address + std::min(span.last + 1, fill_from(now) + 3) - span.first;
}

// Roughly the bytes of the region's rows after a shift by shift rows: rows scrolled in cost a
// line feed and their text, rows left in place what it takes to write them over.
int FrameWriter::shift_cost(const Screen& now, int shift) const {
  int cost = 0;
  for (int row = top_; row <= bottom_; ++row) {
    int from = row + shift;
    const Row incoming = now.row(row + 1);
    cost += from >= top_ && from <= bottom_ ? row_cost(incoming, sent_row(from))
                                            : 2 + fill_from(incoming);
  }
  return cost;
}

// How far the region's rows moved (positive: up, as Down and PgDn move them), if that is
// cheaper to send than writing the rows over; 0 otherwise, and always where the terminal cannot
// scroll. The candidate is the shift that leaves the most rows in place, the largest on a tie.
int FrameWriter::best_shift(const Screen& now) const {
  const int count = bottom_ - top_ + 1;
  if (!scrolls_ || count <= 0) return 0;
  std::vector<uint64_t> shown, wanted;
  for (int row = top_; row <= bottom_; ++row) {
    shown.push_back(look_of(sent_row(row)));
    wanted.push_back(look_of(now.row(row + 1)));
  }
  int best = 0, best_kept = -1;
  for (int shift = -count; shift <= count; ++shift) {
    if (shift == 0) continue;
    int kept = 0;
    for (int row = 0; row < count; ++row) {
      int from = row + shift;
      kept += from >= 0 && from < count && wanted[row] == shown[from];
    }
    if (kept > best_kept || (kept == best_kept && std::abs(shift) >= std::abs(best))) {
      best = shift;
      best_kept = kept;
    }
  }
  return shift_cost(now, best) < shift_cost(now, 0) ? best : 0;
}

// Scrolls the region's rows by shift and draws the rows that come in; with bce each comes on a
// row the terminal has already painted in the colours of its trailing blanks.
void FrameWriter::scroll_rows(const Screen& now, int shift) {
  if (!region_set_) {
    *out_ += caps_.csr(top_, bottom_);
    region_set_ = true;
    row_ = col_ = -1;  // setting the region homes the cursor on many terminals
  }
  const int count = std::abs(shift);
  for (int n = 0; n < count; ++n) {
    const int row = shift > 0 ? bottom_ - count + 1 + n : top_ + count - 1 - n;
    const Row incoming = now.row(row + 1);
    if (caps_.bce) colours(incoming.back());
    move_to(shift > 0 ? bottom_ : top_, 0);
    *out_ += shift > 0 ? caps_.ind : caps_.ri;
    col_ = 0;
    write_cells(incoming, 0, fill_from(incoming));
  }
  // What the terminal holds now, moved as it moved them.
  auto row_start = [this](int row) { return sent_.begin() + row * size_.cols; };
  if (count <= bottom_ - top_) {
    if (shift > 0)
      std::copy(row_start(top_ + count), row_start(bottom_ + 1), row_start(top_));
    else
      std::copy_backward(row_start(top_), row_start(bottom_ + 1 - count), row_start(bottom_ + 1));
  }
  for (int n = 0; n < count; ++n) {
    const int row = shift > 0 ? bottom_ - n : top_ + n;
    const Row incoming = now.row(row + 1);
    std::copy(incoming.begin(), incoming.end(), row_start(row));
  }
}

// Writes the span of row that differs from what was sent (afresh: the whole row, as nothing was);
// trailing blanks in the span are erased at once where that paints them and is shorter than
// writing them.
void FrameWriter::update_row(int row, Row now, bool afresh) {
  const Row was = sent_row(row);
  const auto [first, last] = afresh ? Span{0, size_.cols - 1} : differing(now, was);
  if (first > last) return;
  const int fill = fill_from(now);
  keep_cursor();
  move_to(row, first);
  if (last + 1 - std::max(first, fill) > static_cast<int>(caps_.el.size())) {
    write_cells(now, first, std::max(first, fill));
    colours(now.back());
    *out_ += caps_.el;
  } else {
    write_cells(now, first, last + 1);
  }
  std::copy(now.begin(), now.end(), sent_.begin() + row * size_.cols);
}

// Each run of cells in one pair of colours goes out after its colours.
void FrameWriter::write_cells(Row now, int from, int to) {
  to = std::min(to, writable_cols_);
  for (int col = from; col < to;) {
    colours(now[col]);
    int end = col + 1;
    while (end < to && now[end].fg == now[col].fg && now[end].bg == now[col].bg) ++end;
    write_glyphs(now, col, end);
    col = end;
  }
  // After the last column the terminal waits to wrap: a carriage return or an address is sure.
  col_ = to < size_.cols ? to : -1;
}

// The cells' glyphs, written straight into the buffer: room for the longest first, then cut to
// fit.
void FrameWriter::write_glyphs(Row now, int from, int to) {
  std::string& out = *out_;
  const size_t at = out.size();
  out.resize(at + sizeof(Glyph::bytes) * static_cast<size_t>(to - from));
  char* end = out.data() + at;
  for (int col = from; col < to; ++col) {
    const Glyph& glyph = glyphs_[now[col].ch];
    std::memcpy(end, glyph.bytes, sizeof glyph.bytes);
    end += glyph.size;
  }
  out.resize(static_cast<size_t>(end - out.data()));
}

// The ANSI colour a foreground is drawn in: bright ones as 8-15, or as bold (see attributes).
int FrameWriter::foreground(int fg) const {
  return dos_to_ansi[fg & 7] + (caps_.sixteen_colours && fg > 7 ? 8 : 0);
}

// What stands in for colours the terminal lacks: bold for a bright foreground where there are
// 8 colours or none, reverse video for a background other than black where there are none.
int FrameWriter::attributes(int fg, int bg) const {
  if (fg < 0) return 0;
  return (fg > 7 && !caps_.sixteen_colours ? bold_attribute : 0) |
         (!colours_ && bg != 0 ? reverse_attribute : 0);
}

void FrameWriter::colours(const Cell& cell) {
  if (cell.fg == fg_ && cell.bg == bg_) return;
  const int want = attributes(cell.fg, cell.bg);
  int have = attributes(fg_, bg_);
  if (fg_ < 0 || (have & ~want) != 0) {  // only a reset takes an attribute away
    *out_ += caps_.sgr0;
    fg_ = bg_ = -1;
    have = 0;
  }
  if ((want & bold_attribute) > (have & bold_attribute)) *out_ += caps_.bold;
  if ((want & reverse_attribute) > (have & reverse_attribute)) *out_ += caps_.rev;
  if (colours_) {
    if (fg_ < 0 || foreground(cell.fg) != foreground(fg_))
      *out_ += caps_.setaf(foreground(cell.fg));
    if (cell.bg != bg_) *out_ += caps_.setab(dos_to_ansi[cell.bg & 7]);
  }
  fg_ = cell.fg;
  bg_ = cell.bg;
}

void FrameWriter::move_to(int row, int col) {
  if (row == row_ && col == col_) return;
  if (row == row_ && col == 0) {  // the column need not be known
    *out_ += '\r';
  } else {
    *out_ += caps_.cup(row, col);
  }
  row_ = row;
  col_ = col;
}

// Leaving the region's bottom row, where the next line feed scrolls: save the cursor, to come
// back with rc instead of an address.
void FrameWriter::keep_cursor() {
  if (saved_ || row_ != bottom_ || caps_.sc.empty() || caps_.rc.empty()) return;
  *out_ += caps_.sc;  // the colours too
  saved_ = true;
  saved_fg_ = fg_;
  saved_bg_ = bg_;
}

// The terminal is cleared: nothing of what it shows is known, not the colours nor the cursor.
// The frame is laid out for the screen's size.
void FrameWriter::start_afresh(const Screen& screen) {
  size_ = screen.size();
  sent_.assign(static_cast<size_t>(size_.rows) * static_cast<size_t>(size_.cols), Cell{});
  top_ = region_.first - 1;
  bottom_ = std::max(size_.rows - region_.below - 1, top_ - 1);
  writable_cols_ = size_.cols - (caps_.last_column_wraps && caps_.wrap_off.empty());
  *out_ += caps_.sgr0;
  *out_ += caps_.clear;
  fg_ = bg_ = -1;
  row_ = col_ = caps_.clear.empty() ? -1 : 0;
  known_ = true;
}

// On a cleared terminal every row comes in, and the cheapest way to send the region's rows (as
// best_shift would find against rows that match nothing) is to scroll them all in, where the
// terminal can scroll; no row is compared with what was sent.
void FrameWriter::frame(const Screen& screen, bool with_cursor, std::string& out) {
  if (screen.size() != size_) forget();
  out_ = &out;
  const size_t begin = out.size();
  out += caps_.wrap_off;
  saved_ = false;
  const bool afresh = !known_;
  if (afresh) start_afresh(screen);
  const int shift = afresh ? (scrolls_ ? bottom_ - top_ + 1 : 0) : best_shift(screen);
  if (shift != 0) scroll_rows(screen, shift);
  if (!afresh || shift == 0) {
    for (int row = top_; row <= bottom_; ++row) update_row(row, screen.row(row + 1), afresh);
  }
  for (int row = 0; row < size_.rows; ++row) {
    if (row < top_ || row > bottom_) update_row(row, screen.row(row + 1), afresh);
  }
  if (saved_) {
    out += caps_.rc;
    row_ = bottom_;
    col_ = -1;
    fg_ = saved_fg_;
    bg_ = saved_bg_;
  }
  if (with_cursor) move_to(screen.wherey() - 1, screen.wherex() - 1);
  // Nothing drawn is nothing sent, not even the switch of the margins.
  if (out.size() == begin + caps_.wrap_off.size()) {
    out.resize(begin);
  } else {
    out += caps_.wrap_on;
  }
  out_ = nullptr;
}

std::vector<std::string> FrameWriter::size_notice(int cols, int rows) {
  return {"qorvamel needs " + std::to_string(Screen::min_cols) + "x" +
              std::to_string(Screen::min_rows) + " or more.",
          "This one is " + std::to_string(cols) + "x" + std::to_string(rows) + ".",
          "Enlarge it to go on.", "Esc leaves."};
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
  if (caps_.csr) out += caps_.csr(0, window_rows - 1);
  forget();
  return out;
}
