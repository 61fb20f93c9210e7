#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <new>
#include <utility>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/run.h"
#include "platform/signals.h"

InputFile::InputFile(const std::string& name) : name_(name) {
  fd_ = name == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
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
  start_ = at > 0 ? static_cast<uint64_t>(at) : 0;
  const auto size = static_cast<uint64_t>(info.st_size);
  size_ = size > start_ ? static_cast<size_t>(size - start_) : 0;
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

size_t InputFile::read_at(uint64_t offset, char* buffer, size_t size) {
  for (;;) {
    ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(start_ + offset));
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

namespace {

// The most symbolic links followed in a row, as many as the system itself follows.
constexpr int max_link_hops = 40;

// Follows a chain of symbolic links to the name of the file they end at (which may not exist);
// a loop, or a chain longer than the system follows, cannot be resolved: 003, nothing written.
std::string follow_links(const std::string& name) {
  std::string at = name;
  for (int hops = 0; hops <= max_link_hops; ++hops) {
    char target[PATH_MAX];
    ssize_t length = readlink(at.c_str(), target, sizeof target - 1);
    if (length < 0) return at;
    std::string next(target, static_cast<size_t>(length));
    at = next.front() == '/' ? next : split_path(at).directory + next;
  }
  file_failure(Place::check_output, ELOOP, name, Direction::writing);
}

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A signal that ends the run, or the break, that came while the file was written takes effect
// now that the write is complete or undone.
void act_on_deferred_signal() {
  act_on_ending_signal();
  if (break_pending()) end_by_break();
}

// The file being written: its descriptor and, once it has one, its name. While it has a name,
// a run that ends meanwhile (the text found changed half way through) removes it first.
struct NewFile {
  int fd = -1;
  std::string name;
  UndoHandle undo = 0;

  NewFile() = default;
  ~NewFile() { discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void named(std::string temp) {
    name = std::move(temp);
    undo = push_undo([this] { discard(); });
  }

  // The name is the target's now: nothing is left to remove.
  void renamed() {
    drop_undo(undo);
    name.clear();
  }

  // Closes and removes what was written, so that only the old file (or none) stays.
  void discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!name.empty()) unlink(name.c_str());
    renamed();
  }
};

// Ends the run with the report, after undoing the new file and acting on a deferred signal.
[[noreturn]] void fail(NewFile& file, Place place, int err, const std::string& target) {
  file.discard();
  int number = report_file_failure(place, err, target, Direction::writing);
  act_on_deferred_signal();
  end_run(number);
}

// While one lives, a write past the file-size limit fails with EFBIG (101) instead of ending
// the process with SIGXFSZ.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &saved_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

// Writes all the pieces that produce gives, retrying partial writes; a refused write, or one
// that stores nothing, ends the run (101 for a full disk, a quota or the file-size limit).
void write_contents(NewFile& file, const std::function<void(const PutPiece&)>& produce,
                    const std::string& target) {
  FileSizeSignalIgnored no_size_signal;
  produce([&](std::string_view piece) {
    while (!piece.empty()) {
      ssize_t put = ::write(file.fd, piece.data(), piece.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) fail(file, Place::write_output, put < 0 ? errno : ENOSPC, target);
      piece.remove_prefix(static_cast<size_t>(put));
    }
  });
}

// A FIFO with no reader is refused at once (ENXIO) instead of waiting for one forever.
void write_in_place(NewFile& file, const std::string& target,
                    const std::function<void(const PutPiece&)>& produce) {
  file.fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) fail(file, Place::create_output, errno, target);
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  write_contents(file, produce, target);
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) fail(file, Place::close_output, errno, target);
}

// A regular target must be writable, by its permission bits for everyone (root included, as DOS
// had no one above a read-only file) and by us, as it would be if it were opened and emptied.
void check_writable(const std::string& target, const struct stat& old) {
  if ((old.st_mode & 0222) == 0)
    file_failure(Place::check_output, EACCES, target, Direction::writing);
  int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) file_failure(Place::check_output, errno, target, Direction::writing);
  ::close(fd);
}

