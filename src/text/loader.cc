#include "text/loader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "text/blockcheck.h"
#include "text/encodings.h"

namespace {

// How long a read from a stream waits before loading asks whether to go on.
constexpr int stream_wait_ms = 50;

// Reads a whole block of a regular file, or what is left of it.
size_t read_block(InputFile& file, char* block, size_t want) {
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
void check_block(LineTable& table, const LineSplitter& splitter, uint64_t block_start,
                 const char* block, uint64_t& last_line_start) {
  const uint64_t line_start = splitter.line_start();
  const bool holds_lines = line_start >= block_start || last_line_start + line_window > block_start;
  last_line_start = line_start;
  if (!holds_lines || splitter.fed() <= block_start) return;
  const auto size = static_cast<size_t>(splitter.fed() - block_start);
  table.add_check(block_start / block_size, block_check({block, size}));
}

// Hands a text to the splitter: as it is, or turned from UTF-16 into UTF-8 first, which its
// first two bytes or the encoding named decide.
class TextFeed {
 public:
  TextFeed(LineTable& table, TextRules rules, bool regular)
      : table_(table), rules_(rules), regular_(regular) {}

  // Takes the next block; false once nothing more is wanted.
  bool feed(std::string_view block) {
    if (splitter_) return pass(block);
    // A stream may give one byte at first; a file's first block is all it holds if that short.
    head_.append(block);
    if (head_.size() < 2 && !regular_) return true;
    start();
    const std::string head = std::exchange(head_, {});
    return pass(head);
  }

  LoadResult finish() {
    if (!splitter_) {
      start();
      const std::string head = std::exchange(head_, {});
      pass(head);
    }
    if (utf16_) {
      decoded_.clear();
      utf16_->finish(decoded_);
      splitter_->feed(decoded_);
    }
    return splitter_->finish();
  }

  // The splitter, while the lines are to be read back from the file; else null.
  const LineSplitter* file_splitter() const {
    return regular_ && splitter_ && !utf16_ && !rules_.wrap ? &*splitter_ : nullptr;
  }

 private:
  void start() {
    const bool utf16 =
        !rules_.dos_only && (rules_.encoding == Encoding::utf16 ||
                             (rules_.encoding == Encoding::detect && utf16_marked(head_)));
    if (utf16) {
      rules_.encoding = Encoding::utf16;
      utf16_.emplace();
    }
    // UTF-16 is kept as its UTF-8, which the file does not hold; lines to wrap are kept whole.
    splitter_.emplace(table_, rules_, !regular_ || utf16 || rules_.wrap);
  }

  bool pass(std::string_view block) {
    if (!utf16_) return splitter_->feed(block);
    decoded_.clear();
    utf16_->feed(block, decoded_);
    return splitter_->feed(decoded_);
  }

  LineTable& table_;
  TextRules rules_;
  const bool regular_;
  std::optional<LineSplitter> splitter_;
  std::optional<Utf16Decoder> utf16_;
  std::string head_;  // the first bytes, until two tell whether they are a byte-order mark
  std::string decoded_;
};

// What loading ends with, once the lines are wrapped where the rules say and their losses
// counted.
LoadResult settled(LineTable& table, TextRules rules, LoadResult result) {
  if (result != LoadResult::loaded) return result;
  if (rules.wrap && !table.wrap_lines()) {
    table.clear_starts();
    table.cut_kept(0);
    return LoadResult::too_many_lines;
  }
  table.count_losses();
  return result;
}

LoadResult stop(LineTable& table) {
  table.release();
  return LoadResult::stopped;
}

LoadResult load_into(const std::string& name, LineTable& table, TextRules rules,
                     const LoadProgress& progress) {
  table.release();
  auto file = std::make_unique<InputFile>(name);
  const bool regular = file->regular();
  const uint64_t size = file->size();
  TextFeed feed(table, rules, regular);
  // A file's table never grows: no more lines than bytes, and no more than a text split by
  // every line end holds before it is too long by any reading.
  if (regular) table.reserve_starts(std::min<uint64_t>(size + 1, 2 * max_lines + 2));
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
    const bool more = feed.feed(std::string_view(block.get(), got));
    if (const LineSplitter* splitter = feed.file_splitter())
      check_block(table, *splitter, done, block.get(), last_line_start);
    done += got;
    if (!go_on(done)) return stop(table);
    if (!more) break;
  }
  const LoadResult result = feed.finish();
  table.set_name(input_name(name));
  if (feed.file_splitter()) {
    table.read_back_from(std::move(file), std::move(block));
  } else {
    file->close();
  }
  return settled(table, rules, result);
}

}  // namespace

LoadResult load_text(std::string_view text, LineTable& table, TextRules rules) {
  table.release();
  TextFeed feed(table, rules, false);
  feed.feed(text);
  const LoadResult result = feed.finish();
  return settled(table, rules, result);
}

LoadResult load_file(const std::string& name, LineTable& table, TextRules rules,
                     const LoadProgress& progress) {
  try {
    return load_into(name, table, rules, progress);
  } catch (const std::bad_alloc&) {
    table.release();
    out_of_memory(Place::store_input, name);
  }
}
