#include "text/linetable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/run.h"
#include "text/bytescan.h"

namespace {

// A file is read in blocks of this size, and its lines are read back a block or two at a time:
// small enough that the buffer costs few fresh pages, large enough that a read costs little.
constexpr size_t block_size = 16 * 1024;
// How long a read from a stream waits before loading asks whether to go on.
constexpr int stream_wait_ms = 50;
// The bytes from a line's start that decide what is stored of it: its first bytes and the byte
// that ends it.
constexpr uint64_t line_window = max_raw_line + 1;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Calls found(i) for each i, in order, where bytes[i] is target, until it returns false.
template <typename Found>
void each_of(char target, std::string_view bytes, Found found) {
  size_t at = 0;
  // 64 bytes at a time: one mask of where target is, its bits taken one by one.
  for (; at + 64 <= bytes.size(); at += 64) {
    for (uint64_t mask = mask_of(target, bytes.data() + at); mask != 0; mask &= mask - 1) {
      if (!found(at + static_cast<size_t>(std::countr_zero(mask)))) return;
    }
  }
  while (at < bytes.size()) {
    const void* hit = std::memchr(bytes.data() + at, target, bytes.size() - at);
    if (!hit) return;
    const auto i = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    if (!found(i)) return;
    at = i + 1;
  }
}

}  // namespace

LineTable::LineTable() = default;
LineTable::~LineTable() = default;
LineTable::LineTable(LineTable&&) noexcept = default;
LineTable& LineTable::operator=(LineTable&&) noexcept = default;

std::string_view LineTable::line(int n) const {
  if (!reading_.linux_text()) return raw(n).substr(0, line_bytes);
  convert(n);
  return converted_;
}

int LineTable::convert(int n) const {
  std::string_view bytes = raw(n);
  if (n == 1 && reading_.utf8 && bytes.starts_with(byte_order_mark)) bytes.remove_prefix(3);
  converted_.clear();
  return convert_line(bytes, reading_.utf8, true, line_bytes, converted_);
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
  const void* end = std::memchr(bytes, line_end_, size);
  const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - bytes) : size;
  return {bytes, std::min(length, max_raw_line)};
}

void LineTable::read_blocks(uint64_t first, uint64_t last) const {
  buffer_start_ = first * block_size;
  buffer_size_ = 0;
  const auto want = static_cast<size_t>(
      std::min<uint64_t>((last - first + 1) * block_size, text_end_ - buffer_start_));
  size_t got = 0;
  while (got < want) {
    const size_t more = file_->read_at(buffer_start_ + got, buffer_.get() + got, want - got);
    if (more == 0) changed();
    got += more;
  }
  for (uint64_t block = first; block <= last; ++block) {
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
  complain_after_run("qorvamel: " + name_ +
                     " was changed by another program while it was open; stopped, nothing "
                     "written.\n");
  end_run(1);
}

void LineTable::add(std::string_view line) {
  add_start(kept_.size());
  kept_.append(line.substr(0, max_raw_line));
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
  line_end_ = '\r';
  reading_ = {};
}

LineSplitter::LineSplitter(LineTable& table, TextRules rules, bool keep)
    : table_(table), rules_(rules), keep_(keep), cr_rules_(rules.dos_only) {}

void LineSplitter::take(std::string_view bytes) {
  const size_t room = max_raw_line - std::min(table_.kept_.size() - kept_start_, max_raw_line);
  // Past the limit by the LF rules, only the first line would still matter, and it is kept.
  if (room > 0 && !overflow_) table_.kept_.append(bytes.substr(0, room));
}

bool LineSplitter::end_line(uint64_t next_start) {
  if (table_.lines() == max_lines) {
    overflow();
  } else {
    table_.add_start(keep_ ? kept_start_ : line_start_);
  }
  line_start_ = next_start;
  kept_start_ = table_.kept_.size();
  return !ended_;
}

// By the DOS rules the text is too long; by the LF rules only unless a CR turns up later.
void LineSplitter::overflow() {
  overflow_ = true;
  ended_ = cr_rules_;
  if (keep_) table_.kept_.resize(kept_start_);
}

// A file's lines: only where each begins is kept, found 64 bytes at a time and handed to the
// table a few hundred at a time. Past the limit by the CR rules the text is too long; by the LF
// rules only its last line end still matters, unless a CR turns up later.
void LineSplitter::split_file(char line_end, std::string_view bytes, uint64_t at) {
  uint64_t line_start = line_start_;
  for (;;) {
    uint64_t found[256];
    const size_t room = std::min(std::size(found), static_cast<size_t>(max_lines - table_.lines()));
    const LineStarts got = find_line_starts(line_end, bytes, at, line_start, found, room);
    table_.add_starts(found, got.found);
    line_start = got.line_start;
    skip_lf_ = skip_lf_ || got.ends_in_cr;
    if (!got.full) break;
    bytes.remove_prefix(got.scanned);
    at += got.scanned;
    if (table_.lines() < max_lines) continue;
    overflow();
    if (!ended_) line_start = at + bytes.rfind('\n') + 1;
    break;
  }
  if (line_end == '\n' && line_start != line_start_) saw_lf_ = true;
  line_start_ = line_start;
}

void LineSplitter::split_lf(std::string_view bytes, uint64_t at) {
  if (!keep_) return split_file('\n', bytes, at);
  size_t from = 0;
  each_of('\n', bytes, [&](size_t lf) {
    saw_lf_ = true;
    take(bytes.substr(from, lf - from));
    end_line(at + lf + 1);
    from = lf + 1;
    return true;
  });
  take(bytes.substr(from));
}

void LineSplitter::split_cr(std::string_view bytes, uint64_t at) {
  if (skip_lf_ && !bytes.empty()) {
    skip_lf_ = false;
    if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
      line_start_ = ++at;
    }
  }
  if (!keep_) return split_file('\r', bytes, at);
  // Where the line that a CR ends is followed by the next one: past an LF right after it.
  auto next_line = [&](size_t cr) {
    size_t next = cr + 1;
    if (next == bytes.size())
      skip_lf_ = true;
    else if (bytes[next] == '\n')
      ++next;
    return next;
  };
  size_t from = 0;
  each_of('\r', bytes, [&](size_t cr) {
    take(bytes.substr(from, cr - from));
    from = next_line(cr);
    return end_line(at + from);
  });
  if (!ended_) take(bytes.substr(from));
}

