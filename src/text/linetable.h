#pragma once
// The line table: the input text, one entry of at most 80 bytes per line. A file's lines are read
// from the file when they are asked for, through one reused buffer, and checked against what was
// loaded; a stream's are kept in memory (the part of each line that can be shown).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/convert.h"

class InputFile;

// The most lines a table holds: the generated unit's 16-bit sums (line + 23) stay in range.
constexpr int max_lines = 32766;
// The bytes kept of each line; the rest of a longer line is skipped.
constexpr size_t line_bytes = 80;

// Which rules a text is read by.
struct TextRules {
  bool dos_only = false;  // CR line ends and code page 437 always, as DOS read every text
};

// How a text was read.
struct TextReading {
  bool lf_line_ends = false;  // it held LFs and no CR, so LF ended its lines
  bool utf8 = false;          // it was UTF-8, converted to code page 437
  int replaced = 0;           // characters code page 437 lacks, stored as '?'
  int first_replaced = 0;     // the line of the first of them
  // A Linux text also has its tabs widened to every 8 columns.
  bool linux_text() const { return lf_line_ends || utf8; }
};

class LineTable {
 public:
  LineTable();
  ~LineTable();
  LineTable(LineTable&&) noexcept;
  LineTable& operator=(LineTable&&) noexcept;

  int lines() const { return static_cast<int>(starts_.size()); }
  // Stored line n, 1 <= n <= lines(); valid until the next call. A file that no longer holds
  // what was loaded there ends the run, with a word on why.
  std::string_view line(int n) const;
  const TextReading& reading() const { return reading_; }
  // Adds a line as it is to be stored (a DOS text built by hand).
  void add(std::string_view line);
  void release();

 private:
  friend class LineSplitter;
  friend struct Loader;
  // What a file's block held when it was loaded.
  struct BlockCheck {
    uint64_t block;
    uint64_t check;
  };
  // Where line n begins, in the file or in kept_.
  uint64_t start(int n) const;
  void add_start(uint64_t at);
  void add_starts(const uint64_t* at, size_t count);
  void clear_starts();
  std::string_view raw(int n) const;
  // Reads blocks first to last of the file into buffer_, each checked against what was loaded.
  void read_blocks(uint64_t first, uint64_t last) const;
  // Converts line n of a Linux text into converted_; returns how many characters became '?'.
  int convert(int n) const;
  [[noreturn]] void changed() const;

  std::vector<uint32_t> starts_;       // each line's start, its low 32 bits
  std::vector<uint32_t> high_starts_;  // and its high ones, once a line starts past 4 GB
  bool wide_ = false;
  std::string kept_;                 // the lines' bytes, when they are not read from a file
  std::unique_ptr<InputFile> file_;  // the file they are read from
  std::string name_;                 // its name, to say what changed
  TextReading reading_;
  char line_end_ = '\r';            // what ends a line read back from the file
  uint64_t text_end_ = 0;           // where the text ends in the file
  std::vector<BlockCheck> checks_;  // of the blocks that hold the lines' first bytes, in order
  mutable std::unique_ptr<char[]> buffer_;  // two blocks, the last ones read of the file
  mutable uint64_t buffer_start_ = 0;
  mutable size_t buffer_size_ = 0;
  mutable std::string converted_;  // the line last converted
};

// How loading ended.
enum class LoadResult { loaded, too_many_lines, stopped };

// Splits a text fed in blocks into lines. DOS rules: CR ends a line, an LF right after it is
// skipped, a lone LF is text. A text with no CR at all is read with LF as its line end instead.
// Ctrl-Z ends the text, the end ends the last line.
class LineSplitter {
 public:
  // keep: the lines' bytes are kept in the table; otherwise they stay in the file being fed.
  explicit LineSplitter(LineTable& table, TextRules rules = {}, bool keep = true);
  // Takes the next block; false once nothing more is wanted (Ctrl-Z seen, or table full).
  bool feed(std::string_view block);
  // Ends the text and records how it was read.
  LoadResult finish();

 private:
  friend struct Loader;
  void take(std::string_view bytes);
  bool end_line(uint64_t next_start);
  void overflow();
  void split_file(char line_end, std::string_view bytes, uint64_t at);
  void split_lf(std::string_view bytes, uint64_t at);
  void split_cr(std::string_view bytes, uint64_t at);
  void switch_to_cr(uint64_t cr_at);
  bool open_line() const;

  LineTable& table_;
  const TextRules rules_;
  const bool keep_;
  bool cr_rules_;
  uint64_t at_ = 0;          // offset of the block being split; after it, how far the text goes
  uint64_t line_start_ = 0;  // where the current line began, as an offset in what was fed
  size_t kept_start_ = 0;    // and in kept_, when the lines' bytes are kept
  std::string text_head_;    // the text's first bytes, the first line if a CR turns up late
  char first_[3] = {};       // its first three, to tell a byte-order mark alone
  size_t first_size_ = 0;
  Utf8Check utf8_;
  bool saw_lf_ = false;
  bool skip_lf_ = false;
  bool ended_ = false;
  bool overflow_ = false;
};

// Told how far loading has got (bytes read, and the size, 0 when unknown); false stops it.
using LoadProgress = std::function<bool(uint64_t done, uint64_t size)>;

// Loads text into table.
LoadResult load_text(std::string_view text, LineTable& table, TextRules rules = {});
// Loads the file name ("-": standard input) into table; a refused open or read, and running out
// of memory, end the run with the run-time error report. A regular file is read up to the size
// it had when opened; progress, told after each block, may stop the load.
LoadResult load_file(const std::string& name, LineTable& table, TextRules rules = {},
                     const LoadProgress& progress = {});

// The words that tell the user how a text read as a Linux text was read: empty for a DOS text.
std::string reading_note(const std::string& name, const TextReading& reading);
