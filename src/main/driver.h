#pragma once
// The driver: a run from its arguments to its exit status.

#include <string>
#include <vector>

// Runs the tool on the program's arguments (the words after its name); never returns.
[[noreturn]] void run(const std::vector<std::string>& args);
