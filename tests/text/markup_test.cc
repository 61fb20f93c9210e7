#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "text/loader.h"

namespace {

using Lines = std::vector<std::string>;

Lines stored(const LineTable& table) {
  Lines lines;
  for (int n = 1; n <= table.lines(); ++n) lines.emplace_back(table.line(n));
  return lines;
}

// A topic as the tests write it: number, names, first line, lines, title line.
using TopicRow = std::tuple<int, std::vector<std::string>, int, int, int>;
// A link: line, column, width, topic.
using LinkRow = std::tuple<int, int, int, int>;

std::vector<TopicRow> topic_rows(const LineTable& table) {
  std::vector<TopicRow> rows;
  for (const Topic& t : table.topics().list)
    rows.emplace_back(t.number, t.names, t.first_line, t.lines, t.title_line);
  return rows;
}

std::vector<LinkRow> link_rows(const LineTable& table) {
  std::vector<LinkRow> rows;
  for (const TopicLink& l : table.topics().links)
    rows.emplace_back(l.line, l.column, l.width, l.topic);
  return rows;
}

constexpr TextRules topic_rules{.topics = true};

const std::string help_text =
    "Contents\n"
    "See {the keys:Keys}, {Start} or {tasten}.\n"
    ".topic Start\n"
    "Start here\n"
    ".topic Keys=10, Tasten\n"
    "  \n"
    "  Keys {{ braces }\n"
    ".topic More, Extra=7\n"
    ".topic Last\n"
    "{:More}\n";

}  // namespace

TEST(Markup, StoresTheTextAsShownWithItsTopicsAndLinks) {
  LineTable table;
  ASSERT_EQ(load_text(help_text, table, topic_rules), LoadResult::loaded);
  EXPECT_EQ(stored(table), (Lines{"Contents", "See the keys, Start or tasten.", "Start here", "  ",
                                  "  Keys { braces }", "More"}));
  EXPECT_EQ(topic_rows(table), (std::vector<TopicRow>{
                                   {0, {}, 1, 2, 1},
                                   {2, {"Start"}, 3, 1, 3},
                                   {10, {"Keys", "Tasten"}, 4, 2, 5},
                                   {7, {"More", "Extra"}, 6, 0, 0},
                                   {8, {"Last"}, 6, 1, 6},
                               }));
  EXPECT_EQ(link_rows(table),
            (std::vector<LinkRow>{{2, 4, 8, 2}, {2, 14, 5, 1}, {2, 23, 6, 2}, {6, 0, 4, 3}}));
  EXPECT_TRUE(table.topics().has_contents());
  EXPECT_EQ(table.reading().cut.count, 0);

  LineTable plain;
  ASSERT_EQ(load_text(help_text, plain), LoadResult::loaded);
  EXPECT_EQ(plain.lines(), 10) << "without the rule the markup is text";
  EXPECT_EQ(plain.line(3), ".topic Start");
  EXPECT_TRUE(plain.topics().list.empty());
}

TEST(Markup, TopicsWithoutContentsAndLinesThatAreNoMarkup) {
  LineTable table;
  ASSERT_EQ(load_text(".topic First=300\r\n.topical\r\n.topic\tSecond\r\n{First} }\r\n", table,
                      topic_rules),
            LoadResult::loaded);
  EXPECT_EQ(stored(table), (Lines{".topical", "First }"}));
  EXPECT_EQ(topic_rows(table),
            (std::vector<TopicRow>{{300, {"First"}, 1, 1, 1}, {301, {"Second"}, 2, 1, 2}}));
  EXPECT_EQ(link_rows(table), (std::vector<LinkRow>{{2, 0, 5, 0}}));
  EXPECT_FALSE(table.topics().has_contents());

  ASSERT_EQ(load_text("no markup at all\n", table, topic_rules), LoadResult::loaded);
  EXPECT_EQ(topic_rows(table), (std::vector<TopicRow>{{0, {}, 1, 1, 1}}));
}

