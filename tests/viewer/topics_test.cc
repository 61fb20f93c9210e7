#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scripted_backend.h"
#include "temp_dir.h"
#include "viewer/viewfile.h"

namespace {

// Contents, a topic longer than a page of a small window with a link on its last line, and a
// last topic; and one without contents.
const std::string help =
    "Contents\r\n"
    "{Keys} and {the end:Last}\r\n"
    ".topic Keys=10, Tasten\r\n"
    "The keys\r\n"
    "Tab selects a link\r\n"
    "line 3\r\n"
    "line 4\r\n"
    "line 5\r\n"
    "see {Last}\r\n"
    ".topic Last\r\n"
    "The end\r\n"
    ".topic Empty\r\n";

const std::string without_contents =
    ".topic First\r\n"
    "\r\n"
    "First title\r\n"
    ".topic Second\r\n"
    "{First}\r\n";

// The colours of a text row as row_colours gives them, from a picture of its first cells: x for
// the text's white on blue, y for a link's yellow, s for black on cyan (the selected link, a
// match); the cells past it are white on blue.
std::string colours(const std::string& picture) {
  std::string out;
  for (size_t n = 0; n < 80; ++n) {
    const char cell = n < picture.size() ? picture[n] : 'x';
    out += cell == 'y' ? "E1" : cell == 's' ? "03" : "F1";
  }
  return out;
}

class TopicsTest : public ::testing::Test {
 protected:
  // Runs the viewer with topics on text, in a window of rows rows, with the keys; returns its
  // screen once the keys have run out.
  const Screen& run(const std::string& text, std::vector<int> keys, int rows = 25,
                    bool topics = true) {
    std::ofstream(file_, std::ios::binary) << text;
    backend_ = std::make_unique<ScriptedBackend>();
    backend_->set_window({rows, 80});
    for (int key : keys) backend_->press({key});
    console_ = std::make_unique<Console>(*backend_);
    ViewSettings settings;
    settings.filein = file_;
    settings.rules.topics = topics;
    try {
      viewfile(*console_, settings);
    } catch (const std::runtime_error&) {
      // the keys ran out
    }
    return console_->screen();
  }

  TempDir temp_;
  std::string file_ = temp_.path() + "/HELP.TXT";
  std::unique_ptr<ScriptedBackend> backend_;
  std::unique_ptr<Console> console_;
};

constexpr int tab = '\t', shift_tab = key::shift_tab, enter = key::enter, bksp = key::backspace;

}  // namespace

