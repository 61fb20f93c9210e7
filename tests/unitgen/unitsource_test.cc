#include "unitgen/unitsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "text/loader.h"

namespace {

// The rows of the template that come before the first line row.
constexpr int rows_before_lines = 70;
// Rows in a unit without any line row.
constexpr int fixed_rows = 233;

// The table of these lines, loaded from a DOS text that holds them.
LineTable table_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  LineTable table;
  load_text(text, table, {.lines = LineRules::dos});
  return table;
}

std::vector<std::string> numbered_lines(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

std::string read_golden(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open golden file " << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows of a unit source without their CR LF; a missing CR LF or a stray CR or LF fails.
std::vector<std::string> rows_of(const std::string& source) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < source.size()) {
    size_t end = source.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last row has no CR LF";
      end = source.size();
    }
    std::string row = source.substr(at, end - at);
    EXPECT_EQ(row.find_first_of("\r\n"), std::string::npos)
        << "stray CR or LF in row " << rows.size() + 1;
    rows.push_back(std::move(row));
    at = end + 2;
  }
  return rows;
}

// The rows that never change: everything but the unit name, the count and the line rows.
std::vector<std::string> fixed_part(std::vector<std::string> rows, int lines) {
  rows.erase(rows.begin() + rows_before_lines, rows.begin() + rows_before_lines + lines);
  rows[4 - 1].clear();
  rows[10 - 1].clear();
  return rows;
}

// The golden unit: quotes, an empty line, a line of three quotes, a tab, a byte above 127 and
// the line a text without a final line end leaves last.
const std::vector<std::string> small_lines = {
    "It's here", "", "'''", "tab\there", "caf\xe9", "last line, no line end",
};

TEST(UnitSource, MatchesGoldenByteForByte) {
  const struct {
    const char* golden;
    UnitKind kind;
  } units[] = {{"small.pas", UnitKind::dos}, {"portable.pas", UnitKind::portable}};
  for (const auto& unit : units) {
    SCOPED_TRACE(unit.golden);
    const std::string golden = read_golden(unit.golden);
    const std::string source = unit_source("HELP", table_of(small_lines), default_title, unit.kind);
    // Row by row first, so that a difference names its row.
    std::vector<std::string> got = rows_of(source);
    std::vector<std::string> want = rows_of(golden);
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      EXPECT_EQ(got[i], want[i]) << "output row " << i + 1;
    }
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(source == golden) << "output differs from the golden unit";
  }
}

struct UnitCase {
  const char* label;
  std::string unitname;
  std::vector<std::string> lines;
  std::map<int, std::string> rows;  // output row number -> its text
};

TEST(UnitSource, VariableRows) {
  const std::vector<std::string> golden_fixed =
      fixed_part(rows_of(read_golden("small.pas")), static_cast<int>(small_lines.size()));
  const UnitCase cases[] = {
      {"one line",
       "HELP",
       {"only"},
       {{10, "const lines =    1;"}, {71, "    1 : writeln('only');"}, {72, "   end;"}}},
      {"no lines",
       "HELP",
       {},
       {{10, "const lines =    0;"}, {70, "case writeline of"}, {71, "   end;"}}},
      {"256 lines",
       "HELP",
       numbered_lines(256),
       {{10, "const lines =  256;"},
        {71, "    1 : writeln('line 1');"},
        {170, "  100 : writeln('line 100');"},
        {326, "  256 : writeln('line 256');"},
        {327, "   end;"}}},
      {"most lines fill the number field, each carry on the way",
       "HELP",
       numbered_lines(32766),
       {{10, "const lines =32766;"},
        {70 + 9, "    9 : writeln('line 9');"},
        {70 + 10, "   10 : writeln('line 10');"},
        {70 + 999, "  999 : writeln('line 999');"},
        {70 + 1000, " 1000 : writeln('line 1000');"},
        {70 + 10000, "10000 : writeln('line 10000');"},
        {70 + 32766, "32766 : writeln('line 32766');"},
        {71 + 32766, "   end;"}}},
      {"line feeds inside lines",
       "HELP",
       {"abc\ndef", "\n", "\nx'\n"},
       {{71, "    1 : writeln('abc'#10'def');"},
        {72, "    2 : writeln(''#10'');"},
        {73, "    3 : writeln(''#10'x'''#10'');"}}},
      {"empty unit name", "", {"x"}, {{4, "UNIT ;"}}},
      {"unit name as given", "Help_2", {"x"}, {{4, "UNIT Help_2;"}}},
      {"a unit name longer than a piece of the unit",
       std::string(100000, 'H'),
       {"x"},
       {{4, "UNIT " + std::string(100000, 'H') + ";"}, {71, "    1 : writeln('x');"}}},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.label);
    const int lines = static_cast<int>(c.lines.size());
    std::vector<std::string> rows = rows_of(unit_source(c.unitname, table_of(c.lines)));
    ASSERT_EQ(rows.size(), static_cast<size_t>(fixed_rows + lines));
    for (const auto& [number, text] : c.rows) EXPECT_EQ(rows[number - 1], text) << "row " << number;
    EXPECT_EQ(fixed_part(rows, lines), golden_fixed);
  }
}

