#include "viewer/viewfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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

// The viewer's screen as it should be, as dump() shows it: the lines shown on rows 2 to 24 in
// white on blue, both bars, and the indicator.
std::string expected(const std::vector<std::string>& shown, int percent) {
  std::string bottom = bottom_bar_text;
  char number[4];
  std::snprintf(number, sizeof number, "%3d", percent);
  bottom.replace(bottom.find("NNN"), 3, number);
  std::string all = "1: [" + top_bar_text + "] " + bar_colours(top_bar_colours) + "\n";
  for (int row = 2; row <= 24; ++row) {
    size_t n = static_cast<size_t>(row - 2);
    all += std::to_string(row) + ": [" + padded(n < shown.size() ? shown[n] : "") + "] ";
    for (int col = 1; col <= Screen::dos_cols; ++col) all += "F1";
    all += "\n";
  }
  return all + "25: [" + bottom + "] " + bar_colours(bottom_bar_colours) + "\n";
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
