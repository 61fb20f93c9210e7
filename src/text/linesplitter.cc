#include "text/linesplitter.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>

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

LineSplitter::LineSplitter(LineTable& table, TextRules rules, bool keep)
    : table_(table),
      rules_(rules),
      keep_(keep),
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
  table_.add_start(keep_ ? kept_start_ : line_start_);
  const uint64_t size = keep_ ? line_size_ : at_ - line_start_;
  long_lines_.add(size > line_bytes, table_.lines());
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

// Too long by any reading the text may still get: by its rules, the lines; by its own line
// ends, either count, since the more frequent decides.
bool LineSplitter::too_long() const {
  if (rules_.dos_only || rules_.linux_only) return table_.lines() > max_lines;
  return crs_ > max_lines || lone_lfs_ > max_lines;
}

// A file's lines: only where each begins is kept, found 64 bytes at a time and handed to the
// table a few hundred at a time.
void LineSplitter::split(std::string_view bytes, uint64_t at) {
  // Split by every line end, the lines are at most the two counts: each within the limit.
  const int most = rules_.dos_only || rules_.linux_only ? max_lines + 1 : 2 * max_lines + 1;
  bool after_cr = false;
  while (!too_long()) {
    uint64_t starts[256];
    bool lone_lf_ends[256];
    const int before = table_.lines();
    const size_t room = std::min(std::size(starts), static_cast<size_t>(most - before));
    const LineStarts got = find_line_starts(ends_, bytes, at, line_start_, after_cr,
                                            {starts, lone_lf_ends, room, line_bytes});
    table_.add_starts(starts, got.found);
    if (got.long_lines > 0) {
      long_lines_.add(static_cast<int>(got.long_lines),
                      before + static_cast<int>(got.first_long) + 1);
    }
    for (size_t i = 0; i < got.found && ends_ == LineEnds::any; ++i) {
      if (lone_lf_ends[i]) note_lone_lf_end(before + static_cast<int>(i) + 1);
    }
    crs_ += got.crs;
    lone_lfs_ += got.lone_lfs;
    line_start_ = got.line_start;
    if (!got.full) {
      skip_lf_ = got.ends_in_cr;
      break;
    }
    after_cr = got.scanned > 0 && bytes[got.scanned - 1] == '\r';
    bytes.remove_prefix(got.scanned);
    at += got.scanned;
  }
  if (too_long()) overflow_ = ended_ = true;
}

// A stream's lines: their bytes are kept, up to what can be stored of each.
void LineSplitter::split_kept(std::string_view bytes, uint64_t at) {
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
  if (keep_)
    split_kept(bytes, at);
  else
    split(bytes, at);
  at_ += block.size();
  if (ctrl_z && !ended_) {
    if (open_line()) end_line(at_, false);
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

bool LineSplitter::linux_rules() const {
  if (rules_.dos_only || rules_.linux_only) return rules_.linux_only;
  return crs_ == 0 || lone_lfs_ > crs_;
}

TextReading LineSplitter::reading(bool linux) const {
  TextReading reading;
  reading.lf_line_ends = linux && (lone_lfs_ > 0 || rules_.linux_only);
  if (!rules_.dos_only && !rules_.linux_only) {
    reading.crs = as_count(crs_);
    reading.lone_lfs = as_count(lone_lfs_);
  }
  if (rules_.dos_only) {
    reading.encoding = Encoding::cp437;
  } else if (rules_.encoding != Encoding::detect) {
    reading.encoding = rules_.encoding;
  } else if (utf8_.reads_as_utf8()) {
    reading.encoding = Encoding::utf8;
  } else {
    reading.encoding = Encoding::cp437;
    reading.guessed = utf8_.beyond_ascii();
  }
  reading.cut = long_lines_;
  // A Linux text's bytes beyond ASCII are code page 437 only by a guess; a DOS text's are that.
  reading.guessed = reading.guessed && reading.lf_line_ends;
  return reading;
}

LoadResult LineSplitter::finish() {
  if (!ended_ && open_line()) end_line(at_, false);
  ended_ = true;
  const bool linux = linux_rules();
  if (!overflow_ && !linux && lone_lfs_ > 0) table_.join_lines(lone_lf_ends_, keep_, keep_cap_);
  std::vector<uint64_t>().swap(lone_lf_ends_);
  table_.finish(reading(linux), linux ? LineEnds::any : LineEnds::cr, at_);
  if (!overflow_ && table_.lines() <= max_lines) return LoadResult::loaded;
  table_.clear_starts();
  table_.cut_kept(0);
  return LoadResult::too_many_lines;
}
