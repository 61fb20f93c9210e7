#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/run.h"

InputFile::InputFile(const std::string& name) : name_(name) {
  fd_ = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) file_failure(Place::open_input, errno, name_, Direction::reading);
  struct stat info {};
  if (fstat(fd_, &info) != 0) return;
  if (S_ISDIR(info.st_mode)) file_failure(Place::open_input, EISDIR, name_, Direction::reading);
  if (S_ISREG(info.st_mode)) size_ = static_cast<size_t>(info.st_size);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t InputFile::read(char* buffer, size_t size) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) file_failure(Place::read_input, errno, name_, Direction::reading);
  }
}

void InputFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) file_failure(Place::close_input, errno, name_, Direction::reading);
}

namespace {

// Follows a chain of symbolic links to the name of the file they end at (which may not exist).
std::string follow_links(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
    if (length < 0) return name;
    std::string next(target, static_cast<size_t>(length));
    name = next.front() == '/' ? next : split_path(name).directory + next;
  }
  return name;
}

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes all of contents to fd, retrying partial writes; a refused write, or one that stores
// nothing, ends the run (101 for a full disk).
void write_all(int fd, std::string_view contents, const std::string& name, const auto& cleanup) {
  while (!contents.empty()) {
    ssize_t put = ::write(fd, contents.data(), contents.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      int err = put < 0 ? errno : ENOSPC;
      cleanup();
      file_failure(Place::write_output, err, name, Direction::writing);
    }
    contents.remove_prefix(static_cast<size_t>(put));
  }
}

// A FIFO with no reader is refused at once (ENXIO) instead of waiting for one forever.
void write_in_place(const std::string& name, std::string_view contents) {
  int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) file_failure(Place::create_output, errno, name, Direction::writing);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  write_all(fd, contents, name, [fd] { ::close(fd); });
  if (::close(fd) != 0) file_failure(Place::close_output, errno, name, Direction::writing);
}

// A regular target must be writable by us, as it would be if it were opened and emptied.
void check_writable(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) file_failure(Place::check_output, errno, name, Direction::writing);
  ::close(fd);
}

}  // namespace

void replace_file(const std::string& name, std::string_view contents) {
  std::string target = follow_links(name);
  struct stat old {};
  bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    file_failure(Place::create_output, EISDIR, target, Direction::writing);
  if (exists && !S_ISREG(old.st_mode)) return write_in_place(target, contents);
  if (exists) check_writable(target);

  std::string temp = split_path(target).directory + ".qorvamel-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) file_failure(Place::create_output, errno, target, Direction::writing);
  auto cleanup = [&] {
    ::close(fd);
    unlink(temp.c_str());
  };
  auto fail = [&](Place place, int err) {
    cleanup();
    file_failure(place, err, target, Direction::writing);
  };

  if (exists) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner's own files can keep their owner; the new file is then ours.
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) fail(Place::create_output, errno);
  } else if (fchmod(fd, creation_mode()) != 0) {
    fail(Place::create_output, errno);
  }
  write_all(fd, contents, target, cleanup);
  if (fsync(fd) != 0) fail(Place::sync_output, errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) {
    unlink(temp.c_str());
    file_failure(Place::close_output, errno, target, Direction::writing);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    file_failure(Place::replace_output, err, target, Direction::writing);
  }
}
