#pragma once
// Splitting a text into the line table's lines, by the text-file rules, in one pass.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/candidates.h"
#include "text/convert.h"
#include "text/encodings.h"
#include "text/linetable.h"
#include "text/textscan.h"

// How loading ended: bad_markup when the text's topic markup is at fault (LineTable::fault).
enum class LoadResult { loaded, too_many_lines, stopped, bad_markup };

// Splits a text fed in blocks into lines and stores each, as it ends, in the form the viewer
// shows and the unit holds. Ctrl-Z ends the text, the end ends the last line. DOS rules: CR ends
// a line, an LF right after it is skipped, a lone LF is text. Linux rules: an LF ends a line
// too. Unless the rules are named, the text's own line ends choose: the CRs are counted, and the
// LFs that follow no CR; a text with more such LFs than CRs is read by the Linux rules, any
// other by the DOS rules. Unless its encoding is named, a text that begins with a byte-order
// mark of UTF-16, or whose first bytes have a NUL every second byte, is UTF-16; else its UTF-8
// characters beyond ASCII and its bytes of no character are counted, and it is UTF-8 where the
// first outnumber the second, else the DOS bytes as they are.
//
// Neither choice is known before the text ends, so each line is kept in the form of each way of
// reading it that is still open (candidates.h), where those differ: a line of ASCII without a
// tab is the same bytes in every one and is kept once; only a line with a tab or a byte beyond
// ASCII is converted, and only as far as it is stored. A way of reading that has more lines
// than a table holds is dropped as it passes the limit, and once none is left the text is too
// long however it is read and nothing more is wanted of it. What follows a Ctrl-Z is only
// counted, for the note on it.
class LineSplitter {
 public:
  // size: how long the text is, where that is known, so that its lines' room is taken once.
  explicit LineSplitter(TextRules rules = {}, uint64_t size = 0);
  // Takes the next block; false once nothing more is wanted.
  bool feed(std::string_view block);
  // Ends the text and fills table by the reading its counts choose, or says it is too long.
  LoadResult finish(LineTable& table);

 private:
  enum class End { cr, lone_lf, text };
  // The lines after the Ctrl-Z that ended the text, by one rule: those ended, and whether the
  // line open counts (the Ctrl-Z's own line where it holds text, any later one where it holds
  // a byte).
  struct After {
    uint64_t lines = 0;
    bool own_line = true;
    bool open = false;
    void byte(bool text) { open = open || text || !own_line; }
    void line_end() {
      lines += open || !own_line;
      own_line = open = false;
    }
  };
  struct Losses {
    Loss replaced, invalid, dropped, plain, cut;
  };

  void start_text(std::string_view head);
  bool wanted() const;
  void pass(std::string_view block);
  void split(std::string_view bytes);
  void split_part(std::string_view bytes);
  size_t plain_lines(std::string_view bytes, size_t n, size_t& at, size_t odd);
  void join_plain(std::string_view piece);
  void take(std::string_view bytes, bool odd);
  void start_writers(std::string_view bytes);
  void end_piece(End end);
  void join_piece();
  void add_piece(bool whole, bool at_end);
  void add_dos_line();
  void put(Forms& forms, unsigned readings, Reading reading, std::string_view form,
           const Converted& lost);
  void end_text();
  void count_after_end(std::string_view bytes);
  void count(unsigned readings, const Converted& lost, size_t size);
  void check_room();
  void drop(unsigned readings);
  bool open(Reading reading) const { return (open_ & bit(reading)) != 0; }
  Reading chosen() const;
  LoadResult read_topics(LineTable& table) const;
  TextReading reading_of(Reading reading) const;

  const TextRules rules_;
  const bool whole_;    // lines are kept whole: to be wrapped, or to have their markup read
  const size_t limit_;  // the bytes stored of a line: line_bytes, or to wrap all a table holds
  unsigned open_;       // the readings the rules allow that are within the table's limits
  Candidates candidates_;
  BlockScan scan_;

  // The text's first bytes, until they tell whether it is UTF-16.
  std::string head_;
  bool started_ = false;
  std::optional<Utf16Decoder> utf16_;
  std::optional<ByteOrder> unmarked_utf16_;
  std::string decoded_;

  uint64_t crs_ = 0;
  uint64_t lone_lfs_ = 0;
  Utf8Check utf8_;
  bool checks_utf8_;      // the text's UTF-8 tells its encoding
  bool skip_lf_ = false;  // the last block ended with a CR, whose LF the next may begin with
  bool at_start_ = true;  // nothing of the text taken yet
  bool ended_ = false;    // a Ctrl-Z ended the text

  // The piece open: its bytes up to the next line end of any kind, kept as they come (to the
  // limit); where they read otherwise, written by these once a tab or byte beyond ASCII comes.
  uint64_t piece_size_ = 0;
  bool odd_ = false;  // it holds a tab or a byte beyond ASCII
  LineWriter tabs_;   // the bytes as they are, tabs widened
  LineWriter converted_;
  bool tabs_on_ = false;
  bool converted_on_ = false;
  // The DOS line open, once a lone LF has ended a piece of it: its bytes so far, and converted.
  bool joined_ = false;
  std::string dos_kept_;
  uint64_t dos_size_ = 0;
  LineWriter dos_converted_;
  bool dos_converted_on_ = false;

  // The lines so far by each rule, what each reading lost and, to wrap, its bytes.
  uint64_t dos_lines_ = 0;
  uint64_t linux_lines_ = 0;
  Losses losses_[reading_count];
  uint64_t stored_[reading_count] = {};
  // Where a Ctrl-Z ended the text, by each rule, and what came after it.
  uint64_t ctrl_z_dos_line_ = 0;
  uint64_t ctrl_z_linux_line_ = 0;
  After after_dos_, after_linux_;
  bool text_after_end_ = false;  // a byte other than CR, LF and Ctrl-Z came after it
  bool after_cr_ = false;        // the last byte after it was a CR
};
