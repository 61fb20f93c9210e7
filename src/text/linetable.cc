#include "text/linetable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/run.h"

namespace {

// A file is read in blocks of this size, and its lines are read back through one such block.
constexpr size_t block_size = 64 * 1024;
// How long a read from a stream waits before loading asks whether to go on.
constexpr int stream_wait_ms = 50;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A hash of a line's bytes, eight at a time: a line read back from a file must still match it.
uint32_t line_check(std::string_view bytes) {
  uint64_t hash = bytes.size() * 0x9E3779B97F4A7C15u;
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  uint64_t rest = 0;
  std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
  hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53u;
  return static_cast<uint32_t>(hash ^ hash >> 29);
}

}  // namespace

LineTable::LineTable() = default;
LineTable::~LineTable() = default;
LineTable::LineTable(LineTable&&) noexcept = default;
LineTable& LineTable::operator=(LineTable&&) noexcept = default;

std::string_view LineTable::line(int n) const {
  if (!reading_.linux_text()) return raw(spans_[n - 1]).substr(0, line_bytes);
  convert(n);
  return converted_;
}

int LineTable::convert(int n) const {
  std::string_view bytes = raw(spans_[n - 1]);
  if (n == 1 && reading_.utf8 && bytes.starts_with(byte_order_mark)) bytes.remove_prefix(3);
  converted_.clear();
  return convert_line(bytes, reading_.utf8, true, line_bytes, converted_);
}

std::string_view LineTable::raw(const Span& span) const {
  if (!file_) return std::string_view(kept_).substr(span.start, span.length);
  if (span.length == 0) return {};
  if (span.start < buffer_start_ || span.start + span.length > buffer_start_ + buffer_size_) {
    buffer_size_ = file_->read_at(span.start, buffer_.get(), block_size);
    buffer_start_ = span.start;
    if (buffer_size_ < span.length) changed();
  }
  std::string_view bytes(buffer_.get() + (span.start - buffer_start_), span.length);
  if (line_check(bytes) != span.check) changed();
  return bytes;
}

void LineTable::changed() const {
  complain_after_run("qorvamel: " + name_ +
                     " was changed by another program while it was open; stopped, nothing "
                     "written.\n");
  end_run(1);
}

void LineTable::add(std::string_view line) {
  spans_.push_back({kept_.size(), 0, static_cast<uint16_t>(std::min(line.size(), max_raw_line))});
  kept_.append(line.substr(0, max_raw_line));
}

void LineTable::release() {
  std::vector<Span>().swap(spans_);
  std::string().swap(kept_);
  if (file_) file_->close();
  file_.reset();
  buffer_.reset();
  buffer_start_ = buffer_size_ = 0;
  reading_ = {};
}

LineSplitter::LineSplitter(LineTable& table, TextRules rules, bool keep)
    : table_(table), rules_(rules), keep_(keep), cr_rules_(rules.dos_only) {}

void LineSplitter::take(std::string_view bytes) {
  const size_t room = max_raw_line - std::min<uint64_t>(line_size_, max_raw_line);
  // Past the limit by the LF rules, only the first line would still matter, and it is kept.
  if (room > 0 && !overflow_) (keep_ ? table_.kept_ : line_head_).append(bytes.substr(0, room));
  line_size_ += bytes.size();
}

bool LineSplitter::end_line(uint64_t next_start) {
  if (table_.lines() == max_lines) {
    // By the DOS rules the text is too long; by the LF rules only unless a CR turns up later.
    overflow_ = true;
    ended_ = cr_rules_;
  } else {
    const auto length = static_cast<uint16_t>(std::min<uint64_t>(line_size_, max_raw_line));
    table_.spans_.push_back({line_start_, keep_ ? 0 : line_check(line_head_), length});
  }
  line_size_ = 0;
  line_head_.clear();
  line_start_ = keep_ ? table_.kept_.size() : next_start;
  return !ended_;
}

