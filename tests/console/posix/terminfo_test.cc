#include "console/posix/terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

std::optional<Terminfo> entry_of(const char* term, std::string& why) {
  setenv("TERM", term, 1);
  int fd = open("/dev/null", O_RDWR);
  std::optional<Terminfo> info = read_terminfo(fd, why);
  close(fd);
  return info;
}

TEST(Terminfo, TellsTheWriterWhatEachTerminalLacks) {
  struct Case {
    const char* term;
    bool bce, colours, sixteen, scrolls, alternate;
  } cases[] = {
      {"xterm-256color", true, true, true, true, true},
      {"tmux-256color", false, true, true, true, true},
      {"screen", false, true, false, true, true},
      {"linux", true, true, false, true, false},
      {"vt100", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    std::string why;
    std::optional<Terminfo> info = entry_of(c.term, why);
    ASSERT_TRUE(info) << why;
    const TermCaps& caps = info->caps;
    EXPECT_EQ(caps.bce, c.bce);
    EXPECT_EQ(bool(caps.setaf) && bool(caps.setab), c.colours);
    EXPECT_EQ(caps.sixteen_colours, c.sixteen);
    EXPECT_EQ(caps.csr && !caps.ri.empty() && !caps.ind.empty(), c.scrolls);
    EXPECT_EQ(info->alternate_screen, c.alternate);
    EXPECT_FALSE(caps.last_column_wraps);
    EXPECT_EQ(caps.cup(2, 9), "\x1b[3;10H") << "without padding";
    for (const std::string& cap : {caps.clear, caps.sgr0, caps.el, caps.ri, info->start(40)})
      EXPECT_EQ(cap.find("$<"), std::string::npos) << cap;
    // The scroll region goes back to the whole window; the prompt starts at the top left
    // where there is no alternate screen to return from.
    EXPECT_NE(info->start(40).find("\x1b[1;40r"), std::string::npos);
    EXPECT_NE(info->emergency_end(40).find("\x1b[1;40r"), std::string::npos);
    EXPECT_EQ(info->end(40, true).rfind(caps.clear + caps.cup(c.alternate ? 39 : 0, 0), 0), 0u);
  }
}

TEST(Terminfo, RefusesATypeThatIsUnknownOrCannotPlaceTheCursor) {
  for (const char* term : {"no-such-terminal", "dumb"}) {
    SCOPED_TRACE(term);
    std::string why;
    EXPECT_FALSE(entry_of(term, why));
    EXPECT_NE(why.find(std::string("the terminal type ") + term), std::string::npos) << why;
  }
}

// Memory that runs out as the entry is read is the run-time error report, never an unknown type
// (nor the library's own words): here the heap is left a few KB, far less than an entry takes.
TEST(Terminfo, MemoryThatRunsOutAsTheEntryIsReadIsTheRunTimeErrorReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the limit allows";
#endif
  setenv("TERM", "xterm-256color", 1);
  auto read_with_no_memory_to_spare = [] {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{in_use, in_use};
    setrlimit(RLIMIT_AS, &limit);
    struct Piece {
      Piece* next;
      char rest[1024 - sizeof(Piece*)];
    };
    Piece* taken = nullptr;
    while (auto* piece = static_cast<Piece*>(std::malloc(sizeof(Piece)))) {
      piece->next = taken;
      taken = piece;
    }
    for (int n = 0; n < 8 && taken; ++n) std::free(std::exchange(taken, taken->next));
    int fd = open("/dev/null", O_RDWR);
    std::string why;
    read_terminfo(fd, why);
    _exit(0);
  };
  EXPECT_EXIT(
      read_with_no_memory_to_spare(), ::testing::ExitedWithCode(8),
      "^qorvamel: cannot read the terminfo entry of xterm-256color: Cannot allocate memory\n$");
}

}  // namespace