// A file system or kernel without unnamed files refuses them with one of these.
bool no_unnamed_files(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Creates the new file in directory: unnamed where the file system allows, else named.
void create(NewFile& file, const std::string& directory, const std::string& target) {
  file.fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (file.fd >= 0) return;
  if (!no_unnamed_files(errno)) fail(file, Place::create_output, errno, target);
  std::string temp = directory + ".qorvamel-XXXXXX";
  file.fd = mkostemp(temp.data(), O_CLOEXEC);
  if (file.fd < 0) fail(file, Place::create_output, errno, target);
  file.named(temp);
}

// Six random letters or digits, for a name nobody can guess; the clock stands in for the
// kernel's randomness where that is refused.
std::string random_suffix() {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits =
        static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^ static_cast<uint64_t>(getpid());
  }
  std::string suffix;
  for (int n = 0; n < 6; ++n, bits /= sizeof letters - 1)
    suffix += letters[bits % (sizeof letters - 1)];
  return suffix;
}

// Gives the complete unnamed file a fresh name in directory, through /proc or, without it,
// directly (which needs the privilege to open files by descriptor).
void give_name(NewFile& file, const std::string& directory, const std::string& target) {
  std::string by_descriptor = "/proc/self/fd/" + std::to_string(file.fd);
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = directory + ".qorvamel-" + random_suffix();
    if (linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST && linkat(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      file.named(name);
      return;
    }
    if (errno != EEXIST) fail(file, Place::replace_output, errno, target);
  }
  fail(file, Place::replace_output, EEXIST, target);
}

// Makes the rename lasting: after a power loss the directory names the new file.
void sync_directory(NewFile& file, const std::string& directory, const std::string& target) {
  int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // a directory we may not read cannot be flushed, only trusted
  bool synced = fsync(fd) == 0 || errno == EINVAL;
  int err = errno;
  ::close(fd);
  if (!synced) fail(file, Place::sync_output, err, target);
}

void replace_regular(NewFile& file, const std::string& target, const struct stat* old,
                     const std::function<void(const PutPiece&)>& produce) {
  std::string directory = split_path(target).directory;
  create(file, directory, target);
  if (old) {
    if (fchown(file.fd, old->st_uid, old->st_gid) != 0) {
      // Only the owner's own files can keep their owner; the new file is then ours.
    }
    if (fchmod(file.fd, old->st_mode & 07777) != 0) fail(file, Place::create_output, errno, target);
  } else if (fchmod(file.fd, creation_mode()) != 0) {
    fail(file, Place::create_output, errno, target);
  }
  write_contents(file, produce, target);
  if (fsync(file.fd) != 0) fail(file, Place::sync_output, errno, target);
  if (file.name.empty()) give_name(file, directory, target);
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) fail(file, Place::close_output, errno, target);
  if (rename(file.name.c_str(), target.c_str()) != 0)
    fail(file, Place::replace_output, errno, target);
  file.renamed();
  sync_directory(file, directory, target);
}

void replace_through(NewFile& file, const std::string& name,
                     const std::function<void(const PutPiece&)>& produce) {
  std::string target = follow_links(name);
  struct stat old {};
  if (stat(target.c_str(), &old) != 0) {
    if (errno == ELOOP) file_failure(Place::check_output, ELOOP, name, Direction::writing);
    return replace_regular(file, target, nullptr, produce);
  }
  if (S_ISDIR(old.st_mode)) file_failure(Place::create_output, EISDIR, target, Direction::writing);
  if (!S_ISREG(old.st_mode)) return write_in_place(file, target, produce);
  check_writable(target, old);
  replace_regular(file, target, &old, produce);
}

}  // namespace

void replace_file(const std::string& name, const std::function<void(const PutPiece&)>& produce) {
  NewFile file;
  try {
    replace_through(file, name, produce);
  } catch (const std::bad_alloc&) {
    fail(file, Place::build_output, ENOMEM, name);
  }
  act_on_deferred_signal();
}

void replace_file(const std::string& name, std::string_view contents) {
  replace_file(name, [contents](const PutPiece& put) { put(contents); });
}
