#include "text/linetable.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> stored(const LineTable& table) {
  std::vector<std::string> lines;
  for (int n = 1; n <= table.lines(); ++n) lines.emplace_back(table.line(n));
  return lines;
}

std::string many_lines(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += "x\r\n";
  return text;
}

}  // namespace

TEST(LineSplitter, TextFileLineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* label;
    std::string text;
    Lines lines;
  } cases[] = {
      {"empty file", "", {}},
      {"Ctrl-Z first",
       "\x1a"
       "abc\r\n",
       {}},
      {"CR LF ends a line, no extra entry", "abc\r\ndef\r\n", {"abc", "def"}},
      {"last line without a line end", "abc\r\ndef", {"abc", "def"}},
      {"CR alone ends a line", "abc\rdef\r", {"abc", "def"}},
      {"a lone LF is text", "abc\ndef\r\n", {"abc\ndef"}},
      {"LF-only file is one line", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"only the LF right after a CR is skipped", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"CR CR LF", "a\r\r\n", {"a", ""}},
      {"Ctrl-Z ends the text mid-line",
       "abc\x1a"
       "def\r\n",
       {"abc"}},
      {"Ctrl-Z after a line end",
       "abc\r\n\x1a"
       "def",
       {"abc"}},
      {"tab and control bytes are text",
       std::string("a\tb\0c\x7f\x01\r", 8),
       {std::string("a\tb\0c\x7f\x01", 7)}},
      {"80 bytes are kept", std::string(80, 'a') + "\r\n", {std::string(80, 'a')}},
      {"81st byte on is skipped", std::string(80, 'a') + "bcd\r\nz", {std::string(80, 'a'), "z"}},
      {"long last line with no line end", std::string(200, 'q'), {std::string(80, 'q')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable whole;
    EXPECT_EQ(load_text(c.text, whole), LoadResult::loaded);
    EXPECT_EQ(stored(whole), c.lines);
    // The same text fed one byte at a time splits the same way.
    LineTable bytewise;
    LineSplitter splitter(bytewise);
    for (char ch : c.text) splitter.feed(std::string_view(&ch, 1));
    EXPECT_EQ(splitter.finish(), LoadResult::loaded);
    EXPECT_EQ(stored(bytewise), c.lines);
  }
}

TEST(LineSplitter, HoldsAtMostTheLimitAndRefusesMore) {
  struct Case {
    const char* label;
    std::string text;
    LoadResult result;
  } cases[] = {
      {"exactly the limit", many_lines(max_lines), LoadResult::loaded},
      {"the limit, last line open", many_lines(max_lines - 1) + "x", LoadResult::loaded},
      {"the limit, then Ctrl-Z",
       many_lines(max_lines) + "\x1a"
                               "more\r\n",
       LoadResult::loaded},
      {"one line more", many_lines(max_lines + 1), LoadResult::too_many_lines},
      {"one more without a line end", many_lines(max_lines) + "x", LoadResult::too_many_lines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LineTable table;
    EXPECT_EQ(load_text(c.text, table), c.result);
    EXPECT_LE(table.lines(), max_lines);
  }
}

TEST(LoadFile, ReadsTheWholeFileInBlocks) {
  TempDir dir;
  std::string name = dir.path() + "/text";
  std::string text = std::string(1 << 20, 'a') + "\r\n" + many_lines(1000) + "end";
  std::ofstream(name, std::ios::binary) << text;
  LineTable table;
  EXPECT_EQ(load_file(name, table), LoadResult::loaded);
  ASSERT_EQ(table.lines(), 1002);
  EXPECT_EQ(table.line(1), std::string(80, 'a'));
  EXPECT_EQ(table.line(1002), "end");
  fs::remove(name);
  EXPECT_EXIT(load_file(name, table), ::testing::ExitedWithCode(2), "") << "a missing file";
}

TEST(LoadFile, RunningOutOfMemoryGivesUpQuietly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit allows";
#endif
  TempDir dir;
  std::string name = dir.path() + "/text";
  std::ofstream(name, std::ios::binary) << many_lines(10);
  auto load_with_no_memory_to_spare = [&] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{in_use + 64 * 1024, in_use + 64 * 1024};
    setrlimit(RLIMIT_AS, &limit);
    LineTable table;
    _exit(load_file(name, table) == LoadResult::out_of_memory && table.lines() == 0 ? 0 : 1);
  };
  EXPECT_EXIT(load_with_no_memory_to_spare(), ::testing::ExitedWithCode(0), "");
}
