#include "text/linecount.h"

#include <algorithm>
#include <cstring>

LineEndCount LineCounter::feed(std::string_view block) {
  const LineEndCount count = count_line_ends(block, after_cr_);
  const std::string_view text = block.substr(0, count.size);
  const size_t first = std::min(sizeof first_ - first_size_, text.size());
  std::memcpy(first_ + first_size_, text.data(), first);
  first_size_ += first;
  // A character cut by the block's edge is finished by the next block's first bytes.
  const bool checks_utf8 = !rules_.dos_only && rules_.encoding == Encoding::detect;
  if (checks_utf8 && (count.beyond_ascii || utf8_.mid_character())) utf8_.feed(text);
  crs_ += count.crs;
  lone_lfs_ += count.lone_lfs;
  if (count.past_last_cr != 0) past_last_cr_ = at_ + count.past_last_cr;
  if (count.past_last_lf != 0) past_last_lf_ = at_ + count.past_last_lf;
  if (!text.empty()) after_cr_ = text.back() == '\r';
  at_ += text.size();
  ended_ = count.ctrl_z;
  return count;
}

bool LineCounter::too_long() const {
  const uint64_t lines = rules_.linux_only ? crs_ + lone_lfs_ : crs_;
  return too_long_by_any_reading(rules_, crs_, lone_lfs_, lines);
}

uint64_t LineCounter::past_last_end(LineEnds line_ends) const {
  // By the DOS rules an LF right after the last CR goes with it; by the Linux rules that LF is
  // the last LF. Where the last LF comes later still, bytes follow the last line end either way.
  const bool lf_after_cr = past_last_cr_ != 0 && past_last_lf_ == past_last_cr_ + 1;
  const uint64_t past_cr = past_last_cr_ + lf_after_cr;
  return line_ends == LineEnds::cr ? past_cr : std::max(past_cr, past_last_lf_);
}

LoadResult LineCounter::finish(LineTable& table) const {
  const bool linux = reads_by_linux_rules(rules_, crs_, lone_lfs_);
  const LineEnds line_ends = linux ? LineEnds::any : LineEnds::cr;
  const bool open_line = at_ > past_last_end(line_ends) &&
                         !mark_only(rules_, std::string_view(first_, first_size_), at_);
  const uint64_t lines = (linux ? crs_ + lone_lfs_ : crs_) + open_line;
  if (too_long() || lines > max_lines) return LoadResult::too_many_lines;
  table.finish_counted(text_reading(rules_, linux, crs_, lone_lfs_, utf8_), line_ends, at_,
                       static_cast<int>(lines));
  return LoadResult::loaded;
}
