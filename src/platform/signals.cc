#include "platform/signals.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

volatile sig_atomic_t got_break = 0;
volatile sig_atomic_t got_ending = 0;
volatile sig_atomic_t got_resize = 0;

// The emergency restore lives in static storage: the crash handler may not allocate.
struct EmergencyRestore {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios modes{};
  char bytes[512]{};
  size_t length = 0;
} emergency;

void note_signal(int sig) {
  if (sig == SIGINT)
    got_break = 1;
  else if (sig == SIGWINCH)
    got_resize = 1;
  else
    got_ending = sig;
}

void crash(int sig) {
  if (emergency.armed) {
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

}  // namespace

void install_signal_handlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}) handle(sig, note_signal);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(sig, crash);
}

bool break_pending() {
  return got_break != 0;
}

int ending_signal() {
  return got_ending;
}

bool take_resize() {
  if (!got_resize) return false;
  got_resize = 0;
  return true;
}

void set_emergency_restore(int fd, const termios& modes, const std::string& reset) {
  emergency.armed = 0;
  emergency.fd = fd;
  emergency.modes = modes;
  emergency.length = std::min(reset.size(), sizeof emergency.bytes);
  std::memcpy(emergency.bytes, reset.data(), emergency.length);
  emergency.armed = 1;
}

void clear_emergency_restore() {
  emergency.armed = 0;
}
