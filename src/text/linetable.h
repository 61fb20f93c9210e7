#pragma once
// The line table: the input text as it is shown and written, read once. Each line is stored in
// its final form; nothing is read or converted after the load.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepages.h"
#include "text/encodings.h"
#include "text/topics.h"

// The most lines a table holds: the generated unit's 16-bit sums (line + 23) stay in range.
constexpr int max_lines = 32766;
// The bytes kept of each line; the rest of a longer line is cut.
constexpr size_t line_bytes = 80;
// The most characters of a wrapped line, so that none fills row 24 (which scrolls a DOS screen).
constexpr size_t wrap_width = 79;

// Which line ends a text is read by: its own (the more frequent kind decides), or those named.
enum class LineRules {
  own,
  dos,    // CR line ends and the DOS bytes as they are always, as DOS read every text
  linux,  // CR, LF and CR LF all end lines, and tabs are widened
};

// How a text is read, and what the user is told of it.
struct TextRules {
  LineRules lines = LineRules::own;
  Encoding encoding = Encoding::detect;  // what its bytes are
  CodePage page = CodePage::cp437;       // what they are stored as
  bool wrap = false;    // a line longer than wrap_width goes on over the next stored lines
  bool quiet = false;   // no notes on how it was read
  bool strict = false;  // a text not stored as it was written is refused
  bool topics = false;  // its topic markup is read (topics.h); else it is plain text
};

// How many of the characters a loss is of, and of its lines, a note names.
constexpr size_t named_characters = 5;
constexpr size_t named_lines = 3;

// The first characters a loss is of, each once, with the line it first came on (0 where a
// line's conversion names them, before the line has its number).
struct LostChars {
  struct Char {
    char32_t ch;
    int line;
  };
  std::array<Char, named_characters> first{};
  size_t size = 0;
  void add(char32_t ch, int line = 0) {
    if (size == named_characters) return;
    for (size_t at = 0; at < size; ++at) {
      if (first[at].ch == ch) return;
    }
    first[size++] = {ch, line};
  }
};

// What a text lost in one way: how often, the first lines where, and the characters lost.
struct Loss {
  int count = 0;
  int first_line = 0;
  std::array<int, named_lines> lines{};
  size_t line_count = 0;
  LostChars chars;
  void add(int more, int line) {
    if (more <= 0) return;
    if (count == 0) first_line = line;
    count += more;
    if (line_count < named_lines && (line_count == 0 || lines[line_count - 1] != line))
      lines[line_count++] = line;
  }
  void add(int more, int line, const LostChars& which) {
    add(more, line);
    for (size_t at = 0; at < which.size; ++at) chars.add(which.first[at].ch, line);
  }
};

// How a text was read.
struct TextReading {
  bool lf_line_ends = false;  // LFs that follow no CR ended its lines, as CRs did
  int crs = 0;                // the CRs before the text's end, and the LFs that follow none,
  int lone_lfs = 0;           // counted where its own line ends chose its rules
  Encoding encoding = Encoding::cp437;  // what its bytes were read as
  CodePage page = CodePage::cp437;      // the code page its lines are stored in
  bool guessed = false;       // bytes beyond ASCII that are no UTF-8, taken as the page's unasked
  bool looks_cp1252 = false;  // and they look like Windows' ANSI code page (convert.h)
  std::optional<ByteOrder> unmarked_utf16;  // read as UTF-16 by its NULs, having no mark
  Loss replaced;                            // characters the page lacks, stored as '?'
  Loss invalid;             // bytes of UTF-8 that are part of no character, stored as '?'
  Loss dropped;             // combining marks that compose to nothing the page holds
  Loss plain;               // typographic characters stored as their plain forms
  Loss cut;                 // lines longer than line_bytes, cut there
  int ctrl_z_line = 0;      // the line a Ctrl-Z ended the text on, where text came after it,
  int lines_after_end = 0;  // and how many lines that text held, not read
  // A Linux text has its tabs widened to every 8 columns.
  bool linux_text() const { return lf_line_ends || encoding != Encoding::cp437; }
  // It ended lines both ways and was read by the DOS rules, so its lone LFs stayed inside lines
  // (the Linux rules end a line at each of a CR, a CR LF and an LF, as their writers meant).
  bool lone_lfs_kept() const { return !lf_line_ends && crs > 0 && lone_lfs > 0; }
};

class LineSplitter;

// The stored lines, their starts, and how they were read. Only the loader fills a table (see
// loader.h); an empty one has no lines.
class LineTable {
 public:
  int lines() const { return starts_.empty() ? 0 : static_cast<int>(starts_.size()) - 1; }
  // Stored line n, 1 <= n <= lines().
  std::string_view line(int n) const {
    return {bytes_.get() + starts_[n - 1], starts_[n] - starts_[n - 1]};
  }
  const TextReading& reading() const { return reading_; }
  // Its topics and links, read with TextRules::topics; else none.
  const Topics& topics() const { return topics_; }
  // Where and why its topic markup is at fault, when that stopped the load (it has no lines).
  const std::optional<MarkupFault>& fault() const { return fault_; }
  // Gives back the storage of every line: the table is empty after.
  void release() { *this = LineTable(); }

 private:
  friend class LineSplitter;

  std::unique_ptr<char[]> bytes_;  // the lines back to back
  std::vector<uint32_t> starts_;   // where each begins, and where the last ends
  TextReading reading_;
  Topics topics_;
  std::optional<MarkupFault> fault_;
};
