#include "platform/probe.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/paths.h"

namespace {

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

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

bool is_pattern(const std::string& name) {
  return split_path(name).last.find_first_of("?*") != std::string::npos && !is_regular_file(name);
}

bool probe(const std::string& name) {
  auto [dir, last] = split_path(name);
  if (last.find_first_of("?*") == std::string::npos) return is_regular_file(name);

  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return false;
  bool found = false;
  while (dirent* entry = readdir(listing)) {
    if (wildcard_match(last, entry->d_name) && is_regular_file(dir + entry->d_name)) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}
