#include "text/linesplitter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/bytescan.h"

namespace {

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

LineSplitter::LineSplitter(LineTable& table, TextRules rules, bool keep)
    : table_(table), rules_(rules), keep_(keep), cr_rules_(rules.dos_only) {}

void LineSplitter::take(std::string_view bytes) {
  const size_t room = max_raw_line - std::min(table_.kept_size() - kept_start_, max_raw_line);
  // Past the limit by the LF rules, only the first line would still matter, and it is kept.
  if (room > 0 && !overflow_) table_.keep(bytes.substr(0, room));
}

bool LineSplitter::end_line(uint64_t next_start) {
  if (table_.lines() == max_lines) {
    overflow();
  } else {
    table_.add_start(keep_ ? kept_start_ : line_start_);
  }
  line_start_ = next_start;
  kept_start_ = table_.kept_size();
  return !ended_;
}

// By the DOS rules the text is too long; by the LF rules only unless a CR turns up later.
void LineSplitter::overflow() {
  overflow_ = true;
  ended_ = cr_rules_;
  if (keep_) table_.cut_kept(kept_start_);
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
  if (keep_) {
    table_.cut_kept(0);
    table_.keep(std::string_view(text_head_).substr(0, cr_at));
  }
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
  const bool mark_only = !rules_.dos_only && at_ == utf8_byte_order_mark.size() &&
                         std::string_view(first_, first_size_) == utf8_byte_order_mark;
  return at_ > line_start_ && !mark_only;
}

LoadResult LineSplitter::finish() {
  if (!ended_ && open_line()) end_line(at_);
  ended_ = true;
  TextReading reading;
  reading.lf_line_ends = !cr_rules_ && saw_lf_;  // with neither, both rules read it alike
  reading.utf8 = !rules_.dos_only && utf8_.converts();
  table_.finish(reading, cr_rules_ ? '\r' : '\n', at_);
  return overflow_ ? LoadResult::too_many_lines : LoadResult::loaded;
}
