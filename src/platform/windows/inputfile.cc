// InputFile on Windows: a C library descriptor in binary mode (standard input included, so that
// neither CR LF nor Ctrl-Z is read as the C library's text mode reads them), but for text typed at
// the console, which ends, as there, with Ctrl-Z and Enter.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/filesystem.h"
#include "platform/windows/wide.h"

namespace {

// How often a pipe that has nothing yet is looked at again.
constexpr int pipe_poll_ms = 10;

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Whether the pipe holds something to read, or has been closed (a read would not wait).
bool pipe_ready(HANDLE pipe) {
  DWORD available = 0;
  return !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0;
}

}  // namespace

InputFile::InputFile(const std::string& name) : name_(name) {
  fd_ = names_stdin(name) ? _dup(0)
                          : _wopen(file_path(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd_ < 0) {
    const int err = !names_stdin(name) && is_directory(name) ? EISDIR : errno;
    file_failure(Place::open_input, err, name_, Direction::reading);
  }
  if (!is_console(handle_of(fd_))) _setmode(fd_, _O_BINARY);
  struct _stati64 info {};
  if (_fstati64(fd_, &info) != 0) return;
  regular_ = (info.st_mode & _S_IFMT) == _S_IFREG && info.st_size > 0;
  if (!regular_) return;
  // Standard input may be a file the shell has already read part of: what is left is the text.
  const int64_t at = _lseeki64(fd_, 0, SEEK_CUR);
  const uint64_t start = at > 0 ? static_cast<uint64_t>(at) : 0;
  const auto size = static_cast<uint64_t>(info.st_size);
  size_ = size > start ? static_cast<size_t>(size - start) : 0;
}

InputFile::~InputFile() {
  if (fd_ >= 0) _close(fd_);
}

size_t InputFile::read(char* buffer, size_t size) {
  const auto most = static_cast<unsigned>(std::min<size_t>(size, INT_MAX));
  for (;;) {
    const int got = _read(fd_, buffer, most);
    if (got >= 0) return static_cast<size_t>(got);
    // A pipe whose writer has gone ends the text, as it does elsewhere.
    if (errno == EPIPE) return 0;
    if (errno != EINTR) file_failure(Place::read_input, errno, name_, Direction::reading);
  }
}

bool InputFile::wait(int timeout_ms) {
  if (regular_) return true;
  HANDLE handle = handle_of(fd_);
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      for (int waited = 0; !pipe_ready(handle); waited += pipe_poll_ms) {
        if (waited >= timeout_ms) return false;
        Sleep(pipe_poll_ms);
      }
      return true;
    case FILE_TYPE_CHAR:
      // Only a console can be waited on; another device (NUL) is read at once.
      return !is_console(handle) ||
             WaitForSingleObject(handle, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
    default:
      return true;
  }
}

void InputFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (_close(fd) != 0) file_failure(Place::close_input, errno, name_, Direction::reading);
}
