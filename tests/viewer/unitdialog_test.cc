#include "viewer/unitdialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/run.h"
#include "scripted_backend.h"
#include "temp_dir.h"
#include "text/loader.h"
#include "unitgen/unitsource.h"

namespace fs = std::filesystem;

namespace {

ViewSettings from(std::string filein, std::optional<std::string> fileout = {}) {
  ViewSettings settings;
  settings.filein = std::move(filein);
  if (fileout) settings.unitname = parse_unitname(*fileout);
  return settings;
}

// What the line after U adds for the DOS unit.
const std::string dos_code = ", DOS code: -p writes the portable unit";

const std::string black_on_light_grey = [] {
  std::string pairs;
  for (int col = 0; col < 80; ++col) pairs += "07";
  return pairs;
}();

// Runs in a fresh directory of its own, since the unit is written where its name says.
class UnitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { load_text("one\r\ntwo\r\n", table_); }

  // Runs U with settings and keys; a marker on row 2 shows whether the screen moved.
  const Screen& convert(const ViewSettings& settings, const std::string& typed,
                        std::initializer_list<int> keys = {}) {
    backend_ = std::make_unique<ScriptedBackend>();
    backend_->type(typed);
    backend_->press(keys);
    console_ = std::make_unique<Console>(*backend_);
    console_->gotoxy(1, 2);
    console_->write("row two");
    writeunit(*console_, settings, table_);
    return console_->screen();
  }

  TempWorkDir dir_;
  LineTable table_;
  std::unique_ptr<ScriptedBackend> backend_;
  std::unique_ptr<Console> console_;
};

}  // namespace

// The last text queued for stdout, which says what the conversion did.
std::string said() {
  std::vector<std::string> texts = queued_after_run(stdout);
  return texts.empty() ? "" : texts.back();
}

TEST_F(UnitDialogTest, SettlesTheUnitName) {
  const std::string deep = "a/long/directory/for/the/help/texts/of/my/program";
  struct Case {
    const char* label;
    ViewSettings settings;
    std::string typed;
    std::string question;  // the last question asked (moved up a row by its Enter), if any
    std::string file, unit;
  } cases[] = {
      {"default when Enter alone", from("HELP.TXT"), "\r", "Output filename (default: HELP)?",
       "HELP.pas", "HELP"},
      {"from ./help.txt", from("./help.txt"), "\r", "Output filename (default: ./help)?",
       "./help.pas", "help"},
      {"no dot: the whole name", from("MYHELP"), "\r", "Output filename (default: MYHELP)?",
       "MYHELP.pas", "MYHELP"},
      {"up to the first dot", from("A.B.C"), "\r", "Output filename (default: A)?", "A.pas", "A"},
      {"leading dots aside", from(".hidden"), "\r", "Output filename (default: hidden)?",
       "hidden.pas", "hidden"},
      {"in the input's directory", from("sub.d/guide.txt"), "\r",
       "Output filename (default: sub.d/guide)?", "sub.d/guide.pas", "guide"},
      {"made an identifier", from("my-notes.txt"), "\r", "Output filename (default: my_notes)?",
       "my_notes.pas", "my_notes"},
      {"typed answer", from("HELP.TXT"), "Mine\r", "Output filename (default: HELP)?Mine",
       "Mine.pas", "Mine"},
      {"typed into another directory", from("HELP.TXT"), "sub.d/../Up\r",
       "Output filename (default: HELP)?sub.d/../Up", "sub.d/../Up.pas", "Up"},
      {"typed refused, then the default", from("HELP.TXT"), "my-help\r\r",
       "\"my-help\" is no Pascal identifier. Output filename (default: HELP)?", "HELP.pas", "HELP"},
      {"a reserved word, then a name", from("HELP.TXT"), "begin\rdone\r",
       "\"begin\" is a reserved word. Output filename (default: HELP)?done", "done.pas", "done"},
      {"unit name given: no question", from("HELP.TXT", "MYHELP"), "", "", "MYHELP.pas", "MYHELP"},
      {"dotted name given", from("HELP.TXT", "MYHELP.PAS"), "", "", "MYHELP.PAS.pas", "MYHELP.PAS"},
      {"given name refused: asked with the reason", from("HELP.TXT", "crt"), "\r",
       "\"crt\" names a standard unit. Output filename (default: HELP)?", "HELP.pas", "HELP"},
      {"a long default: its front gives way, the question stays within the row",
       from(deep + "/HELP.TXT"), "\r",
       "Output filename (default: .../directory/for/the/help/texts/of/my/program/HELP)?",
       deep + "/HELP.pas", "HELP"},
      {"a refused name beside a long default: both give way at their front",
       from(deep + "/HELP.TXT"), "my-very-long-helpfile\r\r",
       "...g-help...\" is no Pascal identifier. Output filename (default: ...gram/HELP)?",
       deep + "/HELP.pas", "HELP"},
#ifndef _WIN32  // this test's own file calls take narrow names in the ANSI code page there
      {"typed code page 437 goes into the name as UTF-8", from("HELP.TXT"), "caf\x82/X\r",
       "Output filename (default: HELP)?caf\x82/X", "caf\u00e9/X.pas", "X"},
#endif
  };
  fs::create_directory("sub.d");
  fs::create_directories(deep);
  fs::create_directory("caf\u00e9");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Screen& screen = convert(c.settings, c.typed);
    EXPECT_EQ(read_file(c.file), unit_source(c.unit, table_));
    EXPECT_EQ(said(), "qorvamel: wrote " + c.file + " (2 lines, unit " + c.unit + dos_code + ")\n");
    fs::remove(c.file);
    if (c.question.empty()) {
      EXPECT_EQ(row_text(screen, 2), padded("row two")) << "nothing moved";
      EXPECT_EQ(row_text(screen, 25), padded(""));
    } else {
      EXPECT_EQ(row_text(screen, 24), padded(c.question)) << "the Enter moved the screen up";
      EXPECT_EQ(row_colours(screen, 24), black_on_light_grey) << "the question and the answer";
    }
  }
}