TEST_F(TopicsTest, KeysBetweenTopicsAndLinks) {
  struct Case {
    const char* label;
    const std::string& text;
    std::vector<int> keys;
    std::vector<std::string> shown;  // rows 2 on, the rest blank
    int row;                         // a row whose colours are checked
    std::string picture;             // its colours, as colours() reads them
  } cases[] = {
      {"the contents first, the links yellow",
       help,
       {},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxyyyyyyy"},
      {"Tab selects the first link",
       help,
       {tab},
       {"Contents", "Keys and the end"},
       3,
       "ssssxxxxxyyyyyyy"},
      {"Tab again the next",
       help,
       {tab, tab},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxsssssss"},
      {"past the last, the first",
       help,
       {tab, tab, tab},
       {"Contents", "Keys and the end"},
       3,
       "ssssxxxxxyyyyyyy"},
      {"Shift-Tab, none selected: the last shown",
       help,
       {shift_tab},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxsssssss"},
      {"Shift-Tab before the first: the last",
       help,
       {tab, shift_tab},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxsssssss"},
      {"Enter with none selected does nothing",
       help,
       {enter},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxyyyyyyy"},
      {"Enter opens the link's topic",
       help,
       {tab, enter},
       {"The keys", "Tab selects a link", "line 3", "line 4", "line 5", "see Last"},
       7,
       "xxxxyyyy"},
      {"Backspace comes back with the link selected",
       help,
       {tab, enter, bksp},
       {"Contents", "Keys and the end"},
       3,
       "ssssxxxxxyyyyyyy"},
      {"Alt-F1 goes back too",
       help,
       {tab, tab, enter, key::alt_f1},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxsssssss"},
      {"Backspace with no history does nothing",
       help,
       {bksp},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxyyyyyyy"},
      {"Ctrl-PgDn: the next topic",
       help,
       {key::ctrl_pgdn, key::ctrl_pgdn},
       {"The end"},
       2,
       "xxxxxxx"},
      {"a topic without lines", help, {key::ctrl_pgdn, key::ctrl_pgdn, key::ctrl_pgdn}, {}, 2, ""},
      {"past the last topic, nothing", help, std::vector<int>(5, key::ctrl_pgdn), {}, 2, ""},
      {"Ctrl-PgUp: the previous one",
       help,
       {key::ctrl_pgdn, key::ctrl_pgdn, key::ctrl_pgup},
       {"The keys", "Tab selects a link", "line 3", "line 4", "line 5", "see Last"},
       7,
       "xxxxyyyy"},
      {"Ctrl-PgUp at the first, nothing",
       help,
       {key::ctrl_pgup},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxyyyyyyy"},
      {"F1: the contents, from which Backspace comes back",
       help,
       {key::ctrl_pgdn, key::ctrl_pgdn, key::f1, key::f1, bksp, bksp},
       {"The end"},
       2,
       "xxxxxxx"},
      {"a search opens the topic of its match",
       help,
       {'/', 's', 'e', 'e', ' ', enter},
       {"The keys", "Tab selects a link", "line 3", "line 4", "line 5", "see Last"},
       7,
       "ssssyyyy"},
      {"and Backspace comes back from it",
       help,
       {'/', 's', 'e', 'e', ' ', enter, bksp},
       {"Contents", "Keys and the end"},
       3,
       "yyyyxxxxxyyyyyyy"},
      {"n goes on across the topics",
       help,
       {'/', 't', 'h', 'e', ' ', enter, 'n'},
       {"The keys", "Tab selects a link", "line 3", "line 4", "line 5", "see Last"},
       2,
       "ssssxxxx"},
      {"without contents, the first topic first",
       without_contents,
       {},
       {"", "First title"},
       3,
       "xxxxxxxxxxx"},
      {"and F1 lists the titles, each a link",
       without_contents,
       {key::f1},
       {"First title", "First"},
       3,
       "yyyyy"},
      {"Tab and Enter open a title's topic",
       without_contents,
       {key::f1, tab, tab, enter},
       {"First"},
       2,
       "yyyyy"},
      {"Ctrl-PgDn from the list: the first topic",
       without_contents,
       {key::f1, key::ctrl_pgdn},
       {"", "First title"},
       3,
       "xxxxxxxxxxx"},
      {"a search passes over the list",
       without_contents,
       {key::f1, '/', 't', enter},
       {"", "First title"},
       3,
       "xxxxs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = run(c.text, c.keys);
    for (int row = 2; row <= 24; ++row) {
      const size_t n = static_cast<size_t>(row - 2);
      EXPECT_EQ(row_text(screen, row), padded(n < c.shown.size() ? c.shown[n] : ""))
          << "row " << row;
    }
    EXPECT_EQ(row_colours(screen, c.row), colours(c.picture));
  }
}

// Tab moves the screen only as far as shows the link: here its line on the last text row.
TEST_F(TopicsTest, TabShowsALinkBelowThePage) {
  const Screen& screen = run(help, {key::ctrl_pgdn, tab}, 6);
  EXPECT_EQ(row_text(screen, 2), padded("line 3"));
  EXPECT_EQ(row_text(screen, 5), padded("see Last"));
  EXPECT_EQ(row_colours(screen, 5), colours("xxxxssss"));
  const Screen& back = run(help, {key::ctrl_pgdn, tab, key::home, shift_tab}, 6);
  EXPECT_EQ(row_text(back, 2), padded("line 3")) << "the selected link again, below the page";
  const Screen& last = run(help, {key::ctrl_pgdn, shift_tab}, 6);
  EXPECT_EQ(row_text(last, 2), padded("line 3")) << "Shift-Tab, none shown: the topic's last";
}

// Back returns to the place left, up to 16 of them: a 17th move forgets the oldest.
TEST_F(TopicsTest, HistoryHoldsSixteenPlaces) {
  std::vector<int> keys{key::ctrl_pgdn, key::end};
  keys.insert(keys.end(), 16, key::f1);
  keys.insert(keys.end(), 16, bksp);
  const Screen& sixteen = run(help, keys, 6);
  EXPECT_EQ(row_text(sixteen, 2), padded("line 3")) << "the same top line";
  keys.push_back(bksp);
  const Screen& more = run(help, keys, 6);
  EXPECT_EQ(row_text(more, 2), padded("line 3")) << "the contents were forgotten";
}

TEST_F(TopicsTest, TheBottomRowNamesTheKeys) {
  const Screen& screen = run(help, {key::ctrl_pgdn}, 6);
  std::string bar = padded(" Commands: \x18 \x19 PgUp PgDn Home End Esc Tab Enter Bksp F1    Unit");
  bar.replace(74, 5, " 66 %");  // (1 + 3) / 6 lines of the topic
  EXPECT_EQ(row_text(screen, 6), bar);
  std::string grey(80, 'k');
  grey.replace(55, 5, "rrrrr").replace(74, 3, "rrr");
  std::string want;
  for (char cell : grey) want += cell == 'r' ? "47" : "07";
  EXPECT_EQ(row_colours(screen, 6), want);
  EXPECT_EQ(row_text(run(help, {key::ctrl_pgdn, key::end}, 6), 6).substr(74, 3), "100");
}

// Without topics the keys between topics page, as the terminal's Ctrl-PgDn and Ctrl-PgUp always
// did (and do in the portable unit's scroll); the keys of links do nothing.
TEST_F(TopicsTest, APlainTextPagesWithTheKeysBetweenTopics) {
  std::string text;
  for (int n = 1; n <= 60; ++n) text += "line " + std::to_string(n) + "\r\n";
  const auto rows_after = [&](std::vector<int> keys) {
    const Screen& screen = run(text, std::move(keys), 25, false);
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(row_text(screen, row));
    return rows;
  };
  EXPECT_EQ(rows_after({key::ctrl_pgdn, key::ctrl_pgdn}), rows_after({key::pgdn, key::pgdn}));
  EXPECT_EQ(rows_after({key::end, key::ctrl_pgup}), rows_after({key::end, key::pgup}));
  EXPECT_EQ(rows_after({tab, enter, key::f1, key::alt_f1, bksp}), rows_after({}));
}
