#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "temp_dir.h"
#include "text/linesplitter.h"
#include "text/loader.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> stored(const LineTable& table) {
  std::vector<std::string> lines;
  for (int n = 1; n <= table.lines(); ++n) lines.emplace_back(table.line(n));
  return lines;
}

// Loads text by rules in memory, and from a file, and checks that both store lines; returns
// the first.
LineTable loaded_alike(const std::string& text, TextRules rules,
                       const std::vector<std::string>& lines) {
  LineTable whole;
  EXPECT_EQ(load_text(text, whole, rules), LoadResult::loaded);
  EXPECT_EQ(stored(whole), lines);
  TempDir dir;
  const std::string name = dir.path() + "/text";
  std::ofstream(name, std::ios::binary) << text;
  LineTable from_file;
  EXPECT_EQ(load_file(name, from_file, rules), LoadResult::loaded);
  EXPECT_EQ(stored(from_file), lines) << "from a file";
  EXPECT_EQ(from_file.reading().crs, whole.reading().crs) << "from a file";
  EXPECT_EQ(from_file.reading().lone_lfs, whole.reading().lone_lfs) << "from a file";
  EXPECT_EQ(from_file.reading().encoding, whole.reading().encoding) << "from a file";
  return whole;
}

std::string many_lines(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "x\r\n";
  return text;
}

}  // namespace

