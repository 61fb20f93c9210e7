// InputFile on POSIX: a file descriptor.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/errors.h"
#include "platform/files.h"

InputFile::InputFile(const std::string& name) : name_(name) {
  fd_ = names_stdin(name) ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                          : ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) file_failure(Place::open_input, errno, name_, Direction::reading);
  struct stat info {};
  if (fstat(fd_, &info) != 0) return;
  if (S_ISDIR(info.st_mode)) file_failure(Place::open_input, EISDIR, name_, Direction::reading);
  // A kernel file (/proc, /sys) reads as size 0 and makes its text as it is read: a stream.
  regular_ = S_ISREG(info.st_mode) && info.st_size > 0;
  if (!regular_) return;
  // Standard input may be a file the shell has already read part of: what is left is the text.
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  const uint64_t start = at > 0 ? static_cast<uint64_t>(at) : 0;
  const auto size = static_cast<uint64_t>(info.st_size);
  size_ = size > start ? static_cast<size_t>(size - start) : 0;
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

bool InputFile::wait(int timeout_ms) {
  if (regular_) return true;
  pollfd ready{fd_, POLLIN, 0};
  return poll(&ready, 1, timeout_ms) > 0;
}

void InputFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) file_failure(Place::close_input, errno, name_, Direction::reading);
}
