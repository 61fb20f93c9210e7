#pragma once
// How a run ends. Every change to the terminal registers its undo here, so each way out
// (normal end, run-time error report, break, signal) puts the terminal back first.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Names a registered undo, so that its owner can take it back.
using UndoHandle = uint64_t;

// Registers an undo; undos run last-in first-out when the run ends.
UndoHandle push_undo(std::function<void()> undo);

// Takes back an undo that has not run: its owner has undone the change itself, or is going
// away. A handle whose undo already ran (or was dropped) is ignored.
void drop_undo(UndoHandle handle);

// Queues a text for standard output, printed once every undo has run.
void say_after_run(std::string text);

// Queues a text for standard error, printed once every undo has run.
void complain_after_run(std::string text);

// Queues a note for standard error, printed once every undo has run if the run ends with status
// 0: what it tells of is moot when the run fails.
void note_after_run(std::string text);

// The texts queued so far for stream (stdout or stderr), in order; for tests.
std::vector<std::string> queued_after_run(FILE* stream);

// Runs the undos, prints the queued texts and exits with the given status.
[[noreturn]] void end_run(int status);

// Runs the undos, prints the queued texts, then dies of the signal as if it had not been caught.
[[noreturn]] void end_by_signal(int sig);

// A line in the program's own words: "qorvamel: ", words, a line feed; what the words hold of
// control characters (a file's name may) escaped as printable_name (paths.h) escapes them.
std::string own_line(std::string_view words);

// Ends the run as a failure: words on standard error as own_line gives them, then status.
[[noreturn]] void fail_run(std::string_view words, int status = 1);

// Ends the run as the break does: "^C" on standard output, status 255.
[[noreturn]] void end_by_break();

// Ends the run by the signal that ends it (signals.h), if one has arrived; else returns.
void act_on_ending_signal();

// Ends the run by an ending signal or, failing one, the break, if either has arrived; for work
// that reads no keys. Else returns.
void act_on_signals();
