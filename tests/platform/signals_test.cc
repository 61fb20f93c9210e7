#include "platform/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace {

using ::testing::ExitedWithCode;

void (*handler_of(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

bool handled(int sig) {
  return handler_of(sig) != SIG_DFL && handler_of(sig) != SIG_IGN;
}

// The viewer's order: the break alone, then the crashes caught and the rest held as the terminal
// is changed, then their handlers once the first frame is out. A signal that came while held is
// noted then, not lost, and none acted before.
TEST(Signals, HeldUntilTheirHandlersAreThereThenNoted) {
  EXPECT_EXIT(
      {
        catch_break();
        const bool only_the_break = handled(SIGINT) && !handled(SIGTERM) && !handled(SIGTSTP);
        auto segv_before = handler_of(SIGSEGV);  // a sanitizer's, where one runs
        hold_signals();
        const bool crashes_caught = handled(SIGSEGV) && handler_of(SIGSEGV) != segv_before &&
                                    handled(SIGABRT) && !handled(SIGTERM);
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
