// Signals on Windows: the console's control events. Ctrl-C and Ctrl-Break are the break; closing
// the console, logging off and shutting down end the run as SIGTERM does elsewhere.

#include "platform/signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

std::atomic<bool> got_break = false;
std::atomic<int> got_ending = 0;
std::atomic<CrashRestore> crash_restore = nullptr;

// Runs on a thread of its own. After a close the system ends the process once this returns, so
// it waits instead: the run acts on the ending, unwinds its exit stack and exits meanwhile (the
// system ends it anyway after a few seconds).
BOOL WINAPI note_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      got_break = true;
      return TRUE;
    default:
      got_ending = SIGTERM;
      Sleep(INFINITE);
      return TRUE;
  }
}

LONG WINAPI crash(EXCEPTION_POINTERS* /*exception*/) {
  if (CrashRestore restore = crash_restore.load()) restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// Windows has no job control: a run is never asked to stop, whoever would answer.
void install_signal_handlers(Suspend /*suspend*/) {
  SetConsoleCtrlHandler(note_event, TRUE);
  SetUnhandledExceptionFilter(crash);
}

// The console's events are noted from the start: nothing is held back.
void catch_break() {
  install_signal_handlers(Suspend::by_run);
}

void hold_signals() {}

void release_signals() {}

bool break_pending() {
  return got_break;
}

int ending_signal() {
  return got_ending;
}

// The console's size changes come as its input events, not as a signal.
bool take_resize() {
  return false;
}

bool take_suspend() {
  return false;
}

void stop_here() {}

void set_crash_restore(CrashRestore restore) {
  crash_restore = restore;
}

// A write to a closed pipe fails with EPIPE there in any case.
void survive_broken_pipes() {}

void die_of_signal(int sig) {
  std::_Exit(128 + sig);
}
