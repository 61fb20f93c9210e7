#pragma once
// Signals as the run sees them: handlers only note what arrived, and the key wait acts on it.

// Who answers SIGTSTP (Ctrl-Z): the run, which hands the terminal back first (take_suspend), or
// the system's own stop, for a run that holds no terminal.
enum class Suspend { by_run, by_system };

// Installs the handlers; call before the terminal starts, so that a signal during its start is
// acted on as any other.
void install_signal_handlers(Suspend suspend = Suspend::by_run);

// For a run that changes the terminal only later (the viewer): the break from the start; every
// other signal does what it does to any program (ends it, stops it, ...), which is right while
// the terminal is as the run found it.
void catch_break();
// Just before the terminal is changed: the crash handlers, and every other signal the run acts
// on held back until release_signals, so that none can end the run before its handler is there.
void hold_signals();
// Once the first frame is out: the handlers of the signals held (SIGTSTP answered by the run),
// then the signals let through; one that came meanwhile is noted now.
void release_signals();

// On POSIX, a descriptor that is readable once a noted signal has come since the last
// drain_signal_wakes (-1 before the handlers are installed): a wait for input that waits on it
// too wakes for a signal that comes just before it begins. Drain it before looking at what came.
int signal_wake_fd();
void drain_signal_wakes();

// True once SIGINT has arrived: the break.
bool break_pending();

// A signal that ends the run (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time
// signals and every other one whose default ends the process) if one has arrived, else 0.
int ending_signal();

// True, once, after the terminal window changed size.
bool take_resize();

// True, once, after SIGTSTP asked the run to stop (suspend); the terminal is handed back
// first, then stop_here stops the process until SIGCONT.
bool take_suspend();
void stop_here();

// What a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) calls before the
// process dies, such as the terminal's emergency restore: a function that is safe in a signal
// handler; null for none.
using CrashRestore = void (*)();
void set_crash_restore(CrashRestore restore);

// From here on a write to a closed pipe fails (EPIPE) instead of ending the process.
void survive_broken_pipes();

// Dies of sig as if it had not been caught (a status of 128 + sig where the system cannot).
[[noreturn]] void die_of_signal(int sig);