TEST_F(UnitDialogTest, EscAtTheNameQuestionWritesNothing) {
  for (const auto& settings : {from("HELP.TXT"), from("HELP.TXT", "my-help")}) {
    SCOPED_TRACE(settings.unitname ? settings.unitname->path() : "asked");
    convert(settings, "AB", {key::esc});
    EXPECT_EQ(backend_->keys_left(), 0u);
    EXPECT_EQ(said(), "qorvamel: nothing written\n");
    EXPECT_EQ(fs::directory_iterator("."), fs::directory_iterator()) << "nothing at all";
  }
}

TEST_F(UnitDialogTest, TheCursorShowsWhileTheNameIsTyped) {
  convert(from("HELP.TXT"), "\r");
  EXPECT_EQ(backend_->cursor_changes(), (std::vector<bool>{true, false}));
}

TEST_F(UnitDialogTest, OverwriteOnlyOnALowerCaseY) {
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
    const Screen& screen = convert(from("HELP.TXT", "OLD"), "", {c.key});
    EXPECT_EQ(read_file("OLD.pas") != "old", c.written);
    EXPECT_EQ(said(), c.written ? "qorvamel: wrote OLD.pas (2 lines, unit OLD" + dos_code + ")\n"
                                : "qorvamel: nothing written\n");
    EXPECT_EQ(row_text(screen, 25), padded("File already exist! Overwrite (Y/N)?"));
    std::string colours = row_colours(screen, 25).substr(0, 36 * 2);
    std::string want;
    for (char ch : std::string("File already exist! Overwrite (Y/N)?"))
      want += ch == 'Y' || ch == 'N' ? "47" : "07";
    EXPECT_EQ(colours, want);
  }
}

TEST_F(UnitDialogTest, ForceReplacesAnExistingUnitUnasked) {
  std::ofstream("OLD.pas") << "old";
  ViewSettings settings = from("HELP.TXT", "OLD");
  settings.replace = true;
  const Screen& screen = convert(settings, "", {'n'});
  EXPECT_EQ(read_file("OLD.pas"), unit_source("OLD", table_));
  EXPECT_EQ(said(), "qorvamel: wrote OLD.pas (2 lines, unit OLD" + dos_code + ")\n");
  EXPECT_EQ(row_text(screen, 25), padded("")) << "no question";
  EXPECT_EQ(backend_->keys_left(), 1u) << "no key read";
}

TEST_F(UnitDialogTest, TypedNameThenOverwriteQuestionOnTheMovedScreen) {
  std::ofstream("Mine.pas") << "old";
  const Screen& screen = convert(from("HELP.TXT"), "Mine\ry");
  EXPECT_EQ(row_text(screen, 1), padded("row two"));
  EXPECT_EQ(row_text(screen, 24), padded("Output filename (default: HELP)?Mine"));
  EXPECT_EQ(row_text(screen, 25), padded("File already exist! Overwrite (Y/N)?"));
  EXPECT_EQ(read_file("Mine.pas"), unit_source("Mine", table_));
}

TEST_F(UnitDialogTest, EmptyTextWritesNothingAndAsksNothing) {
  LineTable empty;
  ScriptedBackend keys;
  Console console(keys);
  const size_t said = queued_after_run(stdout).size();
  writeunit(console, from("EMPTY.TXT"), empty);
  EXPECT_FALSE(fs::exists("EMPTY.pas"));
  EXPECT_EQ(row_text(console.screen(), 25), padded(""));
  std::vector<std::string> after = queued_after_run(stdout);
  ASSERT_EQ(after.size(), said + 1);
  EXPECT_EQ(after.back(),
            "qorvamel: nothing to convert: EMPTY.TXT holds no lines, so no unit was written.\n");
}

TEST_F(UnitDialogTest, MissingDirectoryEndsTheRunWith3) {
  EXPECT_EXIT(convert(from("HELP.TXT", "no/such/U"), ""), ::testing::ExitedWithCode(3), "");
}

TEST_F(UnitDialogTest, AResizeKeepsTheQuestionAndWhatWasTyped) {
  // The screen is drawn again by what draws the viewer (here nothing), then by the question.
  std::ofstream("OLD.pas") << "old";
  struct Case {
    const char* label;
    ViewSettings settings;
    std::string typed;
    std::string bottom;
  } cases[] = {
      {"the name", from("HELP.TXT"), "MI", "Output filename (default: HELP)?MI"},
      {"the overwrite guard", from("HELP.TXT", "OLD"), "", "File already exist! Overwrite (Y/N)?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedBackend backend;
    backend.type(c.typed);
    backend.resize({30, 100});
    Console console(backend);
    EXPECT_THROW(writeunit(console, c.settings, table_), std::runtime_error) << "keys ran out";
    EXPECT_EQ(row_text(console.screen(), 30), padded(c.bottom, 100));
    EXPECT_EQ(read_file("OLD.pas"), "old");
  }
}
