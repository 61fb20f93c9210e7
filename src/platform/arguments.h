#pragma once
// The command line as the program reads it.

#include <string>
#include <vector>

// The arguments after the program's name, argv[1] on, in UTF-8 where the system gives them so.
std::vector<std::string> program_arguments(int argc, char** argv);
