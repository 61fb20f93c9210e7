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
      EXPECT_EQ(*said, "qorvamel: wrote out/HELP.pas (1 line, unit HELP)\n");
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
    LineTable table;
    for (int n = 1; n <= c.lines; ++n) {
      std::string line = c.same ? "" : std::to_string(n) + " ";
      line.resize(80, 'x');
      table.add(line);
    }
    const size_t queued = queued_after_run(stderr).size();
    ASSERT_TRUE(write_unit(parse_unitname("BIG"), {}, table, Existing::replace));
    const std::vector<std::string> said = queued_after_run(stderr);
    ASSERT_EQ(said.size(), queued + 1);
    EXPECT_EQ(said.back(), refusal_note("BIG.pas", table));
    EXPECT_NE(said.back().find(c.reason), std::string::npos);
    if (c.same) {
      EXPECT_EQ(said.back().find("the string literals"), std::string::npos) << "counted once";
    }
  }
}
