#include "text/linetable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/files.h"

void LineTable::add(std::string_view line) {
  bytes_.append(line);
  ends_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void LineTable::reserve(size_t text_bytes) {
  bytes_.reserve(std::min(text_bytes, max_lines * line_bytes));
}

void LineTable::release() {
  std::string().swap(bytes_);
  std::vector<uint32_t>().swap(ends_);
}

void LineSplitter::take(std::string_view bytes) {
  current_.append(bytes.substr(0, line_bytes - current_.size()));
}

void LineSplitter::end_line(std::string_view tail) {
  if (table_.lines() == max_lines) {
    overflow_ = ended_ = true;
    return;
  }
  if (current_.empty()) {  // the whole line is in this block: no copy on the way
    table_.add(tail.substr(0, line_bytes));
    return;
  }
  take(tail);
  table_.add(current_);
  current_.clear();
}

bool LineSplitter::feed(std::string_view block) {
  if (ended_) return false;
  // Ctrl-Z ends the text: nothing after it is looked at.
  auto ctrl_z = static_cast<const char*>(std::memchr(block.data(), 26, block.size()));
  if (ctrl_z) block = block.substr(0, static_cast<size_t>(ctrl_z - block.data()));
  if (skip_lf_ && !block.empty()) {
    skip_lf_ = false;
    if (block.front() == '\n') block.remove_prefix(1);
  }
  while (!block.empty() && !ended_) {
    auto cr = static_cast<const char*>(std::memchr(block.data(), '\r', block.size()));
    if (!cr) {
      take(block);
      break;
    }
    size_t length = static_cast<size_t>(cr - block.data());
    end_line(block.substr(0, length));
    block.remove_prefix(length + 1);
    if (block.empty())
      skip_lf_ = true;
    else if (block.front() == '\n')
      block.remove_prefix(1);
  }
  if (ctrl_z && !ended_) {
    if (!current_.empty()) end_line({});
    ended_ = true;
  }
  return !ended_;
}

LoadResult LineSplitter::finish() {
  if (!current_.empty() && !ended_) end_line({});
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
    table.reserve(file.size());
    LineSplitter splitter(table);
    constexpr size_t block_size = 256 * 1024;
    auto block = std::make_unique_for_overwrite<char[]>(block_size);
    while (size_t got = file.read(block.get(), block_size)) {
      if (!splitter.feed(std::string_view(block.get(), got))) break;
    }
    file.close();
    return splitter.finish();
  } catch (const std::bad_alloc&) {
    table.release();
    return LoadResult::out_of_memory;
  }
}
