#include "text/linetable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/run.h"
#include "text/blockcheck.h"

LineTable::LineTable() = default;
LineTable::~LineTable() = default;
LineTable::LineTable(LineTable&&) noexcept = default;
LineTable& LineTable::operator=(LineTable&&) noexcept = default;

std::string_view LineTable::line(int n) const {
  if (shown_as_kept_) return raw(n);
  if (!reading_.linux_text()) return raw(n).substr(0, line_bytes);
  convert(n);
  return converted_;
}

Converted LineTable::convert(int n) const {
  std::string_view bytes = raw(n);
  const Encoding encoding = reading_.lines_in();
  if (n == 1 && encoding == Encoding::utf8 && bytes.starts_with(utf8_byte_order_mark))
    bytes.remove_prefix(3);
  converted_.clear();
  return convert_line(bytes, encoding, true, line_bytes, converted_);
}

uint64_t LineTable::start(int n) const {
  if (!counted_ || n <= static_cast<int>(starts_.size())) return front_start(n);
  if (static_cast<size_t>(counted_lines_ - n) < back_starts_.size())
    return back_starts_[static_cast<size_t>(counted_lines_ - n)];
  return found_start(n);
}

uint64_t LineTable::front_start(int n) const {
  const uint64_t high = wide_ ? uint64_t{high_starts_[n - 1]} << 32 : 0;
  return high | starts_[n - 1];
}

void LineTable::add_found(uint64_t at) const {
  if (!wide_ && at >> 32 == 0) [[likely]] {
    starts_.push_back(static_cast<uint32_t>(at));
    return;
  }
  if (!wide_) {
    high_starts_.assign(starts_.size(), 0);
    wide_ = true;
  }
  starts_.push_back(static_cast<uint32_t>(at));
  high_starts_.push_back(static_cast<uint32_t>(at >> 32));
}

uint64_t LineTable::found_start(int n) const try {
  const int ahead = n - static_cast<int>(starts_.size());
  const int behind = counted_lines_ + 1 - static_cast<int>(back_starts_.size()) - n;
  if (behind < ahead) {
    while (back_starts_.size() <= static_cast<size_t>(counted_lines_ - n))
      back_starts_.push_back(start_before(back_starts_.empty() ? text_end_ : back_starts_.back()));
    return back_starts_.back();
  }
  find_forward(n);
  return front_start(n);
} catch (const std::bad_alloc&) {
  out_of_memory(Place::store_input, name_);
}

// By the lines' own ends, a few hundred starts at a time; the lines longer than line_bytes are
// counted as they are found.
void LineTable::find_forward(int n) const {
  constexpr size_t most_at_once = 256;
  while (static_cast<int>(starts_.size()) < n && scan_.at < text_end_) {
    std::string_view bytes = bytes_from(scan_.at);
    if (std::exchange(scan_.skip_lf, false) && bytes.front() == '\n') {
      bytes.remove_prefix(1);
      scan_.line_start = ++scan_.at;
    }
    uint64_t starts[most_at_once];
    const size_t wanted = static_cast<size_t>(n) - starts_.size();
    const size_t room = std::clamp<size_t>(wanted, 64, most_at_once);
    const LineStarts got = find_line_starts(line_ends_, bytes, scan_.at, scan_.line_start,
                                            scan_.after_cr, {starts, room, line_bytes});
    const int before = lines_found();
    scan_.long_lines.add(static_cast<int>(got.long_lines),
                         before + static_cast<int>(got.first_long) + 1);
    for (size_t i = 0; i < got.found; ++i) add_found(starts[i]);
    scan_.line_start = got.line_start;
    scan_.at += got.scanned;
    scan_.skip_lf = !got.full && got.ends_in_cr;
    scan_.after_cr = got.full && bytes[got.scanned - 1] == '\r';
  }
  // The last line may end with the text.
  if (scan_.at >= text_end_ && lines_found() < counted_lines_) {
    add_found(scan_.line_start);
    scan_.long_lines.add(text_end_ - scan_.line_start > line_bytes, lines_found());
  }
}

uint64_t LineTable::start_before(uint64_t before) const {
  uint64_t end = before;  // the line ends looked for lie before this
  char next = 0;          // the byte at end, once end is where a block begins
  while (end > 0) {
    const uint64_t block = (end - 1) / block_size;
    if (!holds_block(block)) read_blocks(block, block);
    const char* bytes = buffer_.get() + (block * block_size - buffer_start_);
    const auto from = block * block_size;
    const size_t found =
        last_line_end_byte(line_ends_, std::string_view(bytes, static_cast<size_t>(end - from)));
    if (found == std::string_view::npos) {
      next = bytes[0];
      end = from;
      continue;
    }
    const uint64_t at = from + found;
    const uint64_t past = at + 1;
    if (past < before) {
      const char after = past < from + block_size ? bytes[found + 1] : next;
      const uint64_t line_start = past + (bytes[found] == '\r' && after == '\n');
      if (line_start < before) return line_start;
    }
    end = at;
    next = bytes[found];
  }
  return 0;
}

