#include "unitgen/writeunit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scripted_backend.h"
#include "temp_dir.h"
#include "unitgen/unitsource.h"

namespace fs = std::filesystem;

namespace {

const std::string black_on_light_grey = [] {
  std::string pairs;
  for (int col = 0; col < 80; ++col) pairs += "07";
  return pairs;
}();

// Runs in a fresh directory of its own, since the unit is written where its name says.
class WriteUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    load_text("one\r\ntwo\r\n", table_);
  }
  void TearDown() override { fs::current_path(old_); }

  // Runs the conversion with args and keys; a marker on row 2 shows whether the screen moved.
  const Screen& convert(std::vector<std::string> args, const std::string& typed,
                        std::initializer_list<int> keys = {}) {
    backend_ = std::make_unique<ScriptedBackend>();
    backend_->type(typed);
    backend_->press(keys);
    console_ = std::make_unique<Console>(*backend_);
    console_->gotoxy(1, 2);
    console_->write("row two");
    writeunit(*console_, args, table_);
    return console_->screen();
  }

  TempDir dir_;
  fs::path old_;
  LineTable table_;
  std::unique_ptr<ScriptedBackend> backend_;
  std::unique_ptr<Console> console_;
};

}  // namespace

TEST_F(WriteUnitTest, SettlesTheUnitName) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string typed;
    std::string question;  // shown on row 25 (now row 24), empty when none is asked
    std::string file, unit;
  } cases[] = {
      {"default when Enter alone",
       {"HELP.TXT"},
       "\r",
       "Output filename (default: HELP)?",
       "HELP.pas",
       "HELP"},
      {"no dot: empty default", {"README"}, "\r", "Output filename (default: )?", ".pas", ""},
      {"up to the first dot", {"A.B.C"}, "\r", "Output filename (default: A)?", "A.pas", "A"},
      {"starts with a dot: empty default",
       {".hidden"},
       "\r",
       "Output filename (default: )?",
       ".pas",
       ""},
      {"directory part kept",
       {"sub/doc.txt"},
       "\r",
       "Output filename (default: sub/doc)?",
       "sub/doc.pas",
       "sub/doc"},
      {"typed answer",
       {"HELP.TXT"},
       "Mine\r",
       "Output filename (default: HELP)?Mine",
       "Mine.pas",
       "Mine"},
      {"three arguments still ask",
       {"HELP.TXT", "X", "Y"},
       "\r",
       "Output filename (default: HELP)?",
       "HELP.pas",
       "HELP"},
      {"two arguments: no question", {"HELP.TXT", "MYHELP"}, "", "", "MYHELP.pas", "MYHELP"},
      {"second argument used as typed",
       {"HELP.TXT", "MYHELP.PAS"},
       "",
       "",
       "MYHELP.PAS.pas",
       "MYHELP.PAS"},
  };
  fs::create_directory("sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = convert(c.args, c.typed);
    EXPECT_EQ(read_file(c.file), unit_source(c.unit, table_));
    fs::remove(c.file);
    if (c.question.empty()) {
      EXPECT_EQ(row_text(screen, 2), padded("row two")) << "nothing moved";
      EXPECT_EQ(row_text(screen, 25), padded(""));
    } else {
      EXPECT_EQ(row_text(screen, 24), padded(c.question)) << "the Enter moved the screen up";
      EXPECT_EQ(row_colours(screen, 24), black_on_light_grey) << "the question and the answer";
      EXPECT_EQ(row_text(screen, 1), padded("row two"));
    }
  }
}

TEST_F(WriteUnitTest, OverwriteOnlyOnALowerCaseY) {
  struct Case {
    const char* label;
    int key;
    bool written;
  } cases[] = {
      {"y", 'y', true},
      {"Y is a no", 'Y', false},
      {"another key", 'n', false},
      {"Enter", key::enter, false},
      {"a key without a character code", key::down, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream("OLD.pas") << "old";
    const Screen& screen = convert({"HELP.TXT", "OLD"}, "", {c.key});
    EXPECT_EQ(read_file("OLD.pas") != "old", c.written);
    EXPECT_EQ(row_text(screen, 25), padded("File already exist! Overwrite (Y/N)?"));
    std::string colours = row_colours(screen, 25).substr(0, 36 * 2);
    std::string want;
    for (char ch : std::string("File already exist! Overwrite (Y/N)?"))
      want += ch == 'Y' || ch == 'N' ? "47" : "07";
    EXPECT_EQ(colours, want);
  }
}

TEST_F(WriteUnitTest, TypedNameThenOverwriteQuestionOnTheMovedScreen) {
  std::ofstream("Mine.pas") << "old";
  const Screen& screen = convert({"HELP.TXT"}, "Mine\ry");
  EXPECT_EQ(row_text(screen, 1), padded("row two"));
  EXPECT_EQ(row_text(screen, 24), padded("Output filename (default: HELP)?Mine"));
  EXPECT_EQ(row_text(screen, 25), padded("File already exist! Overwrite (Y/N)?"));
  EXPECT_EQ(read_file("Mine.pas"), unit_source("Mine", table_));
}

TEST_F(WriteUnitTest, EmptyTextWritesNothingAndAsksNothing) {
  LineTable empty;
  ScriptedBackend keys;
  Console console(keys);
  writeunit(console, {"EMPTY.TXT"}, empty);
  EXPECT_FALSE(fs::exists("EMPTY.pas"));
  EXPECT_EQ(row_text(console.screen(), 25), padded(""));
}

TEST_F(WriteUnitTest, MissingDirectoryEndsTheRunWith3) {
  EXPECT_EXIT(convert({"HELP.TXT", "no/such/U"}, ""), ::testing::ExitedWithCode(3), "");
}
