#include "viewer/viewfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "console/colours.h"
#include "scripted_backend.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every row of a screen as text and colours, so one comparison shows the whole difference.
std::string dump(const Screen& screen) {
  std::string all;
  for (int row = 1; row <= screen.rows(); ++row)
    all += std::to_string(row) + ": [" + row_text(screen, row) + "] " + row_colours(screen, row) +
           "\n";
  return all;
}

// The bars as the viewer paints them, cell by cell: k is black on light grey, r red on light
// grey; NNN on row 25 stands for the indicator.
const std::string top_bar_text =
    "                   View file to be converted to a unit                          ";
const std::string top_bar_colours =
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrrrkkkkkkkkkkkkkkkkkkkkkkkkkk";
const std::string bottom_bar_text =
    " Commands: \x18 \x19 PgUp PgDn Home End Esc         Unit                        NNN % ";
const std::string bottom_bar_colours =
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrrrrrrrrkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrkkk";

std::string bar_colours(const std::string& picture) {
  std::string colours;
  for (char cell : picture) colours += cell == 'r' ? "47" : "07";
  return colours;
}

// The viewer's screen as it should be, as dump() shows it, in a window of size: the lines shown
// on rows 2 to H-1 in white on blue, both bars (their words where they stand at 80 columns, their
// colours across the whole width), and the indicator.
std::string expected(const std::vector<std::string>& shown, int percent,
                     WindowSize size = {Screen::dos_rows, Screen::dos_cols}) {
  std::string bottom = bottom_bar_text;
  char number[4];
  std::snprintf(number, sizeof number, "%3d", percent);
  bottom.replace(bottom.find("NNN"), 3, number);
  const std::string grey_beyond(static_cast<size_t>(size.cols - 80), 'k');
  std::string all = "1: [" + padded(top_bar_text, size.cols) + "] " +
                    bar_colours(top_bar_colours + grey_beyond) + "\n";
  for (int row = 2; row < size.rows; ++row) {
    size_t n = static_cast<size_t>(row - 2);
    all += std::to_string(row) + ": [" + padded(n < shown.size() ? shown[n] : "", size.cols) + "] ";
    for (int col = 1; col <= size.cols; ++col) all += "F1";
    all += "\n";
  }
  return all + std::to_string(size.rows) + ": [" + padded(bottom, size.cols) + "] " +
         bar_colours(bottom_bar_colours + grey_beyond) + "\n";
}

std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> lines;
  for (int n = from; n <= to; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

ViewSettings from(std::string filein, std::optional<std::string> fileout = {}) {
  ViewSettings settings;
  settings.filein = std::move(filein);
  if (fileout) settings.unitname = parse_unitname(*fileout);
  return settings;
}

class ViewerTest : public ::testing::Test {
 protected:
  // Runs the viewer on text with the keys (the script must end it, with Esc or U) and returns
  // its screen.
  const Screen& view(const std::string& text, std::initializer_list<int> keys,
                     std::optional<std::string> unit = {}) {
    std::ofstream(file_, std::ios::binary) << text;
    keys_ = std::make_unique<ScriptedBackend>(keys);
    console_ = std::make_unique<Console>(*keys_);
    viewfile(*console_, from(file_, unit));
    return console_->screen();
  }

  // Runs the viewer on text, stored in page, in a window of size with the script's keys and sizes,
  // and returns its screen once the script has run out (the viewer still waiting for a key).
  const Screen& run(const std::string& text, WindowSize size,
                    const std::function<void(ScriptedBackend&)>& script,
                    CodePage page = CodePage::cp437) {
    std::ofstream(file_, std::ios::binary) << text;
    keys_ = std::make_unique<ScriptedBackend>();
    keys_->set_window(size);
    script(*keys_);
    console_ = std::make_unique<Console>(*keys_, page);
    ViewSettings settings = from(file_);
    settings.rules.page = page;
    try {
      viewfile(*console_, settings);
    } catch (const std::runtime_error&) {
      // the script ran out
    }
    return console_->screen();
  }

  TempDir temp_;
  std::string dir_ = temp_.path(), file_ = dir_ + "/HELP.TXT";
  std::unique_ptr<ScriptedBackend> keys_;
  std::unique_ptr<Console> console_;
};

}  // namespace

