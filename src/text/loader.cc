#include "text/loader.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/run.h"
#include "text/notes.h"

namespace {

// A regular file is read two blocks at a time: half the calls of one.
constexpr size_t read_size = 2 * block_size;
// How long a read from a stream waits before loading asks whether to go on.
constexpr int stream_wait_ms = 50;

// Reads as much of a regular file as asked, or what is left of it.
size_t read_whole(InputFile& file, char* buffer, size_t want) {
  size_t got = 0;
  while (got < want) {
    const size_t more = file.read(buffer + got, want - got);
    if (more == 0) break;
    got += more;
  }
  return got;
}

LoadResult load_into(const std::string& name, LineTable& table, TextRules rules,
                     const LoadProgress& progress) {
  InputFile file(name);
  const uint64_t size = file.size();
  auto go_on = [&](uint64_t done) { return !progress || progress(done, size); };
  LineSplitter splitter(rules, size);
  auto buffer = std::make_unique_for_overwrite<char[]>(read_size);
  for (uint64_t done = 0;;) {
    size_t got = 0;
    if (file.regular()) {
      got = read_whole(file, buffer.get(),
                       static_cast<size_t>(std::min<uint64_t>(read_size, size - done)));
    } else {
      while (!file.wait(stream_wait_ms)) {
        if (!go_on(done)) return LoadResult::stopped;
      }
      got = file.read(buffer.get(), block_size);
    }
    if (got == 0) break;
    bool more = true;
    for (size_t at = 0; at < got && more; at += block_size) {
      const size_t piece = std::min(block_size, got - at);
      more = splitter.feed(std::string_view(buffer.get() + at, piece));
      done += piece;
      if (!go_on(done)) return LoadResult::stopped;
    }
    if (!more) break;
  }
  file.close();
  return splitter.finish(table);
}

}  // namespace

LoadResult load_text(std::string_view text, LineTable& table, TextRules rules) {
  table.release();
  LineSplitter splitter(rules, text.size());
  splitter.feed(text);
  return splitter.finish(table);
}

LoadResult load_file(const std::string& name, LineTable& table, TextRules rules,
                     const LoadProgress& progress) {
  table.release();
  try {
    return load_into(name, table, rules, progress);
  } catch (const std::bad_alloc&) {
    table.release();
    out_of_memory(Place::store_input, name);
  }
}

LoadResult load_and_report(const std::string& name, LineTable& table, TextRules rules,
                           const LoadProgress& progress) {
  const LoadResult result = load_file(name, table, rules, progress);
  if (result == LoadResult::bad_markup) {
    // As a compiler says it, so that an editor goes to the line.
    const MarkupFault& fault = *table.fault();
    complain_after_run(printable_name(input_name(name)) + ":" + std::to_string(fault.line) + ": " +
                       fault.reason + "\n");
    end_run(1);
  }
  if (result == LoadResult::loaded) report_reading(input_name(name), table.reading(), rules);
  return result;
}
