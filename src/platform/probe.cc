#include "platform/probe.h"

#include "platform/filesystem.h"
#include "platform/paths.h"

bool wildcard_match(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// Whether a path's last component holds '?' or '*', the only place they are patterns.
bool holds_wildcard(const PathParts& parts) {
  return parts.last.find_first_of("?*") != std::string::npos;
}

}  // namespace

bool is_pattern(const std::string& name) {
  return holds_wildcard(split_path(name)) && !is_regular_file(name);
}

bool probe(const std::string& name) {
  const PathParts parts = split_path(name);
  if (!holds_wildcard(parts)) return is_regular_file(name);
  return any_entry(parts.directory, [&parts](const std::string& entry) {
    return wildcard_match(parts.last, entry) && is_regular_file(parts.directory + entry);
  });
}
