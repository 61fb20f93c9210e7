#include "text/linesplitter.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

// Where the first byte at or after from that may end a line is, or npos.
size_t find_line_end(LineEnds ends, std::string_view bytes, size_t from) {
  if (ends == LineEnds::cr) {
    const void* cr = std::memchr(bytes.data() + from, '\r', bytes.size() - from);
    return cr ? static_cast<size_t>(static_cast<const char*>(cr) - bytes.data()) : bytes.npos;
  }
  for (; from + 64 <= bytes.size(); from += 64) {
    const uint64_t mask = mask_of('\r', bytes.data() + from) | mask_of('\n', bytes.data() + from);
    if (mask != 0) return from + static_cast<size_t>(std::countr_zero(mask));
  }
  return bytes.find_first_of("\r\n", from);
}

// A count as the reading keeps it; past the limit the text is refused, and the count no longer
// matters.
int as_count(uint64_t count) {
  return static_cast<int>(std::min<uint64_t>(count, INT_MAX));
}

}  // namespace

bool reads_by_linux_rules(TextRules rules, uint64_t crs, uint64_t lone_lfs) {
  if (rules.dos_only || rules.linux_only) return rules.linux_only;
  return crs == 0 || lone_lfs > crs;
}

bool too_long_by_any_reading(TextRules rules, uint64_t crs, uint64_t lone_lfs, uint64_t lines) {
  if (rules.dos_only || rules.linux_only) return lines > max_lines;
  return crs > max_lines || lone_lfs > max_lines;
}

TextReading text_reading(TextRules rules, bool linux, uint64_t crs, uint64_t lone_lfs,
                         const Utf8Check& utf8) {
  TextReading reading;
  reading.lf_line_ends = linux && (lone_lfs > 0 || rules.linux_only);
  if (!rules.dos_only && !rules.linux_only) {
    reading.crs = as_count(crs);
    reading.lone_lfs = as_count(lone_lfs);
  }
  if (rules.dos_only) {
    reading.encoding = Encoding::cp437;
  } else if (rules.encoding != Encoding::detect) {
    reading.encoding = rules.encoding;
  } else if (utf8.reads_as_utf8()) {
    reading.encoding = Encoding::utf8;
  } else {
    reading.encoding = Encoding::cp437;
    // A Linux text's bytes beyond ASCII are code page 437 only by a guess; a DOS text's are that.
    reading.guessed = utf8.beyond_ascii() && reading.lf_line_ends;
  }
  return reading;
}

bool mark_only(TextRules rules, std::string_view first, uint64_t size) {
  return !rules.dos_only && size == utf8_byte_order_mark.size() && first == utf8_byte_order_mark;
}

LineSplitter::LineSplitter(LineTable& table, TextRules rules)
    : table_(table),
      rules_(rules),
      ends_(rules.dos_only ? LineEnds::cr : LineEnds::any),
      keep_cap_(rules.wrap ? SIZE_MAX : max_raw_line) {}

void LineSplitter::take(std::string_view bytes) {
  line_size_ += bytes.size();
  const size_t room = keep_cap_ - std::min(table_.kept_size() - kept_start_, keep_cap_);
  if (room > 0) table_.keep(bytes.substr(0, room));
  // Wrapped, more than this would make more lines than a table holds, whatever its characters.
  if (rules_.wrap && table_.kept_size() > static_cast<size_t>(max_lines) * max_raw_line)
    overflow_ = ended_ = true;
}

void LineSplitter::end_line(uint64_t next_start, bool lone_lf) {
  table_.add_start(kept_start_);
  long_lines_.add(line_size_ > line_bytes, table_.lines());
  line_size_ = 0;
  if (lone_lf) note_lone_lf_end(table_.lines());
  line_start_ = next_start;
  kept_start_ = table_.kept_size();
  if (too_long()) overflow_ = ended_ = true;
}

void LineSplitter::note_lone_lf_end(int line) {
  const auto bit = static_cast<size_t>(line - 1);
  if (bit / 64 >= lone_lf_ends_.size()) lone_lf_ends_.resize(bit / 64 + 1);
  lone_lf_ends_[bit / 64] |= uint64_t{1} << bit % 64;
}

bool LineSplitter::too_long() const {
  return too_long_by_any_reading(rules_, crs_, lone_lfs_, static_cast<uint64_t>(table_.lines()));
}

void LineSplitter::split(std::string_view bytes, uint64_t at) {
  size_t from = 0;
  for (size_t end; !ended_ && (end = find_line_end(ends_, bytes, from)) != bytes.npos;) {
    take(bytes.substr(from, end - from));
    size_t next = end + 1;
    const bool lone_lf = bytes[end] == '\n';
    if (lone_lf) {
      ++lone_lfs_;
    } else {
      ++crs_;
      if (next == bytes.size())
        skip_lf_ = true;
      else if (bytes[next] == '\n')
        ++next;
    }
    end_line(at + next, lone_lf);
    from = next;
  }
  if (!ended_) take(bytes.substr(from));
}

bool LineSplitter::feed(std::string_view block) {
  if (ended_) return false;
  // Ctrl-Z ends the text: nothing after it is looked at.
  auto ctrl_z = static_cast<const char*>(std::memchr(block.data(), 26, block.size()));
  if (ctrl_z) block = block.substr(0, static_cast<size_t>(ctrl_z - block.data()));
  const size_t first = std::min(sizeof first_ - first_size_, block.size());
  std::memcpy(first_ + first_size_, block.data(), first);
  first_size_ += first;
  if (!rules_.dos_only && rules_.encoding == Encoding::detect) utf8_.feed(block);
  std::string_view bytes = block;
  uint64_t at = at_;
  if (skip_lf_ && !bytes.empty()) {  // the LF of a CR LF that the last block ended inside
    skip_lf_ = false;
    if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
      line_start_ = ++at;
    }
  }
  split(bytes, at);
  at_ += block.size();
  if (ctrl_z && !ended_) {
    if (open_line()) end_line(at_, false);
    ended_ = true;
  }
  return !ended_;
}

bool LineSplitter::open_line() const {
  return at_ > line_start_ && !mark_only(rules_, std::string_view(first_, first_size_), at_);
}

LoadResult LineSplitter::finish() {
  if (!ended_ && open_line()) end_line(at_, false);
  ended_ = true;
  const bool linux = reads_by_linux_rules(rules_, crs_, lone_lfs_);
  if (!overflow_ && !linux && lone_lfs_ > 0) table_.join_lines(lone_lf_ends_, keep_cap_);
  std::vector<uint64_t>().swap(lone_lf_ends_);
  TextReading reading = text_reading(rules_, linux, crs_, lone_lfs_, utf8_);
  reading.cut = long_lines_;
  table_.finish(reading, linux ? LineEnds::any : LineEnds::cr, at_);
  if (!overflow_ && table_.lines() <= max_lines) return LoadResult::loaded;
  table_.clear_starts();
  table_.cut_kept(0);
  return LoadResult::too_many_lines;
}
