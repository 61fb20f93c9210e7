#pragma once
// How a run ends. Every change to the terminal registers its undo here, so each way out
// (normal end, run-time error report, break, signal) puts the terminal back first.

#include <functional>
#include <string>

// Registers an undo; undos run last-in first-out when the run ends.
void push_undo(std::function<void()> undo);

// Queues a text for standard output, printed once every undo has run.
void say_after_run(std::string text);

// Queues a text for standard error, printed once every undo has run.
void complain_after_run(std::string text);

// Runs the undos, prints the queued texts and exits with the given status.
[[noreturn]] void end_run(int status);

// Runs the undos, prints the queued texts, then dies of the signal as if it had not been caught.
[[noreturn]] void end_by_signal(int sig);