// The first CR of a text read by the LF rules so far: the DOS rules hold after all, and all
// before the CR is its first line.
void LineSplitter::switch_to_cr(uint64_t cr_at) {
  cr_rules_ = true;
  overflow_ = false;
  table_.clear_starts();
  line_start_ = 0;
  kept_start_ = 0;
  if (keep_) table_.kept_.assign(std::string_view(text_head_).substr(0, cr_at));
  std::string().swap(text_head_);
}

bool LineSplitter::feed(std::string_view block) {
  if (ended_) return false;
  // Ctrl-Z ends the text: nothing after it is looked at.
  auto ctrl_z = static_cast<const char*>(std::memchr(block.data(), 26, block.size()));
  if (ctrl_z) block = block.substr(0, static_cast<size_t>(ctrl_z - block.data()));
  const size_t first = std::min(sizeof first_ - first_size_, block.size());
  std::memcpy(first_ + first_size_, block.data(), first);
  first_size_ += first;
  if (!rules_.dos_only) utf8_.feed(block);
  if (cr_rules_) {
    split_cr(block, at_);
  } else {
    if (keep_ && text_head_.size() < max_raw_line)
      text_head_.append(block.substr(0, max_raw_line - text_head_.size()));
    auto cr = static_cast<const char*>(std::memchr(block.data(), '\r', block.size()));
    if (!cr) {
      split_lf(block, at_);
    } else {
      const auto before = static_cast<size_t>(cr - block.data());
      switch_to_cr(at_ + before);
      split_cr(block.substr(before), at_ + before);
    }
  }
  at_ += block.size();
  if (ctrl_z && !ended_) {
    if (open_line()) end_line(at_);
    ended_ = true;
  }
  return !ended_;
}

// Whether bytes are left that make a last line: not when the whole text is a byte-order mark,
// which is no text (one alone is an empty UTF-8 text).
bool LineSplitter::open_line() const {
  const bool mark_only = !rules_.dos_only && at_ == byte_order_mark.size() &&
                         std::string_view(first_, first_size_) == byte_order_mark;
  return at_ > line_start_ && !mark_only;
}

LoadResult LineSplitter::finish() {
  if (!ended_ && open_line()) end_line(at_);
  ended_ = true;
  TextReading& reading = table_.reading_;
  reading = {};
  reading.lf_line_ends = !cr_rules_ && saw_lf_;  // with neither, both rules read it alike
  reading.utf8 = !rules_.dos_only && utf8_.converts();
  table_.line_end_ = cr_rules_ ? '\r' : '\n';
  table_.text_end_ = at_;
  return overflow_ ? LoadResult::too_many_lines : LoadResult::loaded;
}

