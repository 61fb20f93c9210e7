#pragma once
// A path as its directory part and its last component.

#include <string>
#include <string_view>

struct PathParts {
  std::string directory;  // up to and including the last '/'; empty for a bare name
  std::string last;       // after the last '/'
};

PathParts split_path(const std::string& path);

// The characters that separate a path's components: "/", and on Windows "\\" too.
std::string_view path_separators();

// A name as the messages print it, so that no name can drive the terminal: control characters
// (those of Unicode's C1 set too), bytes that are not UTF-8 and the backslash escaped as ls -b
// escapes them ("\033", "\n", "\\"); every other character as it is. Where the backslash
// separates a path's components (Windows) it stays as it is.
std::string printable_name(std::string_view name);
