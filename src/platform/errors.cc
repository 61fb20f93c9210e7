#include "platform/errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/paths.h"
#include "platform/run.h"

namespace {

// ENOENT means "file not found" only when the directory that should hold the file exists.
bool parent_is_directory(const std::string& path) {
  std::string parent = split_path(path).directory;
  if (parent.empty()) return true;
  struct stat info {};
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int dos_error(int err, const std::string& path, Direction direction) {
  switch (err) {
    case ENOENT:
      return parent_is_directory(path) ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case EBUSY:
    case ETXTBSY:
    case EXDEV:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EINVAL:
      return 12;
    case ENXIO:
    case ENODEV:
      return 152;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return direction == Direction::reading ? 100 : 101;
  }
}

std::string runtime_error_text(int number, Place place) {
  auto code = static_cast<uint32_t>(place);
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", number, code >> 16,
                code & 0xFFFF);
  return text;
}

void runtime_error(int number, Place place) {
  say_after_run(runtime_error_text(number, place));
  end_run(number);
}

void file_failure(Place place, int err, const std::string& path, Direction direction) {
  runtime_error(dos_error(err, path, direction), place);
}
