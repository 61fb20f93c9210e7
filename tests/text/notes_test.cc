#include "text/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run.h"
#include "text/loader.h"

namespace {

std::vector<std::string> words_of(const std::string& text, TextRules rules = {}) {
  LineTable table;
  load_text(text, table, rules);
  std::vector<std::string> words;
  for (const TextNote& note : reading_notes("notes.txt", table.reading()))
    words.push_back(note.words + (note.loss ? "" : " (no loss)"));
  return words;
}

}  // namespace

TEST(ReadingNotes, SayOnlyWhatWasNotKeptAsWritten) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* label;
    std::string text;
    Words words;
    TextRules rules = {};
  } cases[] = {
      {"a DOS text", "abc\r\ndef\r\n", {}},
      {"an LF text read as expected", "abc\ndef\n", {}},
      {"UTF-8 that code page 437 holds", "Caf\xC3\xA9\n", {}},
      {"mixed, read by LF: each line ends as written", "a\nb\nc\r\nd\n", {}},
      {"a lone CR, read by LF", "a\nb\rc\nd\n", {}},
      {"mixed, read by the DOS rules",
       "a\r\nb\nc\r\n",
       {"notes.txt mixes line ends (2 CRs, 1 lone LF): read by the DOS rules, each lone LF inside "
        "its line; --linux ends a line at each."}},
      {"mixed, but the rules were named", "a\r\nb\nc\r\n", {}, {.lines = LineRules::linux}},
      {"characters code page 437 lacks",
       "ok\nstill ok\n\xE2\x82\xAC\xE2\x82\xAC\n\xF0\x9F\x98\x80\n",
       {"notes.txt: 3 characters that code page 437 lacks, stored as '?': '\u20AC' (U+20AC) on "
        "line 3, '\U0001F600' (U+1F600) on line 4 and 1 more."}},
      {"UTF-8 with a bad byte, an accent with no letter, a long line",
       "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cq\xE2\x80\x9D \xFF\nx\xCC\x81\n" +
           std::string(90, 'y') + "\n",
       {"notes.txt: 1 byte of no UTF-8 character, stored as '?': 0xFF on line 1.",
        "notes.txt: 1 accent with no code page 437 letter, dropped: U+0301 on line 2.",
        "notes.txt: 3 typographic characters that code page 437 lacks, stored as plain forms: "
        "'\u2014' (U+2014) on line 1, '\u201C' (U+201C) on line 1 and '\u201D' (U+201D) on "
        "line 1.",
        "notes.txt: 1 line longer than 80 characters, cut there: line 3 (--wrap wraps them)."}},
      {"a DOS text's long lines",
       "a\r\n" + std::string(81, 'y') + "\r\n" + std::string(100, 'z'),
       {"notes.txt: 2 lines longer than 80 characters, cut there: lines 2 and 3 (--wrap wraps "
        "them)."}},
      {"a DOS text's code page 437", "Caf\x82 \xC9\xCD\xBB\r\n", {}},
      {"a Linux text's bytes beyond ASCII that are no UTF-8",
       "Caf\x82\n",
       {"notes.txt holds bytes that are no UTF-8: read as code page 437; --encoding names its "
        "encoding (cp437, utf-8, utf-16, latin1, cp1252, iso-8859-15, cp850)."}},
      {"the first five characters, each once, and the first three lines",
       "\u20AC\u20AC\n\u0100\n\u0152\n\u2713\n\u4E2D\n\U0001F600\n" +
           [] {
             std::string lines;
             for (int n = 0; n < 5; ++n) lines += std::string(81, 'y') + "\n";
             return lines;
           }(),
       {"notes.txt: 7 characters that code page 437 lacks, stored as '?': '\u20AC' (U+20AC) on "
        "line 1, '\u0100' (U+0100) on line 2, '\u0152' (U+0152) on line 3, '\u2713' (U+2713) on "
        "line 4, '\u4E2D' (U+4E2D) on line 5 and 2 more.",
        "notes.txt: 5 lines longer than 80 characters, cut there: lines 7, 8, 9 and 2 more (--wrap "
        "wraps them)."}},
      {"Latin-1 guessed as code page 437",
       "Gr\xFC\xDF"
       "e\n",
       {"notes.txt holds bytes that are no UTF-8: read as code page 437; --encoding names its "
        "encoding (cp437, utf-8, utf-16, latin1, cp1252, iso-8859-15, cp850)."}},
      {"an ellipsis whose plain form fills the line",
       std::string(77, 'x') + "\xE2\x80\xA6\n",
       {"notes.txt: 1 typographic character that code page 437 lacks, stored as plain forms: "
        "'\u2026' (U+2026) on line 1."}},
      {"an ellipsis whose plain form passes 80 bytes",
       "a\n" + std::string(78, 'x') + "\xE2\x80\xA6\n",
       {"notes.txt: 1 typographic character that code page 437 lacks, stored as plain forms: "
        "'\u2026' (U+2026) on line 2.",
        "notes.txt: 1 line longer than 80 characters, cut there: line 2 (--wrap wraps them)."}},
      {"a CR LF text in Windows' ANSI code page",
       "\x93Hi\x94 \x96 \x85\r\nok\r\n",
       {"notes.txt holds bytes that are no UTF-8 and look like Windows' cp1252 (curly quotes, "
        "dashes): read as code page 437; --encoding cp1252 reads them so, --encoding cp437 as "
        "they are."}},
      {"an LF text in it",
       "\x93Hi\x94\n",
       {"notes.txt holds bytes that are no UTF-8 and look like Windows' cp1252 (curly quotes, "
        "dashes): read as code page 437; --encoding cp1252 reads them so, --encoding cp437 as "
        "they are."}},
      {"code page 437 letters at 0x80-0x9F besides those",
       "K\x94ln \x81"
       "ber\r\n",
       {}},
      {"code page 437 named", "\x93Hi\x94\r\n", {}, {.encoding = Encoding::cp437}},
      {"the encoding named", "Caf\xE9\r\n", {}, {.encoding = Encoding::latin1}},
      {"text after a Ctrl-Z",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"notes.txt: a Ctrl-Z on line 2 ends the text; 2 lines after it were not read."}},
      {"a Linux text's Ctrl-Z at the start of a line",
       "1\n2\n\x1a"
       "3\n",
       {"notes.txt: a Ctrl-Z on line 3 ends the text; 1 line after it was not read."}},
      {"a UTF-16 text's Ctrl-Z",
       std::string("\xFF\xFE"
                   "a\0\n\0\x1a\0"
                   "b\0",
                   10),
       {"notes.txt: a Ctrl-Z on line 2 ends the text; 1 line after it was not read."}},
      {"only line ends and Ctrl-Zs after a Ctrl-Z", "a\r\n\x1a\r\n\x1a\x1a\n", {}},
      {"UTF-16 without a byte-order mark",
       std::string("h\0i\0\n\0", 6),
       {"notes.txt has a NUL in every second byte and no byte-order mark: read as little-endian "
        "UTF-16. (no loss)"}},
      {"80 letters, each with two combining marks",
       [] {
         std::string text;
         for (int n = 0; n < 80; ++n) text += "e\xCC\x81\xCC\x82";
         return text + "\n";
       }(),
       {"notes.txt: 80 accents with no code page 437 letter, dropped: U+0302 on line 1 and 79 "
        "more."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(words_of(c.text, c.rules), c.words);
  }
}

