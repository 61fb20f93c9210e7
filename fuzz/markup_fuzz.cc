// Fuzzes the topic markup: a text read with its topics either names a fault on one of its lines
// and stores nothing, or stores lines a viewer and a unit can trust: none longer than a line
// holds, topics that cover them in order, links within their lines to topics that exist, names
// that are identifiers and unique in any case, numbers that are unique and in range, titles
// within their topics. Where the text has no braces its lines are the plain reading's, the
// .topic lines gone (and the glyph at a tab's byte, which a topic text cannot hold). A small
// text's topic unit has one constant per name.
//
// Input: byte 0 holds whether lines are wrapped (bit 0) and the line rules (bits 1-2: 1 the DOS
// rules, 2 the Linux rules, else the text's own); the rest is the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "text/loader.h"
#include "text/markup.h"
#include "unitgen/unitsource.h"

namespace {

// The largest text whose unit is written too: the unit is long, and its constants are few.
constexpr size_t unit_checked_bytes = 512;

// Whether a stored line of the plain reading is a .topic line: `.topic` in column 1, then a
// blank or the line's end; a tab is widened to blanks, or kept where glyph_at_tab is false.
bool topic_head(std::string_view line, bool glyph_at_tab) {
  constexpr std::string_view word = ".topic";
  if (!line.starts_with(word)) return false;
  return line.size() == word.size() || line[word.size()] == ' ' ||
         (line[word.size()] == '\t' && !glyph_at_tab);
}

std::string lower(std::string_view word) {
  std::string small(word);
  for (char& ch : small)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return small;
}

void check_topics(const LineTable& table) {
  const Topics& topics = table.topics();
  const int lines = table.lines();
  require(!topics.list.empty() || lines == 0, "a text with lines has a topic");
  int next_line = 1;
  std::set<int> numbers;
  std::set<std::string> names;
  for (size_t i = 0; i < topics.list.size(); ++i) {
    const Topic& topic = topics.list[i];
    require(topic.first_line == next_line && topic.lines >= 0,
            "the topics cover the stored lines in order without overlap");
    next_line += topic.lines;
    require(next_line - 1 <= lines, "a topic ends within the table");
    if (topic.number == contents_number) {
      require(i == 0 && topic.names.empty(), "the contents come first and have no name");
    } else {
      require(topic.number >= first_topic_number && topic.number <= last_topic_number,
              "a topic's number is in range");
      require(!topic.names.empty(), "a topic other than the contents has a name");
    }
    require(numbers.insert(topic.number).second, "no two topics have one number");
    for (const std::string& name : topic.names) {
      require(is_identifier(name), "a name is an identifier");
      require(names.insert(lower(name)).second, "no two names are one in any case");
    }
    if (topic.title_line != 0) {
      require(
          topic.title_line >= topic.first_line && topic.title_line < topic.first_line + topic.lines,
          "a title lies within its topic");
      require(table.line(topic.title_line).find_first_not_of(' ') != std::string_view::npos,
              "a title is no blank line");
    }
    const int blank_to = topic.title_line != 0 ? topic.title_line : topic.first_line + topic.lines;
    for (int n = topic.first_line; n < blank_to; ++n)
      require(table.line(n).find_first_not_of(' ') == std::string_view::npos,
              "the lines before a title are blank");
  }
  require(next_line - 1 == lines, "the topics cover every stored line");

  int last_line = 0, last_end = 0;
  for (const TopicLink& link : topics.links) {
    require(link.line >= 1 && link.line <= lines, "a link lies on a stored line");
    require(link.column >= 0 && link.width > 0 &&
                static_cast<size_t>(link.column) + static_cast<size_t>(link.width) <=
                    table.line(link.line).size(),
            "a link lies within its stored line");
    require(link.line > last_line || link.column >= last_end,
            "the links come in the order of the text and do not overlap");
    last_line = link.line;
    last_end = link.column + link.width;
    require(link.topic >= 0 && static_cast<size_t>(link.topic) < topics.list.size(),
            "a link opens a topic of the table");
    require(!topics.list[static_cast<size_t>(link.topic)].names.empty(),
            "a link opens a named topic");
  }
}

// The topic unit holds, for each name, its constant once, and no constant of another name.
void check_unit(const LineTable& table) {
  const std::string unit = unit_source("FUZZ", table, default_title, UnitKind::topics);
  constexpr std::string_view row_start = "\r\n      hc";
  size_t constants = 0;
  for (size_t at = unit.find(row_start); at != unit.npos; at = unit.find(row_start, at + 1))
    ++constants;
  size_t names = 0;
  for (const Topic& topic : table.topics().list) {
    for (const std::string& name : topic.names) {
      ++names;
      const std::string row =
          std::string(row_start) + name + " = " + std::to_string(topic.number) + ";";
      const size_t at = unit.find(row);
      require(at != unit.npos && unit.find(row, at + 1) == unit.npos,
              "the unit has one constant for each name");
    }
  }
  require(constants == names, "the unit has a constant for the names alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto control = data[0];
  const bool wrap = control & 1;
  const int rule = (control >> 1) & 3;
  const LineRules line_rules = rule == 1   ? LineRules::dos
                               : rule == 2 ? LineRules::linux
                                           : LineRules::own;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  LineTable table;
  const LoadResult result =
      load_text(text, table, {.lines = line_rules, .wrap = wrap, .topics = true});
  // The text as written, a stored line for each of its lines.
  LineTable plain;
  const LoadResult plain_result = load_text(text, plain, {.lines = line_rules});

  require(result != LoadResult::stopped, "a text in memory is never stopped");
  require((result == LoadResult::bad_markup) == table.fault().has_value(),
          "a fault is given where the markup is at fault, and only there");
  if (result == LoadResult::bad_markup) {
    require(table.lines() == 0 && table.topics().list.empty(), "a faulty text stores nothing");
    require(!table.fault()->reason.empty(), "a fault says why");
    require(table.fault()->line >= 1, "a fault names a line");
    if (plain_result == LoadResult::loaded)
      require(table.fault()->line <= plain.lines(), "a fault names a line within the text");
    return 0;
  }
  if (result != LoadResult::loaded) return 0;

  require(table.lines() <= max_lines, "at most max_lines lines");
  for (int n = 1; n <= table.lines(); ++n) {
    require(table.line(n).size() <= (wrap ? wrap_width : line_bytes),
            "a stored line fits the line as shown");
  }
  check_topics(table);

  if (plain_result == LoadResult::loaded) {
    // A converted text's tabs are widened; a tab byte left is the page's glyph there, which
    // a topic text, whose tabs are widened after its markup, cannot hold.
    const bool glyph_at_tab = plain.reading().encoding != Encoding::cp437;
    std::vector<std::string_view> shown;
    for (int n = 1; n <= plain.lines(); ++n)
      if (!topic_head(plain.line(n), glyph_at_tab)) shown.push_back(plain.line(n));
    const size_t heads = static_cast<size_t>(plain.lines()) - shown.size();
    size_t named = 0;
    for (const Topic& topic : table.topics().list) named += !topic.names.empty();
    require(named == heads, "a topic for each .topic line");
    if (!wrap)
      require(static_cast<size_t>(table.lines()) == shown.size(),
              "a stored line for each line that begins no topic");
    LineTable wrapped;
    if (text.find('{') == text.npos && (!wrap || heads == 0)) {
      if (wrap) {
        require(load_text(text, wrapped, {.lines = line_rules, .wrap = true}) == LoadResult::loaded,
                "a text that loads loads wrapped");
        shown.clear();
        for (int n = 1; n <= wrapped.lines(); ++n) shown.push_back(wrapped.line(n));
      }
      require(static_cast<size_t>(table.lines()) == shown.size(),
              "without braces, the lines of the plain reading");
      for (int n = 1; n <= table.lines(); ++n) {
        std::string line(shown[static_cast<size_t>(n) - 1]);
        if (glyph_at_tab) std::replace(line.begin(), line.end(), '\t', '?');
        require(table.line(n) == line, "without braces, the lines of the plain reading");
      }
      require(table.topics().links.empty(), "without braces, no link");
    }
  }

  if (size <= unit_checked_bytes) check_unit(table);
  return 0;
}