TEST(LineSplitter, TextFileLineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* label;
    std::string text;
    Lines lines;
    TextRules rules = {};
  } cases[] = {
      {"empty file", "", {}},
      {"Ctrl-Z first",
       "\x1a"
       "abc\r\n",
       {}},
      {"CR LF ends a line, no extra entry", "abc\r\ndef\r\n", {"abc", "def"}},
      {"last line without a line end", "abc\r\ndef", {"abc", "def"}},
      {"CR alone ends a line", "abc\rdef\r", {"abc", "def"}},
      {"a lone LF is text", "abc\ndef\r\n", {"abc\ndef"}},
      {"LF-only file by the DOS rules alone is one line",
       "a\nb\nc\n",
       {"a\nb\nc\n"},
       {.lines = LineRules::dos}},
      {"only the LF right after a CR is skipped", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"CR CR LF", "a\r\r\n", {"a", ""}},
      {"Ctrl-Z ends the text mid-line",
       "abc\x1a"
       "def\r\n",
       {"abc"}},
      {"Ctrl-Z after a line end",
       "abc\r\n\x1a"
       "def",
       {"abc"}},
      {"tab and control bytes are text",
       std::string("a\tb\0c\x7f\x01\r", 8),
       {std::string("a\tb\0c\x7f\x01", 7)}},
      {"80 bytes are kept", std::string(80, 'a') + "\r\n", {std::string(80, 'a')}},
      {"81st byte on is skipped", std::string(80, 'a') + "bcd\r\nz", {std::string(80, 'a'), "z"}},
      {"long last line with no line end", std::string(200, 'q'), {std::string(80, 'q')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable whole;
    EXPECT_EQ(load_text(c.text, whole, c.rules), LoadResult::loaded);
    EXPECT_EQ(stored(whole), c.lines);
    EXPECT_FALSE(whole.reading().linux_text());
    // The same text fed one byte at a time splits the same way.
    LineTable bytewise;
    LineSplitter splitter(c.rules);
    for (char ch : c.text) splitter.feed(std::string_view(&ch, 1));
    EXPECT_EQ(splitter.finish(bytewise), LoadResult::loaded);
    EXPECT_EQ(stored(bytewise), c.lines);
  }
}

TEST(LineSplitter, LinuxTexts) {
  using Lines = std::vector<std::string>;
  const std::string e_acute = "\xC3\xA9";  // é in UTF-8; 0x82 in code page 437
  struct Case {
    const char* label;
    std::string text;
    Lines lines;
    bool lf_line_ends, utf8;
  } cases[] = {
      {"LF ends lines when there is no CR", "1\n2\n3\n", {"1", "2", "3"}, true, false},
      {"LF text: empty lines, last line open", "a\n\nb", {"a", "", "b"}, true, false},
      {"more lone LFs than CRs: every line end ends a line",
       "a\nb\r\nc\n",
       {"a", "b", "c"},
       true,
       false},
      {"a CR after Ctrl-Z does not count",
       "a\nb\x1a"
       "c\r\n",
       {"a", "b"},
       true,
       false},
      {"neither CR nor LF: read alike by both", "one line", {"one line"}, false, false},
      {"tabs to every 8 columns in an LF text",
       "a\tb\n\tc\n",
       {"a       b", "        c"},
       true,
       false},
      {"a tab near the end is cut at 80",
       std::string(78, 'x') + "\ty\n",
       {std::string(78, 'x') + "  "},
       true,
       false},
      {"UTF-8 in code page 437, DOS line ends", "Caf" + e_acute + "\r\n", {"Caf\x82"}, false, true},
      {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", {"\xDA\xC4\xBF"}, true, true},
      {"a leading byte-order mark is dropped",
       "\xEF\xBB\xBFhi\r\nthere\r\n",
       {"hi", "there"},
       false,
       true},
      {"a byte-order mark alone is an empty text", "\xEF\xBB\xBF", {}, false, true},
      {"a byte-order mark alone before Ctrl-Z too", "\xEF\xBB\xBF\x1a", {}, false, true},
      {"a byte-order mark and a line end: one empty line", "\xEF\xBB\xBF\n", {""}, true, true},
      {"UTF-8 with CR LF has its tabs widened too",
       "\t" + e_acute + "\r\n",
       {"        \x82"},
       false,
       true},
      {"typographic characters become plain",
       "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x98"
       "a\xE2\x80\x99\xE2\x80\xA6 \xE2\x80\xA2\xC2\xA0x\n",
       {"\"q\" - 'a'... *\xFFx"},  // the no-break space is the code page's own, 0xFF
       true,
       true},
      {"characters code page 437 lacks become ?",
       "\xE2\x82\xAC and \xF0\x9F\x98\x80\n",
       {"? and ?"},
       true,
       true},
      {"glyphs that would act as controls become ?",
       "\xE2\x97\x98\xE2\x99\xAA\xE2\x98\xBA\n",
       {"??\x01"},
       true,
       true},
      {"the 80-byte cut counts code page 437 bytes",
       [&] {
         std::string text;
         for (int n = 0; n < 100; ++n) text += e_acute;
         return text + "\n";
       }(),
       {std::string(80, '\x82')},
       true,
       true},
      {"invalid UTF-8 stays code page 437", "Caf\x82\n", {"Caf\x82"}, true, false},
      {"a surrogate is no UTF-8", "\xED\xA0\x80\n", {"\xED\xA0\x80"}, true, false},
      {"UTF-8 cut short by the end is none", "Caf\xC3", {"Caf\xC3"}, false, false},
      {"only what comes before Ctrl-Z must be UTF-8", e_acute + "\n\x1a\xFF", {"\x82"}, true, true},
      {"ASCII alone needs no converting", "plain\n", {"plain"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable whole;
    EXPECT_EQ(load_text(c.text, whole), LoadResult::loaded);
    EXPECT_EQ(stored(whole), c.lines);
    EXPECT_EQ(whole.reading().lf_line_ends, c.lf_line_ends);
    EXPECT_EQ(whole.reading().encoding == Encoding::utf8, c.utf8);
    LineTable bytewise;
    LineSplitter splitter;
    for (char ch : c.text) splitter.feed(std::string_view(&ch, 1));
    EXPECT_EQ(splitter.finish(bytewise), LoadResult::loaded);
    EXPECT_EQ(stored(bytewise), c.lines);
    // The DOS rules alone read every byte as it is.
    LineTable dos;
    load_text(c.text, dos, {.lines = LineRules::dos});
    EXPECT_FALSE(dos.reading().linux_text());
  }
}

TEST(LineSplitter, MixedLineEndsAreReadByTheMoreFrequent) {
  using Lines = std::vector<std::string>;
  std::string lf_text, crlf_text;
  for (int n = 1; n <= 40; ++n) {
    lf_text += "line " + std::to_string(n) + (n == 7 ? "\r\n" : "\n");
    crlf_text += "line " + std::to_string(n) + (n == 7 ? "\n" : "\r\n");
  }
  Lines forty;
  for (int n = 1; n <= 40; ++n) forty.push_back("line " + std::to_string(n));
  Lines thirty_nine = forty;
  thirty_nine[6] = "line 7\nline 8";
  thirty_nine.erase(thirty_nine.begin() + 7);
  struct Case {
    const char* label;
    std::string text;
    Lines lines;
    bool lf_line_ends;
    int crs, lone_lfs;
    TextRules rules = {};
  } cases[] = {
      {"LF lines with one CR LF: read by LF", lf_text, forty, true, 1, 39},
      {"CR LF lines with one lone LF: the DOS rules, the LF inside its line", crlf_text,
       thirty_nine, false, 39, 1},
      {"as many of each: the DOS rules", "abc\ndef\r\n", {"abc\ndef"}, false, 1, 1},
      {"by the DOS rules a last LF stays in its line", "a\r\nb\n", {"a", "b\n"}, false, 1, 1},
      {"CR alone: the DOS rules", "a\rb\rc", {"a", "b", "c"}, false, 2, 0},
      {"by LF, a lone CR ends a line too", "a\nb\rc\nd\n", {"a", "b", "c", "d"}, true, 1, 3},
      {"only what comes before Ctrl-Z counts",
       "a\r\nb\nc\r\n\x1a\n\n\n\n",
       {"a", "b\nc"},
       false,
       2,
       1},
      {"--linux: a single lone LF ends its line",
       crlf_text,
       forty,
       true,
       0,
       0,
       {.lines = LineRules::linux}},
      {"--linux: CR LF alone, tabs widened",
       "a\tb\r\n",
       {"a       b"},
       true,
       0,
       0,
       {.lines = LineRules::linux}},
      {"--dos: LFs are text, nothing counted",
       lf_text,
       {lf_text.substr(0, lf_text.find('\r')), lf_text.substr(lf_text.find('\r') + 2, line_bytes)},
       false,
       0,
       0,
       {.lines = LineRules::dos}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const LineTable whole = loaded_alike(c.text, c.rules, c.lines);
    EXPECT_EQ(whole.reading().lf_line_ends, c.lf_line_ends);
    EXPECT_EQ(whole.reading().crs, c.crs);
    EXPECT_EQ(whole.reading().lone_lfs, c.lone_lfs);
    LineTable bytewise;
    LineSplitter splitter(c.rules);
    for (char ch : c.text) splitter.feed(std::string_view(&ch, 1));
    EXPECT_EQ(splitter.finish(bytewise), LoadResult::loaded);
    EXPECT_EQ(stored(bytewise), c.lines) << "fed byte by byte";
  }
}

TEST(LoadFile, EncodingsByTheirMarksOrByName) {
  using Lines = std::vector<std::string>;
  auto unmarked = [](std::string_view ascii, bool big_endian) {
    std::string out;
    for (char ch : ascii) out += big_endian ? std::string{'\0', ch} : std::string{ch, '\0'};
    return out;
  };
  auto utf16 = [&](std::string_view ascii, bool big_endian) {
    return (big_endian ? "\xFE\xFF" : "\xFF\xFE") + unmarked(ascii, big_endian);
  };
  struct Case {
    const char* label;
    std::string text;
    Lines lines;
    Encoding read_as;
    TextRules rules = {};
  } cases[] = {
      {"UTF-16 little-endian", utf16("one\r\ntwo\r\n", false), {"one", "two"}, Encoding::utf16},
      {"UTF-16 big-endian, LF", utf16("one\ntwo", true), {"one", "two"}, Encoding::utf16},
      {"UTF-16 with a character beyond ASCII",
       std::string("\xFF\xFE\xE9\0\n\0", 6),
       {"\x82"},
       Encoding::utf16},
      {"UTF-16 ends at Ctrl-Z",
       utf16("a\nb\x1a"
             "c\n",
             false),
       {"a", "b"},
       Encoding::utf16},
      {"UTF-16 little-endian without a mark, by its NULs",
       unmarked("one\r\ntwo\r\n", false),
       {"one", "two"},
       Encoding::utf16},
      {"UTF-16 big-endian without a mark",
       unmarked("one\ntwo", true),
       {"one", "two"},
       Encoding::utf16},
      {"utf-16 named: without a mark, the order its NULs show",
       unmarked("one\ntwo", true),
       {"one", "two"},
       Encoding::utf16,
       {.encoding = Encoding::utf16}},
      {"NULs that are not every second byte: no UTF-16",
       std::string("a\0\0b\r\n", 6),
       {std::string("a\0\0b", 4)},
       Encoding::cp437},
      {"UTF-8 outnumbering its bad bytes",
       "Caf\xC3\xA9 \xE2\x80\x94 \xFF\n",
       {"Caf\x82 - ?"},
       Encoding::utf8},
      {"bad bytes as many as UTF-8: code page 437",
       "\xC3\xA9\xFF\r\n",
       {"\xC3\xA9\xFF"},
       Encoding::cp437},
      {"latin1 named", "Caf\xE9\n", {"Caf\x82"}, Encoding::latin1, {.encoding = Encoding::latin1}},
      {"cp1252 named",
       "\x93q\x94\r\n",
       {"\"q\""},
       Encoding::cp1252,
       {.encoding = Encoding::cp1252}},
      {"cp850 named", "\xBD\r\n", {"\x9B"}, Encoding::cp850, {.encoding = Encoding::cp850}},
      {"utf-8 named reads even mostly bad bytes",
       "\xFF\xFE\xE9"
       "a\n",
       {"???a"},
       Encoding::utf8,
       {.encoding = Encoding::utf8}},
      {"cp437 named keeps the bytes",
       "\xC3\xA9\n",
       {"\xC3\xA9"},
       Encoding::cp437,
       {.encoding = Encoding::cp437}},
      {"the DOS rules read UTF-16 as bytes",
       std::string("\xFF\xFEh\0\r\0", 6),
       {std::string("\xFF\xFEh\0", 4), std::string(1, '\0')},
       Encoding::cp437,
       {.lines = LineRules::dos}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(loaded_alike(c.text, c.rules, c.lines).reading().encoding, c.read_as);
  }
}

TEST(LoadFile, WrapsLongLinesAtTheirLastBlank) {
  using Lines = std::vector<std::string>;
  const std::string words =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
      "tempor incididunt ut labore";  // 99 characters
  struct Case {
    const char* label;
    std::string text;
    Lines lines;
  } cases[] = {
      {"90 characters of words, CR LF",
       words.substr(0, 90) + "\r\nnext\r\n",
       {words.substr(0, 78), words.substr(79, 11), "next"}},
      {"a word longer than 79 is broken there",
       std::string(100, 'x') + "\n",
       {std::string(79, 'x'), std::string(21, 'x')}},
      {"79 characters stay one line", std::string(79, 'y') + "\n", {std::string(79, 'y')}},
      {"80 would fill row 24: the blank before the last word goes",
       std::string(76, 'a') + " bcd\n",
       {std::string(76, 'a'), "bcd"}},
      {"a blank right after 79 characters",
       std::string(79, 'a') + " b\n",
       {std::string(79, 'a'), "b"}},
      {"a leading indent is no place to wrap",
       "   " + std::string(90, 'z') + "\n",
       {"   " + std::string(76, 'z'), std::string(14, 'z')}},
      {"UTF-8 counts characters, tabs widened first",
       "\t" + std::string(40, 'e') + " \xC3\xA9" + std::string(40, 'e') + "\n",
       {"        " + std::string(40, 'e'), "\x82" + std::string(40, 'e')}},
      {"empty lines stay", "\n\n", {"", ""}},
      {"a U+FEFF after an empty first line is no byte-order mark",
       "\r\n\xEF\xBB\xBF"
       "b \xC3\xA9\r\n",
       {"", "?b \x82"}},
      {"the DOS rules' joined lines wrap whole",
       "a\nb\r\n" + std::string(85, 'c') + "\r\n",
       {"a\nb", std::string(79, 'c'), "cccccc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(loaded_alike(c.text, {.wrap = true}, c.lines).reading().cut.count, 0);
  }
  LineTable table;
  EXPECT_EQ(load_text(std::string(79 * max_lines, 'x') + "\n", table, {.wrap = true}),
            LoadResult::loaded)
      << "wrapped to the limit";
  EXPECT_EQ(table.lines(), max_lines);
  EXPECT_EQ(load_text(std::string(79 * max_lines + 1, 'x'), table, {.wrap = true}),
            LoadResult::too_many_lines)
      << "one character more";
  // A file of more than wraps into a table: its reading stops there.
  TempDir dir;
  const std::string name = dir.path() + "/text";
  std::ofstream(name, std::ios::binary) << std::string(4 * max_lines * line_bytes, 'x');
  uint64_t read = 0;
  auto count_read = [&](uint64_t done, uint64_t) { return read = done, true; };
  EXPECT_EQ(load_file(name, table, {.wrap = true}, count_read), LoadResult::too_many_lines)
      << "the load stops once no wrapping could fit";
  EXPECT_LT(read, 2 * max_lines * line_bytes);
}

// Each wrapped line looks at its own characters only, so that a run of blanks or tabs of any
// length wraps in a time that grows with it; and a file of one is read, and told of, a block at
// a time, so that the load can be stopped there.
TEST(LoadFile, WrapsRunsOfBlanksAndTabsAsTheyCome) {
  struct Case {
    const char* label;
    std::string text;
    int lines;
    std::string last;
  } cases[] = {
      {"blanks: 79 on each line, the blank after them gone", std::string(80 * 1000, ' ') + "x\n",
       1001, "x"},
      {"tabs of a Linux text: eight blanks each", std::string(1000, '\t') + "x\n", 101, "x"},
      {"a run of blanks just within the table", std::string(80 * max_lines, ' '), max_lines,
       std::string(79, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table;
    ASSERT_EQ(load_text(c.text, table, {.wrap = true}), LoadResult::loaded);
    EXPECT_EQ(table.lines(), c.lines);
    EXPECT_EQ(table.line(table.lines()), c.last);
    EXPECT_EQ(table.line(1), std::string(79, ' '));
  }
  TempDir dir;
  const std::string name = dir.path() + "/text";
  for (char ch : {' ', '\t'}) {
    SCOPED_TRACE(ch == ' ' ? "10 MB of blanks" : "10 MB of tabs");
    std::ofstream(name, std::ios::binary | std::ios::trunc) << std::string(10 << 20, ch) << "\n";
    LineTable table;
    int told = 0;
    auto count_told = [&](uint64_t, uint64_t) { return ++told, true; };
    EXPECT_EQ(load_file(name, table, {.wrap = true}, count_told), LoadResult::too_many_lines);
    EXPECT_GT(told, 100) << "told of each block";
    auto stop_third = [&](uint64_t, uint64_t) { return ++told % 3 != 0; };
    EXPECT_EQ(load_file(name, table, {.wrap = true}, stop_third), LoadResult::stopped);
  }
}

// A line is converted as its characters come, however many bytes they take, so that 80 letters
// each written with two combining marks store as 80 letters; the marks are counted on the
// letters kept, and a longer line is cut at 80 of them.
TEST(LoadFile, ALineIsConvertedWholeBeforeItIsCut) {
  auto letters = [](int count) {
    std::string text;
    for (int n = 0; n < count; ++n) text += "e\xCC\x81\xCC\x82";  // e, U+0301, U+0302
    return text;
  };
  std::string filler;  // short lines up to where a block's edge cuts the next one
  while (filler.size() + 41 < block_size - 200) filler += std::string(40, 'f') + "\n";
  const std::string accented(80, '\x82');
  struct Case {
    const char* label;
    std::string text;
    int line;  // where the accented line is
    int dropped;
    bool cut;
  } cases[] = {
      {"80 letters", letters(80) + "\n", 1, 80, false},
      {"100 letters: 80 kept", letters(100) + "\n", 1, 80, true},
      {"80 letters across a block's edge", filler + letters(80) + "\n", 0, 80, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table;
    ASSERT_EQ(load_text(c.text, table), LoadResult::loaded);
    const int line = c.line > 0 ? c.line : table.lines();
    std::vector<std::string> lines = stored(table);
    EXPECT_EQ(lines[line - 1], accented);
    loaded_alike(c.text, {}, lines);
    const TextReading& reading = table.reading();
    EXPECT_EQ(std::tie(reading.dropped.count, reading.dropped.first_line),
              std::tie(c.dropped, line));
    EXPECT_EQ(reading.cut.count, c.cut ? 1 : 0);
    EXPECT_EQ(reading.invalid.count, 0);
    EXPECT_EQ(reading.replaced.count, 0);
  }
}

TEST(LineSplitter, CountsWhatBecameQuestionMarks) {
  LineTable table;
  load_text("ok\nstill ok\n\xE2\x82\xAC\xE2\x82\xAC\n\xF0\x9F\x98\x80\n", table);
  EXPECT_EQ(table.reading().replaced.count, 3);
  EXPECT_EQ(table.reading().replaced.first_line, 3);
}

TEST(LineSplitter, HoldsAtMostTheLimitAndRefusesMore) {
  struct Case {
    const char* label;
    std::string text;
    LoadResult result;
    TextRules rules = {};
  } cases[] = {
      {"exactly the limit", many_lines(max_lines), LoadResult::loaded},
      {"the limit, last line open", many_lines(max_lines - 1) + "x", LoadResult::loaded},
      {"the limit, then Ctrl-Z",
       many_lines(max_lines) + "\x1a"
                               "more\r\n",
       LoadResult::loaded},
      {"one line more", many_lines(max_lines + 1), LoadResult::too_many_lines},
      {"one more without a line end", many_lines(max_lines) + "x", LoadResult::too_many_lines},
      {"the limit by LF", std::string(max_lines, '\n'), LoadResult::loaded},
      {"one more by LF", std::string(max_lines + 1, '\n'), LoadResult::too_many_lines},
      {"lone LFs past the limit, then CRs: too long by either reading",
       std::string(max_lines + 5, '\n') + "\rnext\r\n", LoadResult::too_many_lines},
      {"the limit of CR LF lines, lone LFs inside them",
       [] {
         std::string text = many_lines(max_lines);
         for (size_t at = 0; at < 3000; at += 30) text[at] = '\n';
         return text;
       }(),
       LoadResult::loaded},
      {"the DOS rules alone: lone LFs past the limit are text",
       std::string(max_lines + 5, '\n') + "\rnext\r\n",
       LoadResult::loaded,
       {.lines = LineRules::dos}},
      {"the Linux rules alone: CRs and lone LFs past the limit together",
       many_lines(max_lines / 2 + 1) + std::string(max_lines / 2 + 1, '\n'),
       LoadResult::too_many_lines,
       {.lines = LineRules::linux}},
  };
  // A file's lines are found otherwise (64 bytes at a time, straight into the table).
  TempDir dir;
  const std::string name = dir.path() + "/text";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table;
    EXPECT_EQ(load_text(c.text, table, c.rules), c.result);
    EXPECT_LE(table.lines(), max_lines);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << c.text;
    LineTable from_file;
    EXPECT_EQ(load_file(name, from_file, c.rules), c.result) << "from a file";
    EXPECT_EQ(from_file.lines(), table.lines()) << "from a file";
  }
}

TEST(LoadFile, ReadsTheWholeFileInBlocks) {
  TempDir dir;
  std::string name = dir.path() + "/text";
  std::string text = std::string(1 << 20, 'a') + "\r\n" + many_lines(1000) + "end";
  std::ofstream(name, std::ios::binary) << text;
  LineTable table;
  EXPECT_EQ(load_file(name, table), LoadResult::loaded);
  ASSERT_EQ(table.lines(), 1002);
  EXPECT_EQ(table.line(1), std::string(80, 'a'));
  EXPECT_EQ(table.line(1002), "end");
  fs::remove(name);
  EXPECT_EXIT(load_file(name, table), ::testing::ExitedWithCode(2), "") << "a missing file";
}

TEST(LoadFile, LinesOfEveryLengthAreThoseSplitInMemory) {
  // Lines of every length up to past what is kept, so that many start near the end of a block
  // or run on into the next one, which the file is read in.
  TempDir dir;
  std::string name = dir.path() + "/text";
  for (const char* line_end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(line_end);
    std::string text;
    for (int n = 0; text.size() < 300 * 1024; ++n)
      text += std::string(static_cast<size_t>(n * 37 % 400), static_cast<char>('a' + n % 26)) +
              "\xC3\xA9\t" + line_end;
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
    LineTable from_file, in_memory;
    ASSERT_EQ(load_file(name, from_file), LoadResult::loaded);
    ASSERT_EQ(load_text(text, in_memory), LoadResult::loaded);
    EXPECT_EQ(stored(from_file), stored(in_memory));
  }
}

// A file is read in blocks, two at a time, and each is split as it comes: whatever the block
// edges cut (a CR LF, a character, a line, the text at a Ctrl-Z), the lines and how the text was
// read are those of the same bytes loaded in memory at once.
TEST(LoadFile, BlockEdgesCutNothing) {
  constexpr size_t edge = block_size;
  // Filler lines of `end` so that what follows begins at `at`, past a block's edge or two.
  auto filled_to = [](size_t at, std::string_view end) {
    std::string text;
    while (text.size() + 40 + end.size() <= at)
      text += std::string(40 - 1, 'f') + "." + std::string(end);
    text += std::string(at - text.size() - end.size(), 'g') + std::string(end);
    return text;
  };
  auto lf_lines = [](int count) { return std::string(static_cast<size_t>(count), '\n'); };
  const std::string e_acute = "\xC3\xA9";
  struct Case {
    const char* label;
    std::string text;
    TextRules rules = {};
  } cases[] = {
      {"empty", ""},
      {"no line end at all", "one line"},
      {"ending without a line end", filled_to(edge + 7, "\r\n") + "last"},
      {"CR LF across a block's edge", filled_to(edge - 2, "\r\n") + "x\r\ny\r\n"},
      {"CR LF across the edge, read by LF", filled_to(edge - 1, "\n") + "\r\nz\nw"},
      {"CR ending a block, text after it", filled_to(edge, "\r") + "x\ry"},
      {"CR LF across the edge of a read of two blocks",
       filled_to(2 * edge - 2, "\r\n") + "x\r\ny\r\n" + filled_to(2 * edge, "\r\n")},
      {"Ctrl-Z opening the second read", filled_to(2 * edge, "\r\n") + "\x1a" + "more\r\n"},
      {"Ctrl-Z right after a CR", filled_to(edge - 1, "\r\n") + "\r\x1a\r\nafter\r\n"},
      {"Ctrl-Z opening a block", filled_to(edge, "\r\n") + "\x1a" + "more\r\n"},
      {"Ctrl-Z within a line", "a\r\nb\x1a" + std::string(3 * edge, '\n')},
      {"lone LFs in a DOS text, one ending it",
       filled_to(edge - 1, "\r\n") + "\na\nb\r\n" + filled_to(edge, "\r\n") + "c\n"},
      {"more lone LFs than CRs: each line end ends a line",
       filled_to(edge, "\n") + "a\rb\r\nc\r" + filled_to(edge, "\n")},
      {"as many of each: the DOS rules", "a\nb\r\n" + filled_to(2 * edge, "\r\n") + lf_lines(820)},
      {"a byte-order mark alone", "\xEF\xBB\xBF"},
      {"a byte-order mark and a line end", "\xEF\xBB\xBF\r\n"},
      {"UTF-8 cut by a block's edge", filled_to(edge - 1, "\n") + e_acute + "\n" + e_acute},
      {"a character broken by a block of ASCII",
       filled_to(edge - 1, "\n") + "\xC3" + filled_to(edge, "\n") + "\xA9\n"},
      {"lines of 80, 81 and 300 bytes", std::string(80, 'a') + "\r\n" + std::string(81, 'b') +
                                            "\r\n" + std::string(300, 'c') + "\r\n" +
                                            filled_to(edge, "\r\n")},
      {"a line longer than two blocks", "first\n" + std::string(3 * edge, 'l') + "\nlast\n"},
      {"empty lines to the end", filled_to(edge, "\r\n") + std::string(100, '\r')},
      {"exactly the limit", many_lines(max_lines)},
      {"the limit, last line open", many_lines(max_lines - 1) + "open"},
      {"--dos: LFs are text", filled_to(edge + 1, "\n") + "\r\n", {.lines = LineRules::dos}},
      {"--linux: a lone LF in a DOS text ends its line",
       filled_to(edge - 1, "\r\n") + "\na\r\n",
       {.lines = LineRules::linux}},
  };
  TempDir dir;
  const std::string name = dir.path() + "/text";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << c.text;
    LineTable in_memory, from_file;
    ASSERT_EQ(load_text(c.text, in_memory, c.rules), LoadResult::loaded);
    ASSERT_EQ(load_file(name, from_file, c.rules), LoadResult::loaded);
    EXPECT_EQ(stored(from_file), stored(in_memory));
    const TextReading &got = from_file.reading(), &want = in_memory.reading();
    EXPECT_EQ(got.lf_line_ends, want.lf_line_ends);
    EXPECT_EQ(std::tie(got.crs, got.lone_lfs), std::tie(want.crs, want.lone_lfs));
    EXPECT_EQ(got.encoding, want.encoding);
    EXPECT_EQ(got.guessed, want.guessed);
    EXPECT_EQ(std::tie(got.cut.count, got.cut.first_line),
              std::tie(want.cut.count, want.cut.first_line));
  }
}

TEST(LoadFile, ReadsUpToTheSizeAtOpenAndCanBeStopped) {
  TempDir dir;
  std::string name = dir.path() + "/text";
  std::ofstream(name, std::ios::binary) << std::string(200 * 1024, 'a') << "\r\n";
  // Another program keeps writing to the file while it is loaded.
  LineTable table;
  int calls = 0;
  auto grow = [&](uint64_t done, uint64_t size) {
    EXPECT_EQ(size, 200u * 1024 + 2);
    EXPECT_LE(done, size);
    ++calls;
    std::ofstream(name, std::ios::binary | std::ios::app) << many_lines(10000);
    return true;
  };
  EXPECT_EQ(load_file(name, table, {}, grow), LoadResult::loaded);
  EXPECT_EQ(table.lines(), 1);
  EXPECT_EQ(calls, 13) << "told after each block of 16 KB";
  EXPECT_EQ(table.line(1), std::string(80, 'a')) << "what came after the size at open is not read";

  auto stop_at_once = [](uint64_t, uint64_t) { return false; };
  EXPECT_EQ(load_file(name, table, {}, stop_at_once), LoadResult::stopped);
  EXPECT_EQ(table.lines(), 0);
}

TEST(LoadFile, ReadsStandardInput) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::string text = "Caf\xC3\xA9\n" + std::string(100, 'x') + "\nend";
  ASSERT_EQ(write(pipe_ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(pipe_ends[1]);
  int saved = dup(STDIN_FILENO);
  dup2(pipe_ends[0], STDIN_FILENO);
  close(pipe_ends[0]);
  LineTable table;
  int waits = 0;
  EXPECT_EQ(load_file("-", table, {}, [&](uint64_t, uint64_t size) { return ++waits, size == 0; }),
            LoadResult::loaded);
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(stored(table), (std::vector<std::string>{"Caf\x82", std::string(80, 'x'), "end"}));
  EXPECT_GT(waits, 0);
}

// Files whose size says nothing of what is left to read in them.
TEST(LoadFile, ReadsAFileFromWhereItStandsToItsEnd) {
  TempDir dir;
  const std::string name = dir.path() + "/text";
  const std::string text = "skip\r\n" + many_lines(20000) + "end\r\n";
  std::ofstream(name, std::ios::binary) << text;
  std::string kernel_text;  // a kernel file: its size reads as 0, its text is made as it is read
  std::getline(std::ifstream("/proc/version"), kernel_text);
  struct Case {
    const char* label;
    std::string name;
    off_t offset;  // where standard input stands, when it is the file
    int lines;
    std::string first, last;
  } cases[] = {
      {"standard input, a file the shell has read a line of", name, 6, 20001, "x", "end"},
      {"standard input, a file read to its end", name, static_cast<off_t>(text.size()), 0, "", ""},
      {"a kernel file", "/proc/version", 0, 1, kernel_text.substr(0, line_bytes),
       kernel_text.substr(0, line_bytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int saved = dup(STDIN_FILENO);
    if (c.offset != 0) {
      int fd = open(c.name.c_str(), O_RDONLY);
      ASSERT_EQ(lseek(fd, c.offset, SEEK_SET), c.offset);
      dup2(fd, STDIN_FILENO);
      close(fd);
    }
    LineTable table;
    EXPECT_EQ(load_file(c.offset != 0 ? "-" : c.name, table), LoadResult::loaded);
    dup2(saved, STDIN_FILENO);
    close(saved);
    ASSERT_EQ(table.lines(), c.lines);
    if (c.lines == 0) continue;
    EXPECT_EQ(table.line(c.lines), c.last);
    EXPECT_EQ(table.line(1), c.first);
  }
}

TEST(LoadFile, RunningOutOfMemoryIsTheRunTimeErrorReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit allows";
#endif
  TempDir dir;
  std::string name = dir.path() + "/text";
  std::ofstream(name, std::ios::binary) << many_lines(30000);
  auto load_with_no_memory_to_spare = [&] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{in_use, in_use};
    setrlimit(RLIMIT_AS, &limit);
    // The heap may still have room from earlier tests: all of it is taken, in pieces down to
    // 4 KB, but one piece of 64 KB for the report, less than the load needs for the lines.
    static void* taken[1 << 16];
    size_t count = 0, spare = 0;
    for (size_t piece : {64 * 1024, 4 * 1024}) {
      while (count < std::size(taken) && (taken[count] = std::malloc(piece))) ++count;
      if (piece == 64 * 1024) spare = count;
    }
    if (spare > 0) std::free(taken[spare - 1]);
    LineTable table;
    load_file(name, table);
    _exit(0);
  };
  EXPECT_EXIT(load_with_no_memory_to_spare(), ::testing::ExitedWithCode(8), "cannot load .*memory");
}
