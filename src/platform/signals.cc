#include "platform/signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

namespace {

volatile sig_atomic_t got_break = 0;
volatile sig_atomic_t got_ending = 0;
volatile sig_atomic_t got_resize = 0;
volatile sig_atomic_t got_suspend = 0;

// The emergency restore lives in static storage: the crash handler may not allocate. armed
// publishes the rest: it is set only after the data is complete and cleared before it changes.
struct EmergencyRestore {
  std::atomic<bool> armed = false;
  int fd = -1;
  termios modes{};
  char bytes[512]{};
  size_t length = 0;
} emergency;
static_assert(std::atomic<bool>::is_always_lock_free, "the crash handler reads it");

void note_signal(int sig) {
  if (sig == SIGINT)
    got_break = 1;
  else if (sig == SIGWINCH)
    got_resize = 1;
  else if (sig == SIGTSTP)
    got_suspend = 1;
  else
    got_ending = sig;
}

void crash(int sig) {
  if (emergency.armed.load(std::memory_order_acquire)) {
    ssize_t ignored = write(emergency.fd, emergency.bytes, emergency.length);
    (void)ignored;
    tcsetattr(emergency.fd, TCSAFLUSH, &emergency.modes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the key wait must wake up
  sigaction(sig, &action, nullptr);
}

// Every signal whose default ends the process and that says nothing about the program's own
// state: noted, so that the run restores the terminal and then ends as the signal would.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,  SIGXCPU,
                                  SIGXFSZ, SIGIO,  SIGPWR,  SIGVTALRM, SIGPROF, SIGSTKFLT};
// The program itself faulted (or trapped): the emergency restore, then the signal's death.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

}  // namespace

void install_signal_handlers(Suspend suspend) {
  for (int sig : {SIGINT, SIGWINCH}) handle(sig, note_signal);
  if (suspend == Suspend::by_run) handle(SIGTSTP, note_signal);
  for (int sig : ending_signals) handle(sig, note_signal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) handle(sig, note_signal);
  for (int sig : crash_signals) handle(sig, crash);
  signal(SIGPIPE, SIG_IGN);  // a write to a closed stream fails with EPIPE instead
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

void set_emergency_restore(int fd, const termios& modes, const std::string& reset) {
  emergency.armed.store(false, std::memory_order_relaxed);
  // The handler runs on this thread: a signal fence keeps the writes below after the clearing.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergency.fd = fd;
  emergency.modes = modes;
  emergency.length = std::min(reset.size(), sizeof emergency.bytes);
  std::memcpy(emergency.bytes, reset.data(), emergency.length);
  emergency.armed.store(true, std::memory_order_release);
}

void clear_emergency_restore() {
  emergency.armed.store(false, std::memory_order_release);
}
