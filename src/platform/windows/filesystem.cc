#include "platform/filesystem.h"

#include <windows.h>

#include "platform/windows/wide.h"

namespace {

DWORD attributes(const std::string& name) {
  return GetFileAttributesW(file_path(name).c_str());
}

}  // namespace

bool is_regular_file(const std::string& name) {
  const DWORD found = attributes(name);
  return found != INVALID_FILE_ATTRIBUTES &&
         (found & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool is_directory(const std::string& name) {
  const DWORD found = attributes(name);
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool any_entry(const std::string& directory, const std::function<bool(const std::string&)>& found) {
  WIN32_FIND_DATAW entry{};
  HANDLE listing = FindFirstFileW(file_path(directory + "*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return false;
  bool any = false;
  do {
    any = found(narrow(entry.cFileName));
  } while (!any && FindNextFileW(listing, &entry));
  FindClose(listing);
  return any;
}
