#include "platform/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace {

using ::testing::ExitedWithCode;

bool handled(int sig) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

// The viewer's order: the break alone, then the crashes caught and the rest held as the terminal
// is changed, then their handlers once the first frame is out. A signal that came while held is
// noted then, not lost, and none acted before.
TEST(Signals, HeldUntilTheirHandlersAreThereThenNoted) {
  EXPECT_EXIT(
      {
        catch_break();
        const bool only_the_break = handled(SIGINT) && !handled(SIGTERM) && !handled(SIGSEGV);
        hold_signals();
        const bool crashes_caught = handled(SIGSEGV) && handled(SIGABRT) && !handled(SIGTERM);
        raise(SIGTERM);
        raise(SIGWINCH);
        raise(SIGRTMIN + 1);
        const bool none_yet = ending_signal() == 0 && !take_resize();
        release_signals();
        const bool noted = ending_signal() != 0 && take_resize() && handled(SIGTSTP);
        _exit(only_the_break && crashes_caught && none_yet && noted ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

}  // namespace