TEST(UnitSource, TitleChangesOnlyItsRow) {
  const LineTable table = table_of({"x"});
  const std::vector<std::string> plain = rows_of(unit_source("HELP", table));
  EXPECT_EQ(plain[113 - 1], "   write(' YOUR PROGRAM');") << "the default";
  const struct {
    const char* label;
    std::string title, row;
  } cases[] = {
      {"plain", "MY PROGRAM", "   write(' MY PROGRAM');"},
      {"quotes doubled", "It's 'X'", "   write(' It''s ''X''');"},
      {"code page 437 bytes kept", "Caf\x82", "   write(' Caf\x82');"},
      {"empty", "", "   write(' ');"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> rows = rows_of(unit_source("HELP", table, c.title));
    ASSERT_EQ(rows.size(), plain.size());
    EXPECT_EQ(rows[113 - 1], c.row);
    rows[113 - 1] = plain[113 - 1];
    EXPECT_EQ(rows, plain);
  }
}

// The portable unit of a text in another code page differs from the code page 437 one of the same
// bytes only where it carries the page: the glyphs its Unix scroll sends and the console's code
// page on Windows. The DOS unit carries the bytes alone.
TEST(UnitSource, PortableUnitCarriesItsCodePage) {
  const std::string text = "\x8F\xE0\xA8\xA2\xA5\xE2 \xAC\xA8\xE0\r\n";  // Привет мир
  auto unit = [&](CodePage page, UnitKind kind) {
    LineTable table;
    load_text(text, table, {.lines = LineRules::dos, .page = page});
    return rows_of(unit_source("HELP", table, default_title, kind));
  };
  EXPECT_EQ(unit(CodePage::cp866, UnitKind::dos), unit(CodePage::cp437, UnitKind::dos));
  const std::vector<std::string> cp437 = unit(CodePage::cp437, UnitKind::portable);
  const std::vector<std::string> cp866 = unit(CodePage::cp866, UnitKind::portable);
  ASSERT_EQ(cp866.size(), cp437.size());
  const auto glyphs =
      std::find(cp866.begin(), cp866.end(), "      glyphs : array[0..255] of string[3] = (");
  ASSERT_NE(glyphs, cp866.end());
  // Eight glyphs a row: the row of 0x80-0x87, АБВГДЕЖЗ.
  EXPECT_EQ(
      *(glyphs + 1 + 0x80 / 8),
      "      #208#144, #208#145, #208#146, #208#147, #208#148, #208#149, #208#150, #208#151,");
  for (size_t n = 0; n < cp866.size(); ++n) {
    if (cp866[n] == cp437[n]) continue;
    SCOPED_TRACE("row " + std::to_string(n + 1) + ": " + cp866[n]);
    const bool glyph_row = n > static_cast<size_t>(glyphs - cp866.begin()) &&
                           n <= static_cast<size_t>(glyphs - cp866.begin()) + 32;
    // The page's letters in either case and the ASCII stand-ins of its glyphs are its own too.
    EXPECT_TRUE(
        glyph_row || cp866[n].starts_with("const casepairs = ") ||
        cp866[n].starts_with("      standins = ") ||
        (cp866[n] == "  SetConsoleOutputCP(866);" && cp437[n] == "  SetConsoleOutputCP(437);"));
  }
}

TEST(UnitSource, StreamedInPiecesThatMakeUpTheWholeUnit) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
  } cases[] = {
      {"a short text: one piece", numbered_lines(3)},
      {"32,766 lines of 80 quotes: many pieces",
       std::vector<std::string>(32766, std::string(80, '\''))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table = table_of(c.lines);
    std::vector<std::string> pieces;
    unit_source("HELP", table, "A TITLE",
                [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string joined;
    for (const auto& piece : pieces) joined += piece;
    EXPECT_EQ(joined, unit_source("HELP", table, "A TITLE"));
    for (size_t n = 0; n + 1 < pieces.size(); ++n) {
      EXPECT_GE(pieces[n].size(), piece_bytes);
      EXPECT_LT(pieces[n].size(), piece_bytes + 1024) << "a piece is about 64 KB";
    }
  }
}

// The unit of a text with topics: the interface names each topic by each of its names, and the
// tables hold what the markup said; the stored lines are the text as shown, in storedline, since
// helpline is the interface's variable. Rows are found by what they hold.
TEST(UnitSource, TopicsGiveTheirConstantsAndTables) {
  const std::string text =
      "Contents\r\n{Keys} and {the rest:About}\r\n"
      ".topic Keys=10, Tasten\r\nThe keys\r\n{back:About}\r\n"
      ".topic About\r\n.topic Blank\r\n   \r\n";
  LineTable table;
  load_text(text, table, {.lines = LineRules::dos, .topics = true});
  for (const UnitKind kind : {UnitKind::portable, UnitKind::dos}) {
    SCOPED_TRACE(kind == UnitKind::portable ? "portable" : "asked for the DOS unit");
    const std::vector<std::string> rows = rows_of(unit_source("HELP", table, default_title, kind));
    // rows from the one that is first, in a row
    const auto expect_rows = [&rows](const std::vector<std::string>& want) {
      const auto at = std::find(rows.begin(), rows.end(), want.front());
      ASSERT_NE(at, rows.end()) << want.front();
      ASSERT_LE(want.size(), static_cast<size_t>(rows.end() - at));
      EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(want.size())), want);
    };
    expect_rows({"const topics =    4;", "      hcKeys = 10;", "      hcTasten = 10;",
                 "      hcAbout = 11;", "      hcBlank = 12;", "", "var helpcontext : word;",
                 "    helpline    : integer;", "", "procedure scrollat(context : word);",
                 "function topicnumber(const name : string) : word;", "procedure scrollagain;"});
    expect_rows({"const topiclist : array[1..topics] of topicentry = (",
                 "        (number : 0; first : 1; count : 2; title : 1),",
                 "        (number : 10; first : 3; count : 2; title : 3),",
                 "        (number : 11; first : 5; count : 0; title : 0),",
                 "        (number : 12; first : 5; count : 1; title : 0));", "      links = 3;",
                 "      linklist : array[0..links] of linkentry = (",
                 "        (line : 0; column : 0; width : 0; target : 0),",
                 "        (line : 2; column : 1; width : 4; target : 2),",
                 "        (line : 2; column : 10; width : 8; target : 3),",
                 "        (line : 4; column : 1; width : 4; target : 3));"});
    expect_rows({"firstname := '';", "if i = 3 then firstname := 'About';",
                 "if i = 4 then firstname := 'Blank';", "end;"});
    expect_rows({"topicnumber := 0;", "if key = 'KEYS' then topicnumber := 10;",
                 "if key = 'TASTEN' then topicnumber := 10;",
                 "if key = 'ABOUT' then topicnumber := 11;",
                 "if key = 'BLANK' then topicnumber := 12;", "end;"});
    expect_rows({"    1 : storedline := 'Contents';", "    2 : storedline := 'Keys and the rest';",
                 "    3 : storedline := 'The keys';", "    4 : storedline := 'back';",
                 "    5 : storedline := '   ';", "   else storedline := '';"});
  }
}

