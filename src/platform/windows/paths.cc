#include "platform/paths.h"

std::string_view path_separators() {
  return "/\\";
}

// Either slash separates the components, and a drive ("C:") with no slash after it is a
// directory of its own: C:help.txt is help.txt in drive C's current directory.
PathParts split_path(const std::string& path) {
  auto slash = path.find_last_of(path_separators());
  if (slash == std::string::npos && path.size() >= 2 && path[1] == ':') slash = 1;
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}
