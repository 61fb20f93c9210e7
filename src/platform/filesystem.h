#pragma once
// What the file system says of a name, for the probe and the run-time error report.

#include <functional>
#include <string>

// True when a regular file has name, its links followed.
bool is_regular_file(const std::string& name);

// True when a directory has name, its links followed.
bool is_directory(const std::string& name);

// Calls found with the name of each entry of directory ("" for the current one) until it
// returns true; whether it did. False for a directory that cannot be read.
bool any_entry(const std::string& directory, const std::function<bool(const std::string&)>& found);
