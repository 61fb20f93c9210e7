#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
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

// A signal that comes after the run last looked and before it waits for input wakes the wait:
// the wait watches the wake descriptor too, which stays readable until drained.
TEST(Signals, OneThatCameBeforeTheWaitWakesIt) {
  EXPECT_EXIT(
      {
        install_signal_handlers();
        pollfd wake = {};
        wake.fd = signal_wake_fd();
        wake.events = POLLIN;
        const bool quiet = poll(&wake, 1, 0) == 0;
        raise(SIGWINCH);
        const bool woken = poll(&wake, 1, -1) == 1 && take_resize();
        drain_signal_wakes();
        const bool drained = poll(&wake, 1, 0) == 0;
        _exit(quiet && woken && drained ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

}  // namespace
