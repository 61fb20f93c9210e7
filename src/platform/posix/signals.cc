#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

volatile sig_atomic_t got_break = 0;
volatile sig_atomic_t got_ending = 0;
volatile sig_atomic_t got_resize = 0;
volatile sig_atomic_t got_suspend = 0;

// A pipe that each noted signal writes a byte to: a wait for input that also waits on it cannot
// miss a signal that comes just before the wait begins.
int wake_pipe[2] = {-1, -1};

std::atomic<CrashRestore> crash_restore = nullptr;
static_assert(std::atomic<CrashRestore>::is_always_lock_free, "the crash handler reads it");

void note_signal(int sig) {
  if (sig == SIGINT)
    got_break = 1;
  else if (sig == SIGWINCH)
    got_resize = 1;
  else if (sig == SIGTSTP)
    got_suspend = 1;
  else
    got_ending = sig;
  const int saved = errno;
  if (wake_pipe[1] >= 0 && write(wake_pipe[1], "", 1) < 0) {
    // full: a byte already waits, and one wakes the wait as well as many
  }
  errno = saved;
}

void open_wake_pipe() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
}

void crash(int sig) {
  if (CrashRestore restore = crash_restore.load(std::memory_order_acquire)) restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

// no SA_RESTART: the key wait must wake up
void handle(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// Every signal whose default ends the process and that says nothing about the program's own
// state: noted, so that the run restores the terminal and then ends as the signal would.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,  SIGXCPU,
                                  SIGXFSZ, SIGIO,  SIGPWR,  SIGVTALRM, SIGPROF, SIGSTKFLT};
// The program itself faulted (or trapped): the emergency restore, then the signal's death.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Every signal the run notes but the break.
void handle_the_others(Suspend suspend) {
  handle(SIGWINCH, note_signal);
  if (suspend == Suspend::by_run) handle(SIGTSTP, note_signal);
  for (int sig : ending_signals) handle(sig, note_signal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, note_signal);
  survive_broken_pipes();
}

// A crash from a stack that has run out (a small ulimit -s) leaves no room on that stack for
// its handler: the crash handlers run on a stack of their own, ample for the restore's two calls
// and the frame the kernel puts there. A thread has its own, so this serves the main one.
alignas(16) char crash_stack[64 * 1024];

void handle_crashes() {
  stack_t own{};
  own.ss_sp = crash_stack;
  own.ss_size = sizeof crash_stack;
  sigaltstack(&own, nullptr);
  for (int sig : crash_signals) handle(sig, crash, SA_ONSTACK);
}

// What hold_signals holds back: what handle_the_others notes.
sigset_t held_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGWINCH, SIGTSTP}) sigaddset(&set, sig);
  for (int sig : ending_signals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

}  // namespace

void install_signal_handlers(Suspend suspend) {
  open_wake_pipe();
  handle(SIGINT, note_signal);
  handle_the_others(suspend);
  handle_crashes();
}

void catch_break() {
  open_wake_pipe();
  handle(SIGINT, note_signal);
}

// A signal blocked stays pending, whatever its handler is then, and comes once it is unblocked.
void hold_signals() {
  handle_crashes();
  const sigset_t held = held_signals();
  sigprocmask(SIG_BLOCK, &held, nullptr);
}

void release_signals() {
  handle_the_others(Suspend::by_run);
  const sigset_t held = held_signals();
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

int signal_wake_fd() {
  return wake_pipe[0];
}

void drain_signal_wakes() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool break_pending() {
  return got_break != 0;
}

int ending_signal() {
  return got_ending;
}

bool take_suspend() {
  if (!got_suspend) return false;
  got_suspend = 0;
  return true;
}

void stop_here() {
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // returns once SIGCONT has come
  handle(SIGTSTP, note_signal);
}

bool take_resize() {
  if (!got_resize) return false;
  got_resize = 0;
  return true;
}

void set_crash_restore(CrashRestore restore) {
  crash_restore.store(restore, std::memory_order_release);
}

void survive_broken_pipes() {
  signal(SIGPIPE, SIG_IGN);
}

void die_of_signal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}
