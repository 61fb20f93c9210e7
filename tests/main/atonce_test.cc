#include "main/atonce.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scripted_backend.h"
#include "temp_dir.h"
#include "text/loader.h"
#include "unitgen/unitsource.h"
#include "viewer/unitdialog.h"

namespace fs = std::filesystem;

namespace {

Options from(std::string filein, std::optional<std::string> fileout = {}) {
  Options options;
  options.filein = std::move(filein);
  options.fileout = std::move(fileout);
  return options;
}

// Runs in a fresh directory of its own, since the unit is written where its name says.
class AtOnceTest : public ::testing::Test {
 protected:
  void SetUp() override { load_text("one\r\ntwo\r\n", table_); }

  TempWorkDir dir_;
  LineTable table_;
};

}  // namespace

TEST_F(AtOnceTest, AsksNothingAndReplacesOnlyWithForce) {
  struct Case {
    const char* label;
    bool exists, force;
    int status;
    bool written;
  } cases[] = {
      {"new file", false, false, 0, true},
      {"new file, force", false, true, 0, true},
      {"existing file kept", true, false, 1, false},
      {"existing file replaced with force", true, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove("OUT.pas");
    if (c.exists) std::ofstream("OUT.pas") << "old";
    Options options = from("HELP.TXT", "OUT");
    options.force = c.force;
    EXPECT_EQ(writeunit_at_once(options, table_), c.status);
    EXPECT_EQ(fs::exists("OUT.pas") && read_file("OUT.pas") == unit_source("OUT", table_),
              c.written);
  }
}

TEST_F(AtOnceTest, RefusesAnEmptyText) {
  LineTable empty;
  EXPECT_EQ(writeunit_at_once(from("EMPTY.TXT"), empty), 1);
  EXPECT_FALSE(fs::exists("EMPTY.pas"));
}

TEST_F(AtOnceTest, TitleGoesIntoTheUnitEitherWay) {
  Options options = from("HELP.TXT", "TITLED");
  options.title = "MY PROGRAM";
  EXPECT_EQ(writeunit_at_once(options, table_), 0);
  EXPECT_EQ(read_file("TITLED.pas"), unit_source("TITLED", table_, "MY PROGRAM"));
  fs::remove("TITLED.pas");
  ScriptedBackend keys;
  Console console(keys);
  writeunit(console, view_settings(options), table_);
  EXPECT_EQ(read_file("TITLED.pas"), unit_source("TITLED", table_, "MY PROGRAM"));
}