TEST(ReadingNotes, QuietDropsThemAndStrictRefusesTheText) {
  LineTable table;
  load_text("a\r\nb\nc\r\n\xE2\x82\xAC\r\n", table);
  const size_t before = queued_after_run(stderr).size();
  report_reading("notes.txt", table.reading(), {.quiet = true});
  EXPECT_EQ(queued_after_run(stderr).size(), before) << "quiet";
  report_reading("notes.txt", table.reading(), {});
  EXPECT_EQ(queued_after_run(stderr).size(), before + 2) << "one line each";
  EXPECT_EXIT(
      report_reading("notes.txt", table.reading(), {.quiet = true, .strict = true}),
      ::testing::ExitedWithCode(1),
      "mixes line ends.*\n.*stored as '\\?'.*\n.*--strict: notes.txt would not be kept as it "
      "is written; nothing was written");
  load_text(
      "a\r\n\x1a"
      "b\r\n",
      table);
  EXPECT_EXIT(report_reading("notes.txt", table.reading(), {.strict = true}),
              ::testing::ExitedWithCode(1), "a Ctrl-Z on line 2 ends the text")
      << "text not read after a Ctrl-Z";
  load_text("a\r\n", table);
  report_reading("notes.txt", table.reading(), {.strict = true});
  SUCCEED() << "a text kept as written passes --strict";
}
