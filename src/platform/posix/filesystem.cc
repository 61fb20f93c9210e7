#include "platform/filesystem.h"

#include <dirent.h>
#include <sys/stat.h>

bool is_regular_file(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_directory(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool any_entry(const std::string& directory, const std::function<bool(const std::string&)>& found) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return false;
  bool any = false;
  while (const dirent* entry = readdir(listing)) {
    if (found(entry->d_name)) {
      any = true;
      break;
    }
  }
  closedir(listing);
  return any;
}
