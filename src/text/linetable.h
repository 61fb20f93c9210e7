#pragma once
// The line table: the input text in memory, one entry of at most 80 bytes per line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most lines a table holds: the generated unit's 16-bit sums (line + 23) stay in range.
constexpr int max_lines = 32766;
// The bytes kept of each line; the rest of a longer line is skipped.
constexpr size_t line_bytes = 80;

class LineTable {
 public:
  int lines() const { return static_cast<int>(ends_.size()); }
  // Stored line n, 1 <= n <= lines().
  std::string_view line(int n) const {
    size_t begin = n == 1 ? 0 : ends_[n - 2];
    return std::string_view(bytes_).substr(begin, ends_[n - 1] - begin);
  }
  void add(std::string_view line);
  // Makes room for a text of about this many bytes, so that loading copies each line once.
  void reserve(size_t text_bytes);
  void release();

 private:
  std::string bytes_;           // every stored line, one after another
  std::vector<uint32_t> ends_;  // where each line ends in bytes_
};

// How loading ended.
enum class LoadResult { loaded, too_many_lines, out_of_memory };

// Splits text into lines by the text-file rules: CR ends a line, an LF right after it is
// skipped, a lone LF is text, Ctrl-Z ends the text, the end ends the last line. Fed in blocks.
class LineSplitter {
 public:
  explicit LineSplitter(LineTable& table) : table_(table) {}
  // Takes the next block; false once nothing more is wanted (Ctrl-Z seen, or table full).
  bool feed(std::string_view block);
  // Ends the text.
  LoadResult finish();

 private:
  void take(std::string_view bytes);
  void end_line(std::string_view tail);

  LineTable& table_;
  std::string current_;  // the start of a line that runs on into the next block
  bool skip_lf_ = false;
  bool ended_ = false;
  bool overflow_ = false;
};

// Loads text into table.
LoadResult load_text(std::string_view text, LineTable& table);
// Loads the file name into table; a refused open, read or close ends the run.
LoadResult load_file(const std::string& name, LineTable& table);