void LineTable::join_lines(const std::vector<uint64_t>& joined, size_t cap) {
  auto joins_next = [&](int n) {
    const auto bit = static_cast<size_t>(n - 1);
    return bit / 64 < joined.size() && (joined[bit / 64] >> bit % 64 & 1) != 0;
  };
  std::vector<uint64_t> starts;
  std::string kept;
  for (int n = 1; n <= lines(); ++n) {
    const bool joined_on = n > 1 && joins_next(n - 1);
    if (!joined_on) starts.push_back(kept.size());
    // A kept line holds its first cap bytes, the LFs that join its parts among them.
    const size_t room = cap - std::min<size_t>(kept.size() - starts.back(), cap);
    if (joined_on && room > 0) kept += '\n';
    kept.append(raw(n).substr(0, room > 0 ? room - joined_on : 0));
  }
  // A last line that an LF ended holds that LF, as the DOS rules read it.
  if (!starts.empty() && joins_next(lines()) && kept.size() - starts.back() < cap) kept += '\n';
  clear_starts();
  for (uint64_t at : starts) add_start(at);
  kept_ = std::move(kept);
  joined_ = true;
}

void LineTable::clear_starts() {
  starts_.clear();
  high_starts_.clear();
  wide_ = false;
}

// A kept line runs to the next one's start. A file's line runs to its line end, the end of the
// text or its max_raw_line'th byte, whichever comes first: the blocks it is read from are those
// that were loaded, so it is the line that was loaded.
std::string_view LineTable::raw(int n) const {
  const uint64_t from = start(n);
  if (!file_) {
    const uint64_t to = n < lines() ? start(n + 1) : kept_.size();
    return std::string_view(kept_).substr(from, to - from);
  }
  const uint64_t to = std::min(from + line_window, text_end_);
  if (to <= from) return {};
  if (from < buffer_start_ || to > buffer_start_ + buffer_size_)
    read_blocks(from / block_size, (to - 1) / block_size);
  const char* bytes = buffer_.get() + (from - buffer_start_);
  const auto size = static_cast<size_t>(to - from);
  const char* end =
      line_ends_ == LineEnds::cr
          ? static_cast<const char*>(std::memchr(bytes, '\r', size))
          : std::find_if(bytes, bytes + size, [](char ch) { return ch == '\r' || ch == '\n'; });
  const size_t length = end ? static_cast<size_t>(end - bytes) : size;
  return {bytes, std::min(length, max_raw_line)};
}

std::string_view LineTable::bytes_from(uint64_t at) const {
  if (!holds_block(at / block_size)) read_blocks(at / block_size, at / block_size);
  const auto offset = static_cast<size_t>(at - buffer_start_);
  return {buffer_.get() + offset, buffer_size_ - offset};
}

bool LineTable::holds_block(uint64_t block) const {
  const uint64_t at = block * block_size;
  return at >= buffer_start_ && at < buffer_start_ + buffer_size_;
}

void LineTable::read_blocks(uint64_t first, uint64_t last) const {
  // One block asked for comes with a block held next to it, so that reading on or back through
  // the file reads each block once; a block already held is kept, as it was checked when read.
  if (first == last && first > 0 && holds_block(first - 1)) {
    --first;
  } else if (first == last && holds_block(first + 1)) {
    ++last;
  }
  const uint64_t start = first * block_size;
  const auto want =
      static_cast<size_t>(std::min<uint64_t>((last - first + 1) * block_size, text_end_ - start));
  bool kept[2] = {false, false};
  for (uint64_t block = first; block <= last; ++block) {
    if (!holds_block(block)) continue;
    const size_t to = static_cast<size_t>((block - first) * block_size);
    const size_t from = static_cast<size_t>(block * block_size - buffer_start_);
    std::memmove(buffer_.get() + to, buffer_.get() + from, std::min(block_size, want - to));
    kept[block - first] = true;
  }
  buffer_start_ = start;
  buffer_size_ = 0;
  for (uint64_t block = first; block <= last; ++block) {
    if (kept[block - first]) continue;
    const auto offset = static_cast<size_t>((block - first) * block_size);
    const size_t size = std::min(block_size, want - offset);
    for (size_t got = 0; got < size;) {
      const size_t more =
          file_->read_at(start + offset + got, buffer_.get() + offset + got, size - got);
      if (more == 0) changed();
      got += more;
    }
    if (block >= checks_.size() || block_check({buffer_.get() + offset, size}) != checks_[block])
      changed();
  }
  buffer_size_ = want;
}

