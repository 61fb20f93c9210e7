// Fuzzes the line splitter: a text fed in blocks cut at fuzzer-chosen points loads exactly as
// the whole text does, as a plain reading of the line rules does, and within the table's limits;
// from a file, read in blocks of its own, it loads the same.
//
// Input: byte 0 holds the number of cuts (bits 0-1), whether the table starts nearly full
// (bit 2), the DOS rules alone (bit 3), whether the lines that fill it end in LF rather than
// CR LF (bit 4), and the Linux rules alone (bit 5, without bit 3); then two bytes per cut give its
// place; then, for a nearly full table, one byte whose low four bits say how many lines short of
// the limit it is; the rest is the text.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "text/convert.h"
#include "text/encodings.h"
#include "text/linesplitter.h"
#include "text/loader.h"

namespace {

constexpr char ctrl_z = 26;

// The characters beyond ASCII of UTF-8 in text, and the bytes that are part of none, decoded
// character by character the way the standard defines them.
struct Utf8Counts {
  size_t valid = 0, invalid = 0;
};

Utf8Counts utf8_counts(std::string_view text) {
  Utf8Counts counts;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xF8-0xFF lead nothing: the longest form is four bytes, 11110xxx and three more.
    const int more = lead >= 0xF8   ? -1
                     : lead >= 0xF0 ? 3
                     : lead >= 0xE0 ? 2
                     : lead >= 0xC0 ? 1
                                    : -1;
    bool valid = more > 0 && text.size() - i - 1 >= static_cast<size_t>(more);
    char32_t ch = valid ? lead & (0x3F >> more) : 0;
    for (int k = 1; valid && k <= more; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      ch = ch << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    valid = valid && ch >= least[more] && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
    if (valid) {
      ++counts.valid;
      i += static_cast<size_t>(more) + 1;
    } else {
      ++counts.invalid;
      ++i;
    }
  }
  return counts;
}

// The line rules read byte by byte, the way they are written down.
struct Reference {
  std::vector<std::string> lines;
  LoadResult result = LoadResult::loaded;
  bool lf_line_ends = false, utf8 = false;
  int ctrl_z_line = 0, lines_after_end = 0;  // where text follows a Ctrl-Z
};

// The lines after a Ctrl-Z that ends a text, where text (a byte but a line end or Ctrl-Z)
// follows it: the rest of the Ctrl-Z's own line where it holds text, and every line after.
int lines_after(std::string_view rest, bool by_lf) {
  if (rest.find_first_not_of("\r\n\x1a") == rest.npos) return 0;
  int lines = 0;
  bool own_line = true;
  std::string_view line;
  auto holds_text = [](std::string_view bytes) {
    return bytes.find_first_not_of("\n\x1a") != bytes.npos;
  };
  for (size_t i = 0, start = 0; i <= rest.size(); ++i) {
    if (i == rest.size()) {
      line = rest.substr(start);
      lines += own_line ? holds_text(line) : !line.empty();
      break;
    }
    if (rest[i] != '\r' && !(rest[i] == '\n' && by_lf)) continue;
    line = rest.substr(start, i - start);
    lines += own_line ? holds_text(line) : 1;
    own_line = false;
    if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

Reference reference_load(std::string_view whole, TextRules rules) {
  const size_t end = std::min(whole.find(ctrl_z), whole.size());
  std::string_view text = whole.substr(0, end);
  Reference ref;
  const bool linux_only = rules.lines == LineRules::linux;
  // Every LF ends a line when the rules say so, or when the text holds more LFs that follow no
  // CR than CRs; a CR always does, and the LF right after it goes with it.
  size_t crs = 0, lone_lfs = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    crs += text[i] == '\r';
    lone_lfs += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
  }
  const bool dos_only = rules.lines == LineRules::dos;
  const bool by_lf = linux_only || (!dos_only && (crs == 0 || lone_lfs > crs));
  ref.lf_line_ends = by_lf && (lone_lfs > 0 || linux_only);
  const Utf8Counts counts = utf8_counts(text);
  ref.utf8 = !dos_only && counts.valid > counts.invalid;
  // A UTF-8 text's leading byte-order mark is no part of it: a text of that mark alone is empty.
  if (ref.utf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> raw;
  std::string line;
  bool in_line = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || (ch == '\n' && by_lf)) {
      raw.push_back(line);
      line.clear();
      in_line = false;
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    in_line = true;
    line += ch;
  }
  const int line_ends = static_cast<int>(raw.size());
  if (in_line) raw.push_back(line);
  if (end < whole.size()) {
    ref.lines_after_end = lines_after(whole.substr(end + 1), by_lf);
    if (ref.lines_after_end > 0) ref.ctrl_z_line = line_ends + 1;
  }
  if (raw.size() > static_cast<size_t>(max_lines)) {
    ref.result = LoadResult::too_many_lines;
    return ref;
  }
  for (size_t n = 0; n < raw.size(); ++n) {
    std::string_view bytes = raw[n];
    if (!ref.lf_line_ends && !ref.utf8) {
      ref.lines.emplace_back(bytes.substr(0, line_bytes));
      continue;
    }
    std::string stored;
    convert_line(bytes, ref.utf8 ? Encoding::utf8 : Encoding::cp437, CodePage::cp437, true,
                 line_bytes, stored);
    ref.lines.push_back(stored);
  }
  return ref;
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
  const TextRules rules{.lines = (control & 8) != 0     ? LineRules::dos
                                 : (control & 40) == 32 ? LineRules::linux
                                                        : LineRules::own};
  const std::string_view filler = control & 16 ? "\n" : "\r\n";
  input.remove_prefix(1);
  if (input.size() < 2 * cut_count + nearly_full) return 0;
  std::vector<size_t> cuts;
  for (size_t i = 0; i < cut_count; ++i) cuts.push_back(two_bytes(input.substr(2 * i)));
  input.remove_prefix(2 * cut_count);
  std::string text;
  if (nearly_full) {
    const int held = max_lines - (static_cast<uint8_t>(input[0]) & 15);
    for (int n = 0; n < held; ++n) text += filler;
    input.remove_prefix(1);
  }
  text += input;

  for (size_t& cut : cuts) cut %= text.size() + 1;
  cuts.push_back(text.size());
  std::sort(cuts.begin(), cuts.end());

  LineTable fed;
  LineSplitter splitter(rules);
  size_t from = 0;
  for (size_t cut : cuts) {
    if (!splitter.feed(std::string_view(text).substr(from, cut - from))) break;
    from = cut;
  }
  const LoadResult fed_result = splitter.finish(fed);

  LineTable whole;
  const LoadResult whole_result = load_text(text, whole, rules);
  require(fed_result == whole_result, "blocks and whole text give the same result");
  require(fed.lines() == whole.lines(), "blocks and whole text give the same line count");

  // A file is read in blocks of its own.
  const int fd = memfd_create("lines", 0);
  require(fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
          "the text is in a file");
  LineTable from_file;
  const LoadResult file_result = load_file("/proc/self/fd/" + std::to_string(fd), from_file, rules);
  close(fd);
  require(file_result == whole_result, "a file and the whole text give the same result");
  require(from_file.lines() == whole.lines(), "a file and the whole text give the same line count");
  // A nearly full table is checked in its last lines, where the text under test is.
  const int first = nearly_full ? std::max(1, whole.lines() - 40) : 1;
  for (int n = first; n <= whole.lines(); ++n) {
    require(fed.line(n) == whole.line(n), "blocks and whole text give the same lines");
    require(from_file.line(n) == whole.line(n), "a file and the whole text give the same lines");
  }
  const TextReading &by_file = from_file.reading(), &by_whole = whole.reading();
  require(by_file.cut.count == by_whole.cut.count &&
              by_file.cut.first_line == by_whole.cut.first_line &&
              by_file.lines_after_end == by_whole.lines_after_end,
          "a file and the whole text lose the same");

  // UTF-16 is decoded before it is split, which the plain reading below does not do.
  const bool utf16 = rules.lines != LineRules::dos &&
                     (utf16_marked(text) || utf16_by_nuls(std::string_view(text).substr(0, 512)));
  if (utf16) return 0;
  const Reference ref = reference_load(text, rules);
  require(whole_result == ref.result, "the result follows the line rules");
  require(whole.lines() <= max_lines, "at most max_lines lines");
  if (ref.result != LoadResult::loaded) return 0;
  require(whole.reading().lf_line_ends == ref.lf_line_ends, "LF line ends as the rules say");
  require((whole.reading().encoding == Encoding::utf8) == ref.utf8, "UTF-8 as the standard says");
  require(whole.reading().ctrl_z_line == ref.ctrl_z_line &&
              whole.reading().lines_after_end == ref.lines_after_end,
          "the lines after a Ctrl-Z as the rules count them");
  require(whole.lines() == static_cast<int>(ref.lines.size()),
          "the line count follows the line rules");
  for (int n = first; n <= whole.lines(); ++n) {
    const std::string line(whole.line(n));
    require(line == ref.lines[n - 1], "every line follows the line rules");
    require(line.size() <= line_bytes, "a line holds at most 80 bytes");
    require(line.find_first_of(std::string_view("\r\x1a", 2)) == line.npos,
            "a line holds no CR and no Ctrl-Z");
  }
  return 0;
}
