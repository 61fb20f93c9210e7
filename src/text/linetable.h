#pragma once
// The line table: the input text, one entry of at most 80 bytes per line. A file's lines are read
// from the file when they are asked for, through one reused buffer, and checked against what was
// loaded; where they begin is found as they are asked for too, forward from the first line or
// back from the end. A stream's lines are kept in memory (the part of each line that can be
// shown).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/bytescan.h"
#include "text/convert.h"
#include "text/encodings.h"

class InputFile;

// The most lines a table holds: the generated unit's 16-bit sums (line + 23) stay in range.
constexpr int max_lines = 32766;
// The bytes kept of each line; the rest of a longer line is skipped.
constexpr size_t line_bytes = 80;
// A file is read in blocks of this size, and its lines are read back a block or two at a time:
// small enough that the buffer costs few fresh pages, large enough that a read costs little.
constexpr size_t block_size = 16 * 1024;
// The bytes from a line's start that decide what is stored of it: its first bytes and the byte
// that ends it.
constexpr uint64_t line_window = max_raw_line + 1;

// Which rules a text is read by, and what the user is told of it.
struct TextRules {
  bool dos_only = false;    // CR line ends and code page 437 always, as DOS read every text
  bool linux_only = false;  // CR, LF and CR LF all end lines, and tabs are widened
  bool quiet = false;       // no notes on how it was read
  bool strict = false;      // a text not stored as it was written is refused
  Encoding encoding = Encoding::detect;  // what its bytes are
  bool wrap = false;  // a line longer than wrap_width goes on over the next stored lines
};

// The most characters of a wrapped line, so that none fills row 24 (which scrolls a DOS screen).
constexpr size_t wrap_width = 79;

// What a text lost in one way: how often, and the first line where.
struct Loss {
  int count = 0;
  int first_line = 0;
  void add(int more, int line) {
    if (more > 0 && count == 0) first_line = line;
    count += more;
  }
};

// How a text was read.
struct TextReading {
  bool lf_line_ends = false;  // LFs that follow no CR ended its lines, as CRs did
  int crs = 0;                // the CRs before the text's end, and the LFs that follow none,
  int lone_lfs = 0;           // counted where its own line ends chose its rules
  // What its bytes were read as; a UTF-16 text's lines are kept as UTF-8.
  Encoding encoding = Encoding::cp437;
  bool guessed = false;  // bytes beyond ASCII that are no UTF-8, taken as code page 437 unasked
  Loss replaced;         // characters code page 437 lacks, stored as '?'
  Loss invalid;          // bytes of UTF-8 that are part of no character, stored as '?'
  Loss dropped;          // combining marks that compose to nothing code page 437 holds
  Loss cut;              // lines longer than line_bytes, cut there
  // What its stored lines are converted from.
  Encoding lines_in() const { return encoding == Encoding::utf16 ? Encoding::utf8 : encoding; }
  // A Linux text also has its tabs widened to every 8 columns.
  bool linux_text() const { return lf_line_ends || encoding != Encoding::cp437; }
  // It ended lines both ways, so one of them was read otherwise than its writer meant.
  bool mixed_line_ends() const { return crs > 0 && lone_lfs > 0; }
};

class LineTable {
 public:
  LineTable();
  ~LineTable();
  LineTable(LineTable&&) noexcept;
  LineTable& operator=(LineTable&&) noexcept;

  int lines() const { return counted_ ? counted_lines_ : static_cast<int>(starts_.size()); }
  // Stored line n, 1 <= n <= lines(); valid until the next call. A file that no longer holds
  // what was loaded there ends the run, with a word on why.
  std::string_view line(int n) const;
  const TextReading& reading() const { return reading_; }
  // Adds a line as it is to be stored (a DOS text built by hand).
  void add(std::string_view line);
  void release();