void LineTable::changed() const {
  fail_run(name_ + " was changed by another program while it was open; stopped, nothing written.");
}

void LineTable::add(std::string_view line) {
  add_start(kept_.size());
  kept_.append(line.substr(0, max_raw_line));
}

void LineTable::finish(const TextReading& reading, LineEnds ends, uint64_t text_end) {
  reading_ = reading;
  line_ends_ = ends;
  text_end_ = text_end;
}

void LineTable::finish_counted(const TextReading& reading, LineEnds ends, uint64_t text_end,
                               int lines) {
  finish(reading, ends, text_end);
  counted_ = true;
  counted_lines_ = lines;
  // Room for every start at once, so that finding them takes no more memory later.
  starts_.reserve(static_cast<size_t>(lines));
}

void LineTable::read_back_from(std::unique_ptr<InputFile> file, std::unique_ptr<char[]> buffer,
                               size_t held) {
  file_ = std::move(file);
  buffer_ = std::move(buffer);
  buffer_start_ = 0;
  buffer_size_ = held;
}

namespace {

// How many characters of a line go on the stored line it starts: all when they fit, else those
// before its last blank that leaves at most wrap_width before it, else wrap_width.
size_t wrap_point(std::string_view line) {
  if (line.size() <= wrap_width) return line.size();
  const size_t blank = line.rfind(' ', wrap_width);
  if (blank != line.npos && line.find_first_not_of(' ') < blank) return blank;
  return wrap_width;
}

}  // namespace

bool LineTable::wrap_lines() {
  std::string shown, whole;
  std::vector<uint64_t> starts;
  const Encoding encoding = reading_.lines_in();
  for (int n = 1; n <= lines(); ++n) {
    std::string_view bytes = raw(n);
    if (n == 1 && encoding == Encoding::utf8 && bytes.starts_with(utf8_byte_order_mark))
      bytes.remove_prefix(3);
    whole.clear();
    const Converted lost = convert_line(bytes, encoding, reading_.linux_text(), SIZE_MAX, whole);
    reading_.replaced.add(lost.replaced, n);
    reading_.invalid.add(lost.invalid, n);
    reading_.dropped.add(lost.dropped, n);
    std::string_view rest = whole;
    do {
      if (starts.size() == static_cast<size_t>(max_lines)) return false;
      const size_t piece = wrap_point(rest);
      starts.push_back(shown.size());
      shown.append(rest.substr(0, piece));
      rest.remove_prefix(
          std::min(rest.size(), piece + (piece < rest.size() && rest[piece] == ' ')));
    } while (!rest.empty());
  }
  clear_starts();
  for (uint64_t at : starts) add_start(at);
  kept_ = std::move(shown);
  reading_.cut = {};
  shown_as_kept_ = true;
  return true;
}

void LineTable::count_losses() {
  if (std::exchange(losses_counted_, true) || shown_as_kept_) return;
  if (counted_ && !reading_.linux_text()) {  // counted as they are found
    find_forward(counted_lines_);
    reading_.cut = scan_.long_lines;
    return;
  }
  if (!reading_.linux_text()) {
    // Counted as they were split, unless they were joined since.
    if (!joined_) return;
    reading_.cut = {};
    for (int n = 1; n <= lines(); ++n) reading_.cut.add(raw(n).size() > line_bytes, n);
    return;
  }
  reading_.cut = {};
  for (int n = 1; n <= lines(); ++n) {
    const Converted lost = convert(n);
    reading_.replaced.add(lost.replaced, n);
    reading_.invalid.add(lost.invalid, n);
    reading_.dropped.add(lost.dropped, n);
    reading_.cut.add(lost.cut, n);
  }
}

void LineTable::release() {
  std::vector<uint32_t>().swap(starts_);
  std::vector<uint32_t>().swap(high_starts_);
  wide_ = false;
  std::string().swap(kept_);
  if (file_) file_->close();
  file_.reset();
  std::vector<uint64_t>().swap(checks_);
  counted_ = false;
  counted_lines_ = 0;
  scan_ = {};
  std::vector<uint64_t>().swap(back_starts_);
  losses_counted_ = false;
  buffer_.reset();
  buffer_start_ = buffer_size_ = 0;
  text_end_ = 0;
  line_ends_ = LineEnds::cr;
  joined_ = false;
  shown_as_kept_ = false;
  reading_ = {};
}
