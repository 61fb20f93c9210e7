#include "platform/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/run.h"

namespace {

// ENOENT means "file not found" only when the directory that should hold the file exists.
bool parent_is_directory(const std::string& path) {
  std::string parent = split_path(path).directory;
  return parent.empty() || is_directory(parent);
}

const char* action(Place place) {
  switch (place) {
    case Place::open_input:
    case Place::open_terminal:
      return "open";
    case Place::read_input:
    case Place::read_terminal:
      return "read";
    case Place::close_input:
    case Place::close_output:
      return "close";
    case Place::store_input:
      return "load";
    case Place::check_output:
    case Place::write_output:
      return "write";
    case Place::create_output:
      return "create";
    case Place::sync_output:
      return "flush to disk";
    case Place::replace_output:
      return "replace";
    case Place::build_output:
      return "build";
  }
  return "use";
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
#ifdef EDQUOT  // a quota: not on Windows
    case EDQUOT:
#endif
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

std::string failure_words(Place place, int err, const std::string& path) {
  return own_line(std::string("cannot ") + action(place) + " " + path + ": " + std::strerror(err));
}

int report_file_failure(Place place, int err, const std::string& path, Direction direction) {
  int number = dos_error(err, path, direction);
  say_after_run(runtime_error_text(number, place));
  complain_after_run(failure_words(place, err, path));
  return number;
}

void file_failure(Place place, int err, const std::string& path, Direction direction) {
  end_run(report_file_failure(place, err, path, direction));
}

void out_of_memory(Place place, const std::string& path) {
  file_failure(place, ENOMEM, path, Direction::writing);
}