  // Building a table: the splitter and the loader fill it through these.
  // A line begins at offset at of the file, or of the kept bytes; starts ascend.
  void add_start(uint64_t at) { add_found(at); }
  void clear_starts();
  // Line n + 1 is joined to line n, an LF between them, for each n whose bit n - 1 is set; the
  // kept lines' bytes are kept up to cap of each.
  void join_lines(const std::vector<uint64_t>& joined, size_t cap);
  // The bytes kept of the lines when they are not read back from a file.
  size_t kept_size() const { return kept_.size(); }
  void keep(std::string_view bytes) { kept_.append(bytes); }
  void cut_kept(size_t size) { kept_.resize(size); }
  // What the next block of the file held of the text as it was loaded, from the first block on.
  void add_check(uint64_t check) { checks_.push_back(check); }
  // The text is loaded: how it was read, what ends its lines, and where it ends.
  void finish(const TextReading& reading, LineEnds ends, uint64_t text_end);
  // Its lines, counted but not yet found, are in a file: their starts are found as they are
  // asked for.
  void finish_counted(const TextReading& reading, LineEnds ends, uint64_t text_end, int lines);
  // The lines are read back from file, through buffer (two blocks), whose first held bytes of
  // the file's start as they were loaded.
  void read_back_from(std::unique_ptr<InputFile> file, std::unique_ptr<char[]> buffer,
                      size_t held = 0);
  // The input as messages name it.
  void set_name(std::string name) { name_ = std::move(name); }
  // Wraps each kept line longer than wrap_width at its last blank that leaves at most
  // wrap_width characters before it (the blank goes), or at wrap_width where there is none; the
  // stored lines are then kept as they are shown. Counts what the lines lost in conversion. False
  // when that makes more than max_lines lines.
  bool wrap_lines();
  // Counts, once, what the lines lost as they were stored: a Linux text's characters that became
  // '?' and marks dropped, and the lines cut.
  void count_losses();

 private:
  // How far the search forward for a file's line starts has got.
  struct Scan {
    uint64_t at = 0;          // what is searched next
    uint64_t line_start = 0;  // where the line whose end is not yet found begins
    bool skip_lf = false;     // the bytes before at ended with a CR: an LF at at goes with it
    bool after_cr = false;    // the byte before at is a CR
    Loss long_lines;          // of the lines found, those longer than line_bytes
  };
  // Where line n begins, in the file or in kept_.
  uint64_t start(int n) const;
  uint64_t front_start(int n) const;
  // Finds, in a file, where line n begins: forward from the lines found from the first, or back
  // from those found from the end, whichever is nearer.
  uint64_t found_start(int n) const;
  // Finds line starts forward until there are at least n.
  void find_forward(int n) const;
  int lines_found() const { return static_cast<int>(starts_.size()); }
  void add_found(uint64_t at) const;
  // Where the line before the one that begins at `before` begins: just past the last line end
  // that ends before it, or 0.
  uint64_t start_before(uint64_t before) const;
  std::string_view raw(int n) const;
  // Makes the buffer hold the bytes from at, read if they are not held; returns them, to the end
  // of the buffer or of the text.
  std::string_view bytes_from(uint64_t at) const;
  // Reads blocks first to last (at most two) of the file into buffer_, each checked against what
  // was loaded.
  void read_blocks(uint64_t first, uint64_t last) const;
  bool holds_block(uint64_t block) const;
  // Converts line n of a Linux text into converted_; returns what it lost.
  Converted convert(int n) const;
  [[noreturn]] void changed() const;

  // Each line's start, its low 32 bits, and its high ones once a line starts past 4 GB; a
  // counted file's from the first line on, as far as they are found.
  mutable std::vector<uint32_t> starts_;
  mutable std::vector<uint32_t> high_starts_;
  mutable bool wide_ = false;
  bool counted_ = false;   // the lines are counted and their starts found as they are needed:
  int counted_lines_ = 0;  // so many
  mutable Scan scan_;
  mutable std::vector<uint64_t> back_starts_;  // the last lines' starts, found back from the end
  bool losses_counted_ = false;
  std::string kept_;                 // the lines' bytes, when they are not read from a file
  std::unique_ptr<InputFile> file_;  // the file they are read from
  std::string name_;                 // its name, to say what changed
  TextReading reading_;
  LineEnds line_ends_ = LineEnds::cr;       // what ends a line read back from the file
  bool joined_ = false;                     // lines split by every line end were joined since
  bool shown_as_kept_ = false;              // the kept lines are stored as shown: wrapped
  uint64_t text_end_ = 0;                   // where the text ends in the file
  std::vector<uint64_t> checks_;            // of each block of the file, by its number
  mutable std::unique_ptr<char[]> buffer_;  // two blocks, the last ones read of the file
  mutable uint64_t buffer_start_ = 0;
  mutable size_t buffer_size_ = 0;
  mutable std::string converted_;  // the line last converted
};