TEST_F(ViewerTest, ScreensAfterKeys) {
  struct Case {
    const char* label;
    int lines;
    std::vector<int> keys;
    int first_shown, percent;
  } cases[] = {
      {"40 lines, first page", 40, {}, 1, 57},
      {"40 lines, PgDn goes to the last page", 40, {key::pgdn}, 18, 100},
      {"40 lines, End then Home", 40, {key::end, key::home}, 1, 57},
      {"40 lines, Down twice, Up once", 40, {key::down, key::down, key::up}, 2, 60},
      {"23 lines: everything on one page", 23, {key::down, key::pgdn, key::end}, 1, 100},
      {"24 lines, Down once", 24, {key::down}, 2, 100},
      {"24 lines, Down twice changes nothing more", 24, {key::down, key::down}, 2, 100},
      {"30 lines, PgDn stops at the last page", 30, {key::pgdn}, 8, 100},
      {"30 lines, PgDn then PgUp", 30, {key::pgdn, key::pgup}, 1, 76},
      {"100 lines, first page", 100, {}, 1, 23},
      {"100 lines, Down 8 times", 100, std::vector<int>(8, key::down), 9, 31},
      {"100 lines, Down 30 times", 100, std::vector<int>(30, key::down), 31, 52},
      {"100 lines, Down 6 times", 100, std::vector<int>(6, key::down), 7, 29},
      {"100 lines, PgDn twice, PgUp", 100, {key::pgdn, key::pgdn, key::pgup}, 24, 46},
      {"100 lines, PgDn 4 times", 100, {key::pgdn, key::pgdn, key::pgdn, key::pgdn}, 78, 100},
      {"short text leaves blank blue rows", 5, {}, 1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream(file_, std::ios::binary) << text_of(numbered(1, c.lines));
    ScriptedBackend keys;
    for (int key : c.keys) keys.press({key});
    keys.press({key::esc});
    Console console(keys);
    viewfile(console, from(file_));
    int last_shown = std::min(c.lines, c.first_shown + 22);
    std::string want = expected(numbered(c.first_shown, last_shown), c.percent);
    EXPECT_EQ(dump(console.screen()), want);
  }
}

TEST_F(ViewerTest, ControlBytesShowAsGlyphsExceptBellBackspaceAndLineFeed) {
  std::string line = std::string("a\tb\x1b\x01\0c", 7);
  const Screen& screen = view(line + "\r\nab\bX\r\nr\ai\r\n", {key::esc});
  EXPECT_EQ(row_text(screen, 2), padded(line));
  EXPECT_EQ(row_text(screen, 3), padded("aX"));
  EXPECT_EQ(row_text(screen, 4), padded("ri"));
  EXPECT_EQ(screen.bells(), 1);
}

TEST_F(ViewerTest, LineFeedInsideALineCarriesTheRestDown) {
  std::vector<std::string> lines = numbered(1, 30);
  lines[0] = "abc\ndef";
  lines[22] = "last\nonbar";  // shown on row 24
  const Screen& screen = view(text_of(lines), {key::esc});
  EXPECT_EQ(row_text(screen, 2), padded("abc"));
  EXPECT_EQ(row_text(screen, 3), padded("line 2")) << "the next row's clreol wipes the rest";
  EXPECT_EQ(row_text(screen, 24), padded("last"));
  EXPECT_EQ(row_text(screen, 25).substr(0, 12), " Comonbar: \x18");
  EXPECT_EQ(screen.at(5, 25), (Cell{'o', white, blue}));
}

TEST_F(ViewerTest, SecondLineFeedOnRow24ScrollsTheWholeScreen) {
  std::vector<std::string> lines = numbered(1, 30);
  lines[22] = "x\n\nz";
  const Screen& screen = view(text_of(lines), {key::esc});
  EXPECT_EQ(row_text(screen, 1), padded("line 1"));
  EXPECT_EQ(row_text(screen, 23), padded("x"));
  EXPECT_EQ(row_text(screen, 24).substr(0, 4), " Com");
  EXPECT_EQ(row_text(screen, 25).substr(0, 10), padded(" z").substr(0, 10));
}

TEST_F(ViewerTest, KeysThatMoveNothingCauseNoRedraw) {
  std::ofstream(file_, std::ios::binary) << text_of(numbered(1, 40));
  ScriptedBackend keys{key::up, key::pgup, key::home, 'x', 3, '\r', key::f1, key::left, key::esc};
  Console console(keys);
  viewfile(console, from(file_));
  ASSERT_EQ(keys.presented().size(), 9u) << "one wait per key";
  uint64_t after_first_page = keys.presented().front();
  for (uint64_t generation : keys.presented()) EXPECT_EQ(generation, after_first_page);
}

TEST_F(ViewerTest, EmptyTextShowsNothingAt100AndKeysWork) {
  const Screen& screen = view("", {key::down, key::pgdn, key::end, key::esc});
  EXPECT_EQ(dump(screen), expected({}, 100));
}

TEST_F(ViewerTest, BothUAndLowerCaseUConvertAndEndTheViewer) {
  for (int key : {'U', 'u'}) {
    SCOPED_TRACE(static_cast<char>(key));
    std::string unit = dir_ + "/OUT" + static_cast<char>(key);
    view(text_of(numbered(1, 3)), {key, key::down}, unit);
    EXPECT_TRUE(fs::exists(unit + ".pas"));
    EXPECT_EQ(keys_->keys_left(), 1u) << "the viewer ended right after the conversion";
    fs::remove(unit + ".pas");  // else a case-blind file system asks to overwrite it
  }
}

TEST_F(ViewerTest, AnyWindowFrom80x5UpIsLaidOutWhole) {
  struct Case {
    const char* label;
    WindowSize size;
    int lines;
    std::vector<int> keys;
    int first_shown, percent;
  } cases[] = {
      {"80x24: 22 rows of text", {24, 80}, 100, {}, 1, 22},
      {"80x24: PgDn moves 22 lines", {24, 80}, 100, {key::pgdn}, 23, 44},
      {"80x24: End", {24, 80}, 100, {key::end}, 79, 100},
      {"100x40: PgDn, PgDn, PgUp", {40, 100}, 100, {key::pgdn, key::pgdn, key::pgup}, 25, 62},
      {"132x50: the last page is 48 rows", {50, 132}, 100, {key::pgdn, key::pgdn}, 53, 100},
      {"132x50: a short text", {50, 132}, 30, {key::down, key::end}, 1, 100},
      {"80x5: 3 rows, Down", {5, 80}, 100, {key::down}, 2, 4},
      {"80x5: PgDn moves 3 lines", {5, 80}, 100, {key::pgdn, key::pgdn}, 7, 9},
      {"80x5: End then Up", {5, 80}, 100, {key::end, key::up}, 97, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = run(text_of(numbered(1, c.lines)), c.size, [&c](ScriptedBackend& b) {
      for (int key : c.keys) b.press({key});
    });
    const int last_shown = std::min(c.lines, c.first_shown + c.size.rows - 3);
    EXPECT_EQ(dump(screen), expected(numbered(c.first_shown, last_shown), c.percent, c.size));
  }
}

TEST_F(ViewerTest, AResizeKeepsTheTopLineWithinTheNewLastPage) {
  struct Case {
    const char* label;
    std::function<void(ScriptedBackend&)> script;
    WindowSize size;
    int first_shown, percent;
  } cases[] = {
      {"80x25, End, then 80x50: the last page is higher",
       [](ScriptedBackend& b) {
         b.press({key::end});
         b.resize({50, 80});
       },
       {50, 80},
       53,
       100},
      {"80x25, PgDn, then 80x5 and 100x30: the same top line",
       [](ScriptedBackend& b) {
         b.press({key::pgdn});
         b.resize({5, 80});
         b.resize({30, 100});
       },
       {30, 100},
       24,
       51},
      {"132x50, End, then 80x24, then PgUp moves 22 lines",
       [](ScriptedBackend& b) {
         b.resize({50, 132});
         b.press({key::end});
         b.resize({24, 80});
         b.press({key::pgup});
       },
       {24, 80},
       31,
       52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = run(text_of(numbered(1, 100)), {25, 80}, c.script);
    const int last_shown = std::min(100, c.first_shown + c.size.rows - 3);
    EXPECT_EQ(dump(screen), expected(numbered(c.first_shown, last_shown), c.percent, c.size));
  }
}

TEST_F(ViewerTest, PagerLettersAreTheDosKeys) {
  struct Case {
    const char* label;
    std::vector<int> letters, keys;
  } cases[] = {
      {"j and k", {'j', 'j', 'j', 'k'}, {key::down, key::down, key::down, key::up}},
      {"Space, f and b", {' ', 'f', 'b'}, {key::pgdn, key::pgdn, key::pgup}},
      {"G and g", {'G', 'g'}, {key::end, key::home}},
      {"> and <, then j", {'>', '<', 'j'}, {key::end, key::home, key::down}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto after = [this](const std::vector<int>& keys) {
      return dump(run(text_of(numbered(1, 100)), {25, 80}, [&keys](ScriptedBackend& b) {
        for (int key : keys) b.press({key});
      }));
    };
    EXPECT_EQ(after(c.letters), after(c.keys));
  }
  for (int quit : {'q', 'Q'}) {
    SCOPED_TRACE(static_cast<char>(quit));
    view(text_of(numbered(1, 3)), {quit, key::down});
    EXPECT_EQ(keys_->keys_left(), 1u) << "the viewer ended";
  }
}

namespace {

// A text to look in: line n says "line n", but for the lines below.
std::string findable() {
  std::vector<std::string> lines = numbered(1, 60);
  lines[4] = "The Keys of the viewer";
  lines[29] = "keys again";
  lines[44] = "CAF\x90 \x8E";  // CAFÉ Ä in code page 437
  lines[57] = "the last keys";
  return text_of(lines);
}

// The colours of a row whose cells from..to (1-based) show black on cyan, the rest white on blue.
std::string marked(int from, int to, int cols = 80) {
  std::string colours;
  for (int col = 1; col <= cols; ++col) colours += col >= from && col <= to ? "03" : "F1";
  return colours;
}

std::string black_on_grey(int cols = 80) {
  std::string colours;
  for (int col = 1; col <= cols; ++col) colours += "07";
  return colours;
}

}  // namespace

TEST_F(ViewerTest, FindingATextMovesItsLineToTheTopAndMarksIt) {
  struct Case {
    const char* label;
    std::function<void(ScriptedBackend&)> script;
    const char* top;    // the line shown on row 2
    int row, from, to;  // where the match is marked
  } cases[] = {
      {"a capital matches a small letter", [](ScriptedBackend& b) { b.type("/keys\r"); },
       "The Keys of the viewer", 2, 5, 8},
      {"n goes on from the line after the match", [](ScriptedBackend& b) { b.type("/keys\rn"); },
       "keys again", 2, 1, 4},
      {"a match on the last page leaves the top line there",
       [](ScriptedBackend& b) { b.type("/keys\rnn"); }, "line 38", 22, 10, 13},
      {"past the end it goes on from the first line",
       [](ScriptedBackend& b) { b.type("/keys\rnnn"); }, "The Keys of the viewer", 2, 5, 8},
      {"it starts after the top line while nothing was found",
       [](ScriptedBackend& b) {
         b.press({key::pgdn});
         b.type("/KEYS\r");
       },
       "keys again", 2, 1, 4},
      {"the mark stays as the page moves",
       [](ScriptedBackend& b) {
         b.type("/keys\r");
         b.press({key::up, key::up});
       },
       "line 3", 4, 5, 8},
      {"accented letters match their other case",
       [](ScriptedBackend& b) { b.type("/caf\x82 \x84\r"); }, "line 38", 9, 1, 6},
      {"Backspace and Ctrl-U edit the text",
       [](ScriptedBackend& b) {
         b.type("/zz\x15kez");
         b.press({key::backspace});
         b.type("y\r");
       },
       "The Keys of the viewer", 2, 5, 7},
      {"a resize while it is asked keeps what was typed",
       [](ScriptedBackend& b) {
         b.type("/th");
         b.resize({30, 100});
         b.type("e l\r");
       },
       "line 33", 27, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = run(findable(), {25, 80}, c.script);
    EXPECT_EQ(row_text(screen, 2), padded(c.top, screen.cols()));
    EXPECT_EQ(row_colours(screen, c.row), marked(c.from, c.to, screen.cols()));
    EXPECT_EQ(row_text(screen, screen.rows()).substr(0, 12), " Commands: \x18")
        << "the command bar comes back";
  }
}

// In another code page a search is for the page's letters, in either case, and a miss names them
// in its glyphs.
TEST_F(ViewerTest, ASearchInTheTextsCodePage) {
  std::vector<std::string> lines = numbered(1, 40);
  lines[2] = "\x8F\xE0\xA8\xA2\xA5\xE2 \xAC\xA8\xE0";  // Привет мир in code page 866
  auto typed = [](std::u32string text) {
    return [text](ScriptedBackend& b) {
      b.press({'/'});
      for (char32_t ch : text) b.press({typed_char(ch)});
      b.press({key::enter});
    };
  };
  const Screen& found = run(text_of(lines), {25, 80}, typed(U"МИР"), CodePage::cp866);
  EXPECT_EQ(row_text(found, 2), padded(lines[2]));
  EXPECT_EQ(row_colours(found, 2), marked(8, 10));
  const Screen& missed = run(text_of(lines), {25, 80}, typed(U"Жук"), CodePage::cp866);
  EXPECT_EQ(row_text(missed, 25), padded("Not found: \x86\xE3\xAA"));
}

TEST_F(ViewerTest, WhatTheBottomRowSaysOfASearch) {
  struct Case {
    const char* label;
    std::function<void(ScriptedBackend&)> script;
    std::string bottom;  // the bottom row, "" for the command bar
    const char* top;
  } cases[] = {
      {"the question", [](ScriptedBackend& b) { b.type("/Ke"); }, "Find: Ke", "line 1"},
      {"a miss moves nothing", [](ScriptedBackend& b) { b.type("/keys\r/zzz\r"); },
       "Not found: zzz", "The Keys of the viewer"},
      {"n misses again", [](ScriptedBackend& b) { b.type("/zzz\rn"); }, "Not found: zzz", "line 1"},
      {"the next key brings the command bar back, and acts",
       [](ScriptedBackend& b) {
         b.type("/zzz\r");
         b.press({key::down});
       },
       "", "line 2"},
      {"a character the code page lacks matches nothing",
       [](ScriptedBackend& b) {
         b.type("/line");
         b.press({typed_char(0x20AC), key::enter});
       },
       "Not found: line\xfe", "line 1"},
      {"at most 68 characters",
       [](ScriptedBackend& b) { b.type("/" + std::string(70, 'x') + "\r"); },
       "Not found: " + std::string(68, 'x'), "line 1"},
      {"Esc gives up", [](ScriptedBackend& b) { b.type("/keys\x1b"); }, "", "line 1"},
      {"so does an empty answer, and n before any search does nothing",
       [](ScriptedBackend& b) { b.type("/\rn"); }, "", "line 1"},
      {"a resize keeps the question and what was typed",
       [](ScriptedBackend& b) {
         b.type("/Ke");
         b.resize({30, 100});
       },
       "Find: Ke", "line 1"},
      {"and the note of a miss",
       [](ScriptedBackend& b) {
         b.type("/zzz\r");
         b.resize({5, 80});
       },
       "Not found: zzz", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = run(findable(), {25, 80}, c.script);
    const int rows = screen.rows(), cols = screen.cols();
    EXPECT_EQ(row_text(screen, 2), padded(c.top, cols));
    if (c.bottom.empty()) {
      EXPECT_EQ(row_text(screen, rows).substr(0, 12), " Commands: \x18");
    } else {
      EXPECT_EQ(row_text(screen, rows), padded(c.bottom, cols));
      EXPECT_EQ(row_colours(screen, rows), black_on_grey(cols));
    }
  }
}
