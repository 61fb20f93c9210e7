#include "viewer/linetable.h"

#include <algorithm>
#include <new>

#include "platform/files.h"

void LineTable::add(std::string_view line) {
  bytes_.append(line);
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void LineTable::release() {
  std::string().swap(bytes_);
  std::vector<uint32_t>().swap(ends_);
}

void LineSplitter::end_line() {
  if (table_.lines() == max_lines) {
    overflow_ = ended_ = true;
    return;
  }
  table_.add(current_);
  current_.clear();
  in_line_ = false;
}

bool LineSplitter::feed(std::string_view block) {
  const char* at = block.data();
  const char* end = at + block.size();
  while (at < end && !ended_) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (*at == '\n') {
        ++at;
        continue;
      }
    }
    // The bytes up to the next CR or Ctrl-Z belong to the current line.
    const char* stop = std::find_if(at, end, [](char ch) { return ch == '\r' || ch == 26; });
    if (stop > at) {
      in_line_ = true;
      size_t room = line_bytes - current_.size();
      current_.append(at, std::min(room, static_cast<size_t>(stop - at)));
    }
    at = stop;
    if (at == end) break;
    if (*at == 26) {
      if (in_line_) end_line();
      ended_ = true;
      break;
    }
    ++at;
    skip_lf_ = true;
    end_line();
  }
  return !ended_;
}

LoadResult LineSplitter::finish() {
  if (in_line_ && !ended_) end_line();
  return overflow_ ? LoadResult::too_many_lines : LoadResult::loaded;
}

LoadResult load_text(std::string_view text, LineTable& table) {
  LineSplitter splitter(table);
  splitter.feed(text);
  return splitter.finish();
}

LoadResult load_file(const std::string& name, LineTable& table) {
  try {
    InputFile file(name);
    LineSplitter splitter(table);
    std::string block(256 * 1024, '\0');
    while (size_t got = file.read(block.data(), block.size())) {
      if (!splitter.feed(std::string_view(block.data(), got))) break;
    }
    file.close();
    return splitter.finish();
  } catch (const std::bad_alloc&) {
    table.release();
    return LoadResult::out_of_memory;
  }
}
