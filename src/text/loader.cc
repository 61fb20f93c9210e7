#include "text/loader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "text/encodings.h"
#include "text/linecount.h"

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

// Whether a text that begins with head is read as UTF-16: as the encoding named, or by its
// byte-order mark.
bool read_as_utf16(TextRules rules, std::string_view head) {
  return !rules.dos_only && (rules.encoding == Encoding::utf16 ||
                             (rules.encoding == Encoding::detect && utf16_marked(head)));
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

 private:
  void start() {
    if (read_as_utf16(rules_, head_)) {
      rules_.encoding = Encoding::utf16;
      utf16_.emplace();
    }
    splitter_.emplace(table_, rules_);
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

// A regular file read as it is: its lines counted in one pass over each block, each block's
// check kept for reading the lines back. The file is read a buffer (two blocks) at a time, so a
// long text takes half the calls; when it ends within the first buffer that stays held, for the
// first page.
LoadResult load_counted(std::unique_ptr<InputFile> file, LineTable& table, TextRules rules,
                        std::unique_ptr<char[]> buffer, size_t first_got,
                        const std::function<bool(uint64_t)>& go_on) {
  LineCounter counter(rules);
  const uint64_t size = file->size();
  size_t held = 0;  // what the buffer holds of the text from its start
  uint64_t done = 0;
  for (size_t got = first_got; got > 0;) {
    const bool first = done == 0;
    for (size_t at = 0; at < got && !counter.ended(); at += block_size) {
      const size_t piece = std::min(block_size, got - at);
      const LineEndCount count = counter.feed(std::string_view(buffer.get() + at, piece));
      if (count.size > 0) table.add_check(count.check);
      if (first) held += count.size;
      done += piece;
      if (!go_on(done)) return stop(table);
    }
    if (counter.ended()) break;
    got = read_block(*file, buffer.get(), std::min<uint64_t>(2 * block_size, size - done));
    if (got > 0) held = 0;
  }
  const LoadResult result = counter.finish(table);
  if (result != LoadResult::loaded) {
    table.release();
    return result;
  }
  table.read_back_from(std::move(file), std::move(buffer), held);
  return result;
}

// Any other input: its lines split as it is read, their bytes kept; first_got bytes of a
// regular file are in block already.
LoadResult load_kept(std::unique_ptr<InputFile> file, LineTable& table, TextRules rules,
                     std::unique_ptr<char[]> block, size_t first_got,
                     const std::function<bool(uint64_t)>& go_on) {
  const bool regular = file->regular();
  const uint64_t size = file->size();
  TextFeed feed(table, rules, regular);
  bool first_read = regular;
  for (uint64_t done = 0;;) {
    size_t got = first_got;
    if (!std::exchange(first_read, false)) {
      while (!file->wait(stream_wait_ms)) {
        if (!go_on(done)) return stop(table);
      }
      got = regular ? read_block(*file, block.get(), std::min<uint64_t>(block_size, size - done))
                    : file->read(block.get(), block_size);
    }
    if (got == 0) break;
    const bool more = feed.feed(std::string_view(block.get(), got));
    done += got;
    if (!go_on(done)) return stop(table);
    if (!more) break;
  }
  const LoadResult result = feed.finish();
  file->close();
  return settled(table, rules, result);
}

LoadResult load_into(const std::string& name, LineTable& table, TextRules rules,
                     const LoadProgress& progress) {
  table.release();
  table.set_name(input_name(name));
  auto file = std::make_unique<InputFile>(name);
  const uint64_t size = file->size();
  auto go_on = [&](uint64_t done) { return !progress || progress(done, size); };
  // Two blocks, which the load reads into and the lines are read back through.
  auto block = std::make_unique_for_overwrite<char[]>(2 * block_size);
  if (!file->regular()) return load_kept(std::move(file), table, rules, std::move(block), 0, go_on);
  const size_t got = read_block(*file, block.get(), std::min<uint64_t>(2 * block_size, size));
  // UTF-16 is kept as its UTF-8, which the file does not hold; lines to wrap are kept whole.
  if (rules.wrap || read_as_utf16(rules, std::string_view(block.get(), got)))
    return load_kept(std::move(file), table, rules, std::move(block), got, go_on);
  return load_counted(std::move(file), table, rules, std::move(block), got, go_on);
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
