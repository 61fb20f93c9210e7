#include "console/capformat.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// What the terminfo library makes of format, without padding: the oracle.
std::string library(const std::string& format, int p1, int p2) {
  const char* filled = tiparm(format.c_str(), p1, p2);
  return filled ? without_padding(filled) : "";
}

// Parameters as the frame writer passes them: rows, columns and colours, with the edges.
const std::pair<int, int> kParams[] = {{0, 0},  {1, 0},   {0, 1},   {7, 9},   {8, 10},   {9, 99},
                                       {15, 1}, {16, 24}, {23, 79}, {24, 79}, {99, 255}, {255, 8}};

void expect_as_library(const std::string& format, const std::string& label) {
  const CapFormat filled(format);
  for (auto [p1, p2] : kParams) {
    SCOPED_TRACE(label + " with " + std::to_string(p1) + ", " + std::to_string(p2));
    ASSERT_EQ(filled(p1, p2), library(format, p1, p2));
  }
}

// What is filled in here: what the common entries use; the rest goes to the library. Either
// way the result is the library's.
TEST(CapFormat, FillsInWhatItKnowsAndLeavesTheRestToTheLibrary) {
  struct Case {
    const char* label;
    const char* format;
    bool compiled;
  } cases[] = {
      {"cup", "\x1b[%i%p1%d;%p2%dH", true},
      {"cup with padding", "\x1b[%i%p1%d;%p2%dH$<5>", true},
      {"csr", "\x1b[%i%p1%d;%p2%dr", true},
      {"eight colours", "\x1b[3%p1%dm", true},
      {"256 colours", "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", true},
      {"nested conditions", "%?%p1%{4}%>%t%?%p2%{9}%=%tA%eB%;%eC%;", true},
      {"arithmetic", "%p1%p2%+%d %p1%p2%-%d %p1%p2%*%d %p1%p2%/%d %p1%p2%m%d", true},
      {"division by 0", "%p1%{0}%/%d %p2%{0}%m%d", true},
      {"bits and logic", "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d %p1%!%d %p1%~%d %p1%p2%A%d %p2%p1%O%d",
       true},
      {"character constant", "%p1%'@'%+%d", true},
      {"parameters swapped", "%i%p2%d,%p1%d", true},
      {"incremented twice, as once", "\x1b[%i%i%p1%d;%p2%dr", true},
      {"a literal percent", "100%% %p1%d", true},
      {"no operation at all", "\x1b[H\x1b[2J", true},
      {"popping an empty stack", "%d;%p1%d", true},
      {"a character: the library", "\x1b=%p1%' '%+%c%p2%' '%+%c", false},
      {"a width: the library", "\x1b[%p1%3d", false},
      {"hexadecimal: the library", "%p1%x", false},
      {"termcap's implied parameters: the library", "\x1b[%i%d;%dH", false},
      {"a condition never closed: the library", "%?%p1%t1", false},
      {"a percent at the end: the library", "abc%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CapFormat(c.format).compiled(), c.compiled);
    expect_as_library(c.format, c.label);
  }
}

// Every entry installed here, each parameterised capability the frame writer fills in: the same
// as the library's, whoever fills it in; for the common types, filled in here.
TEST(CapFormat, AgreesWithTheLibraryOnEveryInstalledEntry) {
  const std::set<std::string> common = {"xterm-256color", "xterm",           "tmux-256color",
                                        "screen",         "screen-256color", "linux",
                                        "vt100",          "rxvt-unicode",    "putty"};
  int null = open("/dev/null", O_RDWR);
  int entries = 0;
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir, error)) {
      if (!file.is_regular_file()) continue;
      const std::string name = file.path().filename();
      int status = 0;
      if (setupterm(name.c_str(), null, &status) != OK) {
        if (cur_term) del_curterm(cur_term);  // a generic type's, which is refused but read
        continue;
      }
      std::vector<std::string> formats;
      for (const char* cap :
           {cursor_address, change_scroll_region, set_a_foreground, set_a_background}) {
        if (cap && cap != reinterpret_cast<const char*>(-1)) formats.emplace_back(cap);
      }
      del_curterm(cur_term);
      for (const std::string& format : formats) {
        expect_as_library(format, name);
        EXPECT_TRUE(!common.count(name) || CapFormat(format).compiled()) << name << " " << format;
      }
      ++entries;
    }
  }
  close(null);
  EXPECT_GT(entries, 0) << "no terminfo entry installed";
}

}  // namespace
