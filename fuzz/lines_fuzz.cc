// Fuzzes the line splitter: a text fed in blocks cut at fuzzer-chosen points loads exactly as
// the whole text does, as a plain reading of the line rules does, and within the table's limits.
//
// Input: byte 0 holds the number of cuts (bits 0-1) and whether the table starts nearly full
// (bit 2); then two bytes per cut give its place; then, for a nearly full table, one byte whose
// low four bits say how many lines short of the limit it is; the rest is the text. A nearly full
// table holds empty lines, as if the text began with that many CR LF.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "text/linetable.h"

namespace {

constexpr char ctrl_z = 26;

// The line rules read byte by byte, the way they are written down, after `held` lines.
struct Reference {
  std::vector<std::string> lines;  // the lines added to the held ones
  LoadResult result = LoadResult::loaded;
};

Reference reference_load(std::string_view text, int held) {
  Reference ref;
  std::string line;
  bool in_line = false;
  auto end_line = [&] {
    if (held + ref.lines.size() == static_cast<size_t>(max_lines)) {
      ref.result = LoadResult::too_many_lines;
      return false;
    }
    ref.lines.push_back(line);
    line.clear();
    in_line = false;
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ctrl_z) {
      if (in_line) end_line();
      return ref;
    }
    if (ch == '\r') {
      if (!end_line()) return ref;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    in_line = true;
    if (line.size() < line_bytes) line += ch;
  }
  if (in_line) end_line();
  return ref;
}

// A table of `held` empty lines; copied, since building the largest ones takes a while.
LineTable held_lines(int held) {
  static const LineTable nearly_full = [] {
    LineTable table;
    for (int n = 0; n < max_lines - 15; ++n) table.add("");
    return table;
  }();
  LineTable table = held == 0 ? LineTable() : nearly_full;
  while (table.lines() < held) table.add("");
  return table;
}

uint16_t two_bytes(std::string_view at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(at[0]) << 8 | static_cast<uint8_t>(at[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const auto control = static_cast<uint8_t>(input[0]);
  const size_t cut_count = control & 3;
  const bool nearly_full = control & 4;
  input.remove_prefix(1);
  if (input.size() < 2 * cut_count + nearly_full) return 0;
  std::vector<size_t> cuts;
  for (size_t i = 0; i < cut_count; ++i) cuts.push_back(two_bytes(input.substr(2 * i)));
  input.remove_prefix(2 * cut_count);
  int held = 0;
  if (nearly_full) {
    held = max_lines - (static_cast<uint8_t>(input[0]) & 15);
    input.remove_prefix(1);
  }
  const std::string_view text = input;

  for (size_t& cut : cuts) cut %= text.size() + 1;
  cuts.push_back(text.size());
  std::sort(cuts.begin(), cuts.end());

  LineTable fed = held_lines(held);
  LineSplitter splitter(fed);
  size_t from = 0;
  for (size_t cut : cuts) {
    if (!splitter.feed(text.substr(from, cut - from))) break;
    from = cut;
  }
  const LoadResult fed_result = splitter.finish();

  LineTable whole = held_lines(held);
  const LoadResult whole_result = load_text(text, whole);
  require(fed_result == whole_result, "blocks and whole text give the same result");
  require(fed.lines() == whole.lines(), "blocks and whole text give the same line count");
  for (int n = held + 1; n <= whole.lines(); ++n) {
    require(fed.line(n) == whole.line(n), "blocks and whole text give the same lines");
  }

  const Reference ref = reference_load(text, held);
  require(whole_result == ref.result, "the result follows the line rules");
  require(whole.lines() == held + static_cast<int>(ref.lines.size()),
          "the line count follows the line rules");
  for (int n = held + 1; n <= whole.lines(); ++n) {
    const std::string_view line = whole.line(n);
    require(line == ref.lines[n - held - 1], "every line follows the line rules");
    require(line.size() <= line_bytes, "a line holds at most 80 bytes");
    require(line.find_first_of(std::string_view("\r\x1a", 2)) == line.npos,
            "a line holds no CR and no Ctrl-Z");
  }
  require(whole.lines() <= max_lines, "at most max_lines lines");
  return 0;
}
