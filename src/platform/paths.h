#pragma once
// A path as its directory part and its last component.

#include <string>
#include <string_view>

struct PathParts {
  std::string directory;  // up to and including the last '/'; empty for a bare name
  std::string last;       // after the last '/'
};

PathParts split_path(const std::string& path);

// A name as the messages print it, so that no name can drive the terminal: control characters
// (those of Unicode's C1 set too), bytes that are not UTF-8 and the backslash escaped as ls -b
// escapes them ("\033", "\n", "\\"); every other character as it is.
std::string printable_name(std::string_view name);
