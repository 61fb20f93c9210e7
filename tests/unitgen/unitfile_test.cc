#include "unitgen/unitfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/run.h"
#include "temp_dir.h"
#include "text/loader.h"
#include "unitgen/compilelimits.h"

namespace fs = std::filesystem;

TEST(UnitFile, WritesTheNamedFileAndKeepsAnOldOneOnlyWhenAsked) {
  TempWorkDir dir;
  LineTable table;
  load_text("one\r\n", table);
  fs::create_directory("out");
  const UnitName name = parse_unitname("out/HELP");
  const struct {
    const char* label;
    bool exists;
    Existing existing;
    bool written;
  } cases[] = {
      {"new, keep", false, Existing::keep, true},
      {"old, keep", true, Existing::keep, false},
      {"old, replace", true, Existing::replace, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove("out/HELP.pas");
    if (c.exists) std::ofstream("out/HELP.pas") << "old";
    UnitSettings settings;
    settings.title = "MINE";
    std::optional<std::string> said = write_unit(name, settings, table, c.existing);
    EXPECT_EQ(said.has_value(), c.written);
    if (said) {
      EXPECT_EQ(*said,
                "qorvamel: wrote out/HELP.pas (1 line, unit HELP, DOS code: -p writes the portable "
                "unit)\n");
    }
    EXPECT_EQ(read_file("out/HELP.pas"), c.written ? unit_source("HELP", table, "MINE") : "old");
  }
}

TEST(UnitFile, WarnsOfTheTargetsThatWillRefuseTheUnit) {
  // The lines are counted as they are written; equal literals, which decide the repeated lines,
  // are counted once, in a short text and in a long one.
  TempWorkDir dir;
  const struct {
    const char* label;
    int lines;
    bool same;
    const char* reason;
  } cases[] = {
      {"short, distinct lines", 1000, false, "the string literals"},
      {"short, one line repeated", 1000, true, "the unit's code needs"},
      {"long, distinct lines", 9000, false, "the string literals"},
      {"long, one line repeated", 9000, true, "the unit's code needs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text;
    for (int n = 1; n <= c.lines; ++n) {
      std::string line = c.same ? "" : std::to_string(n) + " ";
      line.resize(80, 'x');
      text += line + "\r\n";
    }
    LineTable table;
    load_text(text, table);
    const size_t queued = queued_after_run(stderr).size();
    ASSERT_TRUE(write_unit(parse_unitname("BIG"), {}, table, Existing::replace));
    const std::vector<std::string> said = queued_after_run(stderr);
    ASSERT_EQ(said.size(), queued + 2) << "the refusals, then the note of the 80-byte lines";
    const std::string& refusal = said[queued];
    EXPECT_EQ(refusal, refusal_note("BIG.pas", table));
    EXPECT_NE(refusal.find(c.reason), std::string::npos);
    if (c.same) {
      EXPECT_EQ(refusal.find("the string literals"), std::string::npos) << "counted once";
    }
  }
}

TEST(UnitFile, SaysWhichUnitAndWarnsOfTheDosUnitsFullRows) {
  // A line of 80 bytes on row 24 scrolls the DOS unit's screen; the portable one writes no line
  // ends, and says nothing of them, nor that it is DOS code.
  TempWorkDir dir;
  const std::string full(80, '#');
  const struct {
    const char* label;
    std::string text;
    UnitKind kind;
    std::string said, note;
  } cases[] = {
      {"DOS unit, no full line", "a\r\n" + std::string(79, 'x') + "\r\n", UnitKind::dos,
       "qorvamel: wrote T.pas (2 lines, unit T, DOS code: -p writes the portable unit)\n", ""},
      {"DOS unit, one full line", "a\r\n" + full + "\r\nb\r\n", UnitKind::dos,
       "qorvamel: wrote T.pas (3 lines, unit T, DOS code: -p writes the portable unit)\n",
       "qorvamel: T.pas: 1 line of 80 bytes, line 2: on row 24 it scrolls the DOS unit's screen; "
       "--wrap keeps lines under 80, --portable writes a unit that shows them as they are.\n"},
      {"DOS unit, a line cut to 80 and a full one", "a\r\n" + full + "##\r\n" + full + "\r\n",
       UnitKind::dos,
       "qorvamel: wrote T.pas (3 lines, unit T, DOS code: -p writes the portable unit)\n",
       "qorvamel: T.pas: 2 lines of 80 bytes, the first line 2: on row 24 each scrolls the DOS "
       "unit's screen; --wrap keeps lines under 80, --portable writes a unit that shows them as "
       "they are.\n"},
      {"portable unit, one full line", full + "\r\n", UnitKind::portable,
       "qorvamel: wrote T.pas (1 line, unit T)\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table;
    load_text(c.text, table);
    UnitSettings settings;
    settings.kind = c.kind;
    const size_t queued = queued_after_run(stderr).size();
    EXPECT_EQ(write_unit(parse_unitname("T"), settings, table, Existing::replace), c.said);
    const std::vector<std::string> notes = queued_after_run(stderr);
    EXPECT_EQ(notes.size(), queued + !c.note.empty());
    if (!c.note.empty()) {
      EXPECT_EQ(notes.back(), c.note);
    }
  }
}
