#include "unitgen/unitfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"
#include "text/loader.h"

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