// Tabs, the cut at 80 and the wrap count the line as shown, the markup gone.
TEST(Markup, LinesAreLaidOutAsShown) {
  LineTable table;
  ASSERT_EQ(
      load_text(".topic A\n{Go:A}\tx\n" + std::string(77, '.') + "{Topic:A}\n", table, topic_rules),
      LoadResult::loaded);
  EXPECT_EQ(stored(table), (Lines{"Go      x", std::string(77, '.') + "Top"}));
  EXPECT_EQ(link_rows(table), (std::vector<LinkRow>{{1, 0, 2, 0}, {2, 77, 3, 0}}));
  EXPECT_EQ(table.reading().cut.count, 1);
  EXPECT_EQ(table.reading().cut.first_line, 3) << "the line of the file as written";

  ASSERT_EQ(load_text(".topic A\r" + std::string(70, 'w') + " {see the topic:A} end\r\n", table,
                      {.wrap = true, .topics = true}),
            LoadResult::loaded);
  EXPECT_EQ(stored(table), (Lines{std::string(70, 'w') + " see the", "topic end"}));
  EXPECT_EQ(link_rows(table), (std::vector<LinkRow>{{1, 71, 7, 0}, {2, 0, 5, 0}}))
      << "a link the wrap breaks is a link on each line, the blank at the break no part of it";
  EXPECT_EQ(table.reading().cut.count, 0);

  ASSERT_EQ(load_text(".topic A\r\n{\xC3\xA9t\xC3\xA9:A}\r\n", table, topic_rules),
            LoadResult::loaded);
  EXPECT_EQ(stored(table), (Lines{"\x82t\x82"})) << "a link's text converted as any text";
  EXPECT_EQ(link_rows(table), (std::vector<LinkRow>{{1, 0, 3, 0}}));

  // U+25CB stands at the tab's byte of the page, which the line's layout reads as a tab.
  ASSERT_EQ(load_text(".topic A\r\n\xE2\x97\x8B{A}\tx\r\n", table, topic_rules),
            LoadResult::loaded);
  EXPECT_EQ(stored(table), (Lines{"?A      x"})) << "only a tab is widened";
  EXPECT_EQ(table.reading().replaced.count, 1);
}

TEST(Markup, FaultsNameTheirLine) {
  struct Case {
    const char* label;
    std::string text;
    int line;
    std::string reason;
  };
  const Case cases[] = {
      {"a link to no topic", "Contents\n.topic A\nsee {B}\n", 3, "a link to no topic: 'B'"},
      {"a link to a name of no identifier", ".topic A\n{a b}\n", 2, "a link to no topic: 'a b'"},
      {"a name given twice, in another case", ".topic Keys\n\n.topic KEYS\n", 3,
       "the name 'KEYS' is given twice, first on line 1"},
      {"a name given twice on its line", ".topic A, B, a\n", 1, "the name 'a' is given twice"},
      {"a number given twice", ".topic A=5\n.topic B=5\n", 2,
       "the number 5 is given twice, first to 'A' on line 1"},
      {"a number taken that is given later", ".topic A\n.topic B=2\n", 2,
       "the number 2 is given twice, first to 'A' on line 1"},
      {"two numbers for one topic", ".topic A=3, B=4\n", 1,
       "the names of one topic give two numbers, 3 and 4"},
      {"a { with no }", ".topic A\nx {A\n", 2, "a { with no } on its line"},
      {"a { past a link", ".topic A\n{A} {\n", 2, "a { with no } on its line"},
      {"a name that begins with a digit", ".topic 1st\n", 1, "'1st' is no Pascal identifier"},
      {"a name with a dash", ".topic A\n.topic my-help\n", 2, "'my-help' is no Pascal identifier"},
      {"no name", "x\n.topic\n", 2, "a name is missing on the .topic line"},
      {"a name missing after a comma", ".topic A,\n", 1, "a name is missing on the .topic line"},
      {"a number below the range", ".topic A=1\n", 1, "'1' is no topic number (2 to 65535)"},
      {"a number above it", ".topic A=65536\n", 1, "'65536' is no topic number (2 to 65535)"},
      {"no number", ".topic A=\n", 1, "'' is no topic number (2 to 65535)"},
      {"a number taken past the range", ".topic A=65535\n.topic B\n", 2,
       "the number 65536 that 'B' takes is out of range (2 to 65535)"},
      {"the first fault, a link before a bad name", "{X}\n.topic 9\n", 1,
       "a link to no topic: 'X'"},
      {"the first fault, a bad name before a link", ".topic A\n.topic 9\n{X}\n", 2,
       "'9' is no Pascal identifier"},
      {"a line as the DOS rules count it", "one\r\ntwo\nstill two\r{nope}\r\n", 3,
       "a link to no topic: 'nope'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table;
    ASSERT_EQ(load_text(c.text, table, topic_rules), LoadResult::bad_markup);
    ASSERT_TRUE(table.fault());
    EXPECT_EQ(table.fault()->line, c.line);
    EXPECT_EQ(table.fault()->reason, c.reason);
    EXPECT_EQ(table.lines(), 0);
  }
}