// A text read for topics that has none but its contents is a unit with topics all the same, of one
// topic; a text not read for them is the portable unit it always was.
TEST(UnitSource, ContentsAloneAreOneTopic) {
  LineTable topics, plain;
  load_text("only\r\n", topics, {.lines = LineRules::dos, .topics = true});
  load_text("only\r\n", plain, {.lines = LineRules::dos});
  const std::vector<std::string> rows =
      rows_of(unit_source("HELP", topics, default_title, UnitKind::portable));
  const auto count = std::find(rows.begin(), rows.end(), "const topics =    1;");
  ASSERT_NE(count, rows.end());
  EXPECT_EQ(*(count + 1), "");
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "        (number : 0; first : 1; count : 1; title : 1));"),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "topicnumber := 0;"), rows.end());
  EXPECT_EQ(unit_source("HELP", plain, default_title, UnitKind::portable).find("helpcontext"),
            std::string::npos);
}

// The words of the unit with topics are refused as a portable unit's name, whether or not the text
// has topics: the name is asked for before the unit is written.
TEST(UnitSource, TopicWordsAreTheTopicUnitsOwn) {
  for (const char* word : {"helpcontext", "HelpLine", "scrollat", "scrollagain", "topicnumber",
                           "topics", "storedline", "topiclist"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(unit_uses_word(word, UnitKind::topics));
  }
  EXPECT_FALSE(unit_uses_word("helpcontext", UnitKind::dos));
  EXPECT_FALSE(unit_uses_word("helpcontext", UnitKind::portable));
  EXPECT_FALSE(unit_uses_word("hckeys", UnitKind::topics)) << "a text's own names are not";
}

TEST(PascalLiteral, QuotesDoubledLineFeedsAndNulsByCode) {
  const struct {
    const char* label;
    std::string line;
    std::string literal;
  } cases[] = {
      {"plain", "abc", "'abc'"},
      {"empty", "", "''"},
      {"quote", "it's", "'it''s'"},
      {"three quotes", "'''", "''''''''"},
      {"line feed inside", "abc\ndef", "'abc'#10'def'"},
      {"line feed first", "\ndef", "''#10'def'"},
      {"line feed last", "abc\n", "'abc'#10''"},
      {"only a line feed", "\n", "''#10''"},
      {"two line feeds", "\n\n", "''#10''#10''"},
      {"quote beside line feed", "'\n'", "''''#10''''"},
      {"NUL inside", std::string("a\0b", 3), "'a'#0'b'"},
      {"NULs at both ends", std::string("\0a\0\0", 4), "''#0'a'#0''#0''"},
      {"NUL beside a quote and a line feed", std::string("'\0\n", 3), "''''#0''#10''"},
      {"other bytes as they stand", "\1\t\x1b\x7f\x80\xff", "'\1\t\x1b\x7f\x80\xff'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(pascal_literal(c.line), c.literal);
  }
}

TEST(PascalLiteral, EachSpecialFoundWhereverItStands) {
  // Every place in lines of 1 to 80 bytes: a line is copied whole unless it holds a special byte.
  const struct {
    char special;
    const char* written;
  } specials[] = {{'\'', "''"}, {'\n', "'#10'"}, {'\0', "'#0'"}};
  for (size_t length : {1, 15, 16, 17, 31, 32, 33, 80}) {
    for (size_t at = 0; at < length; ++at) {
      for (const auto& s : specials) {
        SCOPED_TRACE(testing::Message() << "length " << length << ", byte " << at);
        std::string line(length, 'x');
        line[at] = s.special;
        EXPECT_EQ(pascal_literal(line),
                  "'" + std::string(at, 'x') + s.written + std::string(length - at - 1, 'x') + "'");
      }
    }
  }
}

}  // namespace
