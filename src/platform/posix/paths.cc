#include "platform/paths.h"

std::string_view path_separators() {
  return "/";
}

PathParts split_path(const std::string& path) {
  auto slash = path.find_last_of(path_separators());
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}
