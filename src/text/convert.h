#pragma once
// Texts in a DOS code page: UTF-8 recognised, other encodings and UTF-8 converted, tabs expanded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepages.h"
#include "text/encodings.h"
#include "text/linetable.h"

// Counts the UTF-8 of a text fed in pieces: its multi-byte characters, and the bytes that are
// part of none (each one, as the conversion makes each one '?').
class Utf8Check {
 public:
  void feed(std::string_view bytes);
  // Whether the text so far is valid UTF-8 with at least one character beyond ASCII.
  bool converts() const { return invalid_ == 0 && need_ == 0 && valid_ > 0; }
  // Whether it reads as UTF-8: its characters beyond ASCII outnumber the bytes of none, a
  // character cut short by the end among those.
  bool reads_as_utf8() const { return valid_ > invalid_ + held_; }
  // Whether the text so far ends inside a character, which the next bytes may finish.
  bool mid_character() const { return need_ > 0; }
  // Whether it holds any byte beyond ASCII.
  bool beyond_ascii() const { return valid_ > 0 || invalid_ > 0 || held_ > 0; }
  // Whether its bytes 0x80-0x9F are all, and at least one, what Windows' ANSI code page (cp1252)
  // makes its punctuation there: the euro, the ellipsis, curly quotes, the bullet, the dashes
  // and the trade mark. Code page 437 has letters there, and a text in it seldom does without
  // the others.
  bool looks_cp1252() const {
    // 0x80, 0x85, 0x91-0x97 and 0x99.
    constexpr uint32_t punctuation = 1u << 0x00 | 1u << 0x05 | 0x7Fu << 0x11 | 1u << 0x19;
    return c1_ != 0 && (c1_ & ~punctuation) == 0;
  }

 private:
  uint64_t valid_ = 0;
  uint64_t invalid_ = 0;
  uint32_t c1_ = 0;                   // the bytes 0x80-0x9F seen, a bit each
  int need_ = 0;                      // continuation bytes still to come
  int held_ = 0;                      // bytes of the character begun so far
  uint8_t low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
};

// What converting a line left out or changed.
struct Converted {
  int replaced = 0;  // characters that the code page lacks, stored as '?'
  int invalid = 0;   // bytes of UTF-8 that are part of no character, stored as '?'
  int dropped = 0;   // combining marks that compose with their letter to nothing it holds
  int plain = 0;     // typographic characters stored as their plain forms (a dash as '-')
  bool cut = false;  // more of the line came once limit bytes were stored
  // The first of each, for the notes (a byte of no character as its value).
  LostChars replaced_chars{}, invalid_bytes{}, dropped_marks{}, plain_chars{};
};

// Builds the stored form of one line from its bytes, fed in as many pieces as they come in. The
// bytes are in encoding: DOS bytes as they are (Encoding::cp437, whatever the page), a single-byte
// encoding, or else UTF-8, converted to page (a character the page lacks becomes its plain form,
// or '?'; a letter and a combining mark become the page's letter). With tabs each tab is widened to
// the next multiple of 8 columns; without, it stays a tab, to be widened where the line is laid
// out, and no glyph stands at its byte. At most limit bytes are stored; the marks that come right
// after the last character stored still join it, and each is counted where it joins nothing.
// Past that nothing of the line is looked at, so a line costs what it stores.
class LineWriter {
 public:
  LineWriter(Encoding encoding, CodePage page, bool tabs, size_t limit)
      : encoding_(encoding), page_(page), tabs_(tabs), limit_(limit) {}
  // Starts a line whose first `seen` bytes were ASCII without a tab, of which `kept` are the
  // first, at most limit. At the start of a text a first U+FEFF is its byte-order mark, dropped.
  void start(std::string_view kept, uint64_t seen, bool at_text_start = false);
  void feed(std::string_view bytes);
  // The line has ended: the bytes of a character it left unfinished are part of none.
  void end();
  std::string_view form() const { return out_; }
  const Converted& lost() const { return lost_; }
  // Whether the line holds anything, a dropped byte-order mark aside.
  bool began() const { return began_; }

 private:
  bool full() const { return out_.size() >= limit_; }
  // Decodes UTF-8; an unfinished character at the end stays unread unless the line ends there.
  // Returns the bytes read.
  size_t decode(std::string_view text, bool line_ends);
  void byte(char ch);
  void character(char32_t ch);
  void mark(char32_t ch);
  void no_character(uint8_t byte);
  void blanks(size_t count);
  void cut();

  Encoding encoding_;
  CodePage page_;
  bool tabs_;
  size_t limit_;
  std::string out_;
  std::string held_;            // the first bytes of a UTF-8 character, until the rest comes
  int letter_ = -1;             // where the last character stored stands, while a mark may join it,
  char32_t letter_char_ = 0;    // and which character it is
  bool letter_lacked_ = false;  // the page lacks it: it stands as '?',
  bool letter_named_ = false;   // and it was first named among the lost characters there
  bool done_ = false;           // cut: nothing more of the line matters
  bool at_mark_ = false;        // the next character may be the text's byte-order mark
  bool began_ = false;
  Converted lost_;
};

// The stored form of a whole line's bytes, appended to out, at most `limit` bytes (LineWriter).
Converted convert_line(std::string_view raw, Encoding encoding, CodePage page, bool tabs,
                       size_t limit, std::string& out);
