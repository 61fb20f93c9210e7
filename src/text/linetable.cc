#include "text/linetable.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
  const uint64_t high = wide_ ? uint64_t{high_starts_[n - 1]} << 32 : 0;
  return high | starts_[n - 1];
}

void LineTable::add_start(uint64_t at) {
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

void LineTable::add_starts(const uint64_t* at, size_t count) {
  // They ascend, so the last is the largest.
  if (count == 0 || wide_ || at[count - 1] >> 32 != 0) {
    for (size_t i = 0; i < count; ++i) add_start(at[i]);
    return;
  }
  const size_t held = starts_.size();
  starts_.resize(held + count);
  std::transform(at, at + count, starts_.begin() + static_cast<ptrdiff_t>(held),
                 [](uint64_t start) { return static_cast<uint32_t>(start); });
}

void LineTable::join_lines(const std::vector<uint64_t>& joined, bool bytes_kept, size_t cap) {
  auto joins_next = [&](int n) {
    const auto bit = static_cast<size_t>(n - 1);
    return bit / 64 < joined.size() && (joined[bit / 64] >> bit % 64 & 1) != 0;
  };
  std::vector<uint64_t> starts;
  std::string kept;
  for (int n = 1; n <= lines(); ++n) {
    const bool joined_on = n > 1 && joins_next(n - 1);
    if (!joined_on) starts.push_back(bytes_kept ? kept.size() : start(n));
    if (!bytes_kept) continue;
    // A kept line holds its first cap bytes, the LFs that join its parts among them.
    const size_t room = cap - std::min<size_t>(kept.size() - starts.back(), cap);
    if (joined_on && room > 0) kept += '\n';
    kept.append(raw(n).substr(0, room > 0 ? room - joined_on : 0));
  }
  // A last line that an LF ended holds that LF, as the DOS rules read it.
  if (bytes_kept && !starts.empty() && joins_next(lines()) && kept.size() - starts.back() < cap)
    kept += '\n';
  clear_starts();
  for (uint64_t at : starts) add_start(at);
  if (bytes_kept) kept_ = std::move(kept);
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

void LineTable::read_blocks(uint64_t first, uint64_t last) const {
  // Reading on through the file, a block already held is kept: it was checked when it was read.
  size_t kept = 0;
  if (buffer_size_ > 0 && first * block_size == buffer_start_) {
    kept = std::min(block_size, buffer_size_);
  } else if (buffer_size_ > block_size && first * block_size == buffer_start_ + block_size) {
    kept = buffer_size_ - block_size;
    std::memmove(buffer_.get(), buffer_.get() + block_size, kept);
  }
  buffer_start_ = first * block_size;
  buffer_size_ = 0;
  const auto want = static_cast<size_t>(
      std::min<uint64_t>((last - first + 1) * block_size, text_end_ - buffer_start_));
  for (size_t got = kept; got < want;) {
    const size_t more = file_->read_at(buffer_start_ + got, buffer_.get() + got, want - got);
    if (more == 0) changed();
    got += more;
  }
  for (uint64_t block = first + kept / block_size; block <= last; ++block) {
    auto found = std::lower_bound(checks_.begin(), checks_.end(), block,
                                  [](const BlockCheck& c, uint64_t b) { return c.block < b; });
    const size_t offset = static_cast<size_t>((block - first) * block_size);
    const size_t size = std::min(block_size, want - offset);
    if (found == checks_.end() || found->block != block ||
        block_check({buffer_.get() + offset, size}) != found->check)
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

void LineTable::read_back_from(std::unique_ptr<InputFile> file, std::unique_ptr<char[]> buffer) {
  file_ = std::move(file);
  buffer_ = std::move(buffer);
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
  if (shown_as_kept_) return;
  if (!reading_.linux_text()) {
    if (!joined_) return;
    reading_.cut = {};  // counted for the lines before they were joined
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
  std::vector<BlockCheck>().swap(checks_);
  buffer_.reset();
  buffer_start_ = buffer_size_ = 0;
  text_end_ = 0;
  line_ends_ = LineEnds::cr;
  joined_ = false;
  shown_as_kept_ = false;
  reading_ = {};
}