// What loading does beyond splitting: reading the file, checking its blocks, and counting what
// became '?'.
struct Loader {
  static void count_replaced(LineTable& table) {
    if (!table.reading_.utf8) return;
    for (int n = 1; n <= table.lines(); ++n) {
      const int replaced = table.convert(n);
      if (replaced && !table.reading_.replaced) table.reading_.first_replaced = n;
      table.reading_.replaced += replaced;
    }
  }

  // Reads a whole block of a regular file, or what is left of it.
  static size_t read_block(InputFile& file, char* block, size_t want) {
    size_t got = 0;
    while (got < want) {
      const size_t more = file.read(block + got, want - got);
      if (more == 0) break;
      got += more;
    }
    return got;
  }

  // Keeps the check of a block just split that holds the first bytes of some line: one begins in
  // it, or the line the block before ended in reaches it.
  static void check_block(LineTable& table, const LineSplitter& splitter, uint64_t block_start,
                          const char* block, uint64_t& last_line_start) {
    const uint64_t line_start = splitter.line_start_;
    const bool holds_lines =
        line_start >= block_start || last_line_start + line_window > block_start;
    last_line_start = line_start;
    if (!holds_lines || splitter.at_ <= block_start) return;
    const auto size = static_cast<size_t>(splitter.at_ - block_start);
    table.checks_.push_back({block_start / block_size, block_check({block, size})});
  }

  static LoadResult load_file(const std::string& name, LineTable& table, TextRules rules,
                              const LoadProgress& progress) {
    table.release();
    auto file = std::make_unique<InputFile>(name);
    const bool regular = file->regular();
    const uint64_t size = file->size();
    LineSplitter splitter(table, rules, !regular);
    // A file's table never grows: no more than the limit, and no more lines than bytes.
    if (regular) table.starts_.reserve(std::min<uint64_t>(size + 1, max_lines));
    // Two blocks, for reading lines back; the load uses the first.
    auto block = std::make_unique_for_overwrite<char[]>(2 * block_size);
    auto go_on = [&](uint64_t done) { return !progress || progress(done, size); };
    uint64_t last_line_start = 0;
    for (uint64_t done = 0;;) {
      while (!file->wait(stream_wait_ms)) {
        if (!go_on(done)) return stop(table);
      }
      const size_t got =
          regular ? read_block(*file, block.get(), std::min<uint64_t>(block_size, size - done))
                  : file->read(block.get(), block_size);
      if (got == 0) break;
      const bool more = splitter.feed(std::string_view(block.get(), got));
      if (regular) check_block(table, splitter, done, block.get(), last_line_start);
      done += got;
      if (!go_on(done)) return stop(table);
      if (!more) break;
    }
    const LoadResult result = splitter.finish();
    table.name_ = name == "-" ? "standard input" : name;
    if (regular) {
      table.file_ = std::move(file);
      table.buffer_ = std::move(block);
    } else {
      file->close();
    }
    if (result == LoadResult::loaded) count_replaced(table);
    return result;
  }

  static LoadResult stop(LineTable& table) {
    table.release();
    return LoadResult::stopped;
  }
};

LoadResult load_text(std::string_view text, LineTable& table, TextRules rules) {
  table.release();
  LineSplitter splitter(table, rules);
  splitter.feed(text);
  const LoadResult result = splitter.finish();
  if (result == LoadResult::loaded) Loader::count_replaced(table);
  return result;
}

LoadResult load_file(const std::string& name, LineTable& table, TextRules rules,
                     const LoadProgress& progress) {
  try {
    return Loader::load_file(name, table, rules, progress);
  } catch (const std::bad_alloc&) {
    table.release();
    out_of_memory(Place::store_input, name);
  }
}

std::string reading_note(const std::string& name, const TextReading& reading) {
  if (!reading.linux_text()) return "";
  std::string why = reading.lf_line_ends ? "LF line ends, as it holds no CR" : "";
  if (reading.utf8) why += std::string(why.empty() ? "" : ", ") + "UTF-8 in code page 437";
  std::string note = "qorvamel: read " + name + " as a Linux text (" + why +
                     ", tabs every 8 columns); --dos reads it as a DOS text.\n";
  if (reading.replaced) {
    note += "qorvamel: " + name + ": " + std::to_string(reading.replaced) +
            (reading.replaced == 1 ? " character" : " characters") +
            " that code page 437 lacks became ?, the first on line " +
            std::to_string(reading.first_replaced) + ".\n";
  }
  return note;
}
