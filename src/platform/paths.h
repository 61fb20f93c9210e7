#pragma once
// A path as its directory part and its last component.

#include <string>

struct PathParts {
  std::string directory;  // up to and including the last '/'; empty for a bare name
  std::string last;       // after the last '/'
};

PathParts split_path(const std::string& path);