void LineSplitter::split_lf(std::string_view bytes, uint64_t at) {
  while (!bytes.empty()) {
    auto lf = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (!lf) return take(bytes);
    saw_lf_ = true;
    const auto length = static_cast<size_t>(lf - bytes.data());
    take(bytes.substr(0, length));
    end_line(at + length + 1);
    bytes.remove_prefix(length + 1);
    at += length + 1;
  }
}

void LineSplitter::split_cr(std::string_view bytes, uint64_t at) {
  if (skip_lf_ && !bytes.empty()) {
    skip_lf_ = false;
    if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
      if (!keep_) line_start_ = ++at;
    }
  }
  while (!bytes.empty() && !ended_) {
    auto cr = static_cast<const char*>(std::memchr(bytes.data(), '\r', bytes.size()));
    if (!cr) return take(bytes);
    const auto length = static_cast<size_t>(cr - bytes.data());
    take(bytes.substr(0, length));
    size_t next = length + 1;
    if (next == bytes.size())
      skip_lf_ = true;
    else if (bytes[next] == '\n')
      ++next;
    if (!end_line(at + next)) return;
    bytes.remove_prefix(next);
    at += next;
  }
}

// The first CR of a text read by the LF rules so far: the DOS rules hold after all, and all
// before the CR is its first line.
void LineSplitter::switch_to_cr(uint64_t cr_at) {
  cr_rules_ = true;
  overflow_ = false;
  table_.spans_.clear();
  const std::string_view head = std::string_view(text_head_).substr(0, cr_at);
  if (keep_)
    table_.kept_.assign(head);
  else
    line_head_.assign(head);
  line_start_ = 0;
  line_size_ = cr_at;
  std::string().swap(text_head_);
}

bool LineSplitter::feed(std::string_view block) {
  if (ended_) return false;
  // Ctrl-Z ends the text: nothing after it is looked at.
  auto ctrl_z = static_cast<const char*>(std::memchr(block.data(), 26, block.size()));
  if (ctrl_z) block = block.substr(0, static_cast<size_t>(ctrl_z - block.data()));
  if (!rules_.dos_only) utf8_.feed(block);
  if (cr_rules_) {
    split_cr(block, at_);
  } else {
    if (text_head_.size() < max_raw_line)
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
    if (line_size_ > 0) end_line(at_);
    ended_ = true;
  }
  return !ended_;
}

LoadResult LineSplitter::finish() {
  if (!ended_ && line_size_ > 0) end_line(at_);
  ended_ = true;
  TextReading& reading = table_.reading_;
  reading = {};
  reading.lf_line_ends = !cr_rules_ && saw_lf_;  // with neither, both rules read it alike
  reading.utf8 = !rules_.dos_only && utf8_.converts();
  return overflow_ ? LoadResult::too_many_lines : LoadResult::loaded;
}

// What loading does beyond splitting: reading the file, and counting what became '?'.
struct Loader {
  static void count_replaced(LineTable& table) {
    if (!table.reading_.utf8) return;
    for (int n = 1; n <= table.lines(); ++n) {
      const int replaced = table.convert(n);
      if (replaced && !table.reading_.replaced) table.reading_.first_replaced = n;
      table.reading_.replaced += replaced;
    }
  }

  static LoadResult load_file(const std::string& name, LineTable& table, TextRules rules,
                              const LoadProgress& progress) {
    table.release();
    auto file = std::make_unique<InputFile>(name);
    const bool regular = file->regular();
    const uint64_t size = file->size();
    LineSplitter splitter(table, rules, !regular);
    auto block = std::make_unique_for_overwrite<char[]>(block_size);
    auto go_on = [&](uint64_t done) { return !progress || progress(done, size); };
    for (uint64_t done = 0;;) {
      while (!file->wait(stream_wait_ms)) {
        if (!go_on(done)) return stop(table);
      }
      const size_t want = regular ? std::min<uint64_t>(block_size, size - done) : block_size;
      const size_t got = want ? file->read(block.get(), want) : 0;
      if (got == 0) break;
      done += got;
      const bool more = splitter.feed(std::string_view(block.get(), got));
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
