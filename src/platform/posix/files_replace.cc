// replace_file: the new file is written beside the old one and put in place only when complete.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/files_strays.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {

// The most symbolic links followed in a row, as many as the system itself follows.
constexpr int max_link_hops = 40;
// How long a wait for a FIFO or a device to take more lasts before the signals are looked at
// again (a signal also cuts it short).
constexpr int room_wait_ms = 100;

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

// The file being written, with the directory it goes into held open: every name it is given,
// and its removal, go through that directory, wherever the directory is moved meanwhile. While
// it has a name of its own, a run that ends meanwhile (the text found changed half way through)
// removes it first, and its lock (files_strays.h) is held until that name is gone.
struct NewFile {
  int dir = -1;
  bool dir_readable = false;  // a directory we may not read cannot be flushed
  int fd = -1;
  int held = -1;     // a copy of fd kept past its checked close: it keeps the lock
  std::string name;  // its name in dir while that is not yet the target's
  UndoHandle undo = 0;
  Waiting waiting;  // while a FIFO or a device takes nothing

  explicit NewFile(Waiting when_waiting) : waiting(std::move(when_waiting)) {}
  ~NewFile() {
    discard();
    if (dir >= 0) ::close(dir);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void named(std::string given) {
    name = std::move(given);
    undo = push_undo([this] { discard(); });
  }

  // It is in place: nothing is left to remove, or to hold.
  void placed() {
    drop_undo(undo);
    name.clear();
    if (held >= 0) ::close(held);
    held = -1;
  }

  // Closes and removes what was written, so that only the old file (or none) stays.
  void discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!name.empty()) unlinkat(dir, name.c_str(), 0);
    placed();
  }
};

// Ends the run with the report, after undoing the new file and acting on a deferred signal.
[[noreturn]] void fail(NewFile& file, Place place, int err, const std::string& target) {
  file.discard();
  int number = report_file_failure(place, err, target, Direction::writing);
  act_on_signals();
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

// Waits until a FIFO or a device takes more. What it was given cannot be taken back, so a
// signal that ends the run, or the break, acts at once rather than after a wait that may
// never end (a reader that stopped reading).
void wait_for_room(const NewFile& file) {
  pollfd room{file.fd, POLLOUT, 0};
  const int64_t since = steady_ms();
  for (;;) {
    if (file.waiting) file.waiting(steady_ms() - since);
    act_on_signals();
    if (poll(&room, 1, room_wait_ms) > 0) return;
  }
}

// Writes all the pieces that produce gives, retrying partial writes; a refused write, or one
// that stores nothing, ends the run (101 for a full disk, a quota or the file-size limit).
void write_contents(NewFile& file, const std::function<void(const PutPiece&)>& produce,
                    const std::string& target) {
  FileSizeSignalIgnored no_size_signal;
  produce([&](std::string_view piece) {
    while (!piece.empty()) {
      ssize_t put = ::write(file.fd, piece.data(), piece.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno == EAGAIN) {
        wait_for_room(file);
        continue;
      }
      if (put <= 0) fail(file, Place::write_output, put < 0 ? errno : ENOSPC, target);
      piece.remove_prefix(static_cast<size_t>(put));
    }
  });
}

// A file with a name of its own stays held past the close, by a copy of its descriptor, until
// that name is gone (where no descriptor is left for the copy, only for the moment until then).
void close_new(NewFile& file, const std::string& target) {
  if (!file.name.empty()) file.held = fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) fail(file, Place::close_output, errno, target);
}

// A FIFO with no reader is refused at once (ENXIO) instead of waiting for one forever; the
// writes do not wait either, so that the signals act while it takes nothing.
void write_in_place(NewFile& file, const std::string& target,
                    const std::function<void(const PutPiece&)>& produce) {
  file.fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) fail(file, Place::create_output, errno, target);
  write_contents(file, produce, target);
  close_new(file, target);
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

void open_directory(NewFile& file, const std::string& directory, const std::string& target) {
  const char* path = directory.empty() ? "." : directory.c_str();
  file.dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  file.dir_readable = file.dir >= 0;
  if (file.dir < 0 && errno == EACCES) file.dir = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (file.dir < 0) fail(file, Place::create_output, errno, target);
}

// A file system or kernel without unnamed files refuses them with one of these.
bool no_unnamed_files(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// A file system without hard links refuses them with one of these.
bool no_hard_links(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

// A file system that keeps no permission bits (vfat, many FUSE ones) refuses to set them with
// one of these; it gives every file the same bits, as it does to a file cp writes there.
bool no_permission_bits(int err) {
  return err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
}

// Links the complete unnamed file to name in its directory: by its descriptor where the kernel
// allows that (recent ones do for a file we opened, older ones only with the privilege to open
// files by descriptor), else through /proc, whose path costs a look-up; errno says why not.
bool link_unnamed(const NewFile& file, const std::string& name) {
  if (linkat(file.fd, "", file.dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  std::string by_descriptor = "/proc/self/fd/" + std::to_string(file.fd);
  return linkat(AT_FDCWD, by_descriptor.c_str(), file.dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Whether the unnamed file can be linked at all (without the privilege, and with no /proc, it
// cannot): each way is tried on the name ".", which is always taken, so that a way the kernel
// allows fails with EEXIST and makes nothing.
bool linkable(const NewFile& file) {
  return !link_unnamed(file, ".") && errno == EEXIST;
}

// Creates the new file with mode in the directory, held: unnamed where the file system allows
// and the kernel lets it be linked, else under a temporary name.
void create(NewFile& file, mode_t mode, const std::string& target) {
  file.fd = openat(file.dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (file.fd >= 0 && linkable(file)) return hold_unnamed(file.fd);
  if (file.fd < 0 && !no_unnamed_files(errno)) fail(file, Place::create_output, errno, target);
  for (int tries = 0; tries < 100; ++tries) {
    if (file.fd >= 0) ::close(file.fd);
    std::string temp = temporary_name();
    file.fd = openat(file.dir, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (file.fd >= 0 && hold_made(file.dir, temp, file.fd)) return file.named(temp);
    if (file.fd < 0 && errno != EEXIST) fail(file, Place::create_output, errno, target);
  }
  fail(file, Place::create_output, EEXIST, target);
}

// The old file's owner (where allowed: only the owner's own files can keep it) and permission
// bits (where the file system keeps them).
void keep_owner_and_mode(NewFile& file, const struct stat& old, const std::string& target) {
  if (fchown(file.fd, old.st_uid, old.st_gid) != 0) {
    // The new file is then ours.
  }
  if (fchmod(file.fd, old.st_mode & 07777) != 0 && !no_permission_bits(errno))
    fail(file, Place::create_output, errno, target);
}

// Links the unnamed file straight to last, where no file has that name: nothing is ever left
// under another name. False when the name is taken.
bool link_straight(NewFile& file, const std::string& last, const std::string& target) {
  if (!link_unnamed(file, last)) {
    if (errno == EEXIST) return false;
    fail(file, Place::replace_output, errno, target);
  }
  file.named(last);  // a new file, so a close that fails removes it again
  close_new(file, target);
  file.placed();
  return true;
}

// Gives the complete unnamed file a temporary name, for the rename over the old file.
void give_temporary_name(NewFile& file, const std::string& target) {
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = temporary_name();
    if (link_unnamed(file, name)) return file.named(name);
    if (errno != EEXIST) fail(file, Place::replace_output, errno, target);
  }
  fail(file, Place::replace_output, EEXIST, target);
}

// Renames the closed temporary file to last only if no file has that name at that moment;
// false when one has. Where the file system cannot rename so, a second link does it, which a
// taken name refuses too; where it has no links either, the name is looked at just before.
bool rename_if_free(NewFile& file, const std::string& last, const std::string& target) {
  const char* from = file.name.c_str();
  bool done = renameat2(file.dir, from, file.dir, last.c_str(), RENAME_NOREPLACE) == 0;
  if (!done && (errno == EINVAL || errno == ENOSYS)) {
    done = linkat(file.dir, from, file.dir, last.c_str(), 0) == 0;
    if (done) unlinkat(file.dir, from, 0);
    struct stat taken {};
    if (!done && no_hard_links(errno)) {
      if (fstatat(file.dir, last.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return false;
      done = renameat(file.dir, from, file.dir, last.c_str()) == 0;
    }
  }
  if (!done && errno == EEXIST) return false;
  if (!done) fail(file, Place::replace_output, errno, target);
  file.placed();
  return true;
}

// Puts the complete file in place under last, closed; false when existing is keep and the
// name is taken by then.
bool put_in_place(NewFile& file, const std::string& last, bool old_there, Existing existing,
                  const std::string& target) {
  const bool unnamed = file.name.empty();
  if (unnamed && (existing == Existing::keep || !old_there)) {
    if (link_straight(file, last, target)) return true;
    if (existing == Existing::keep) return false;
  }
  if (unnamed) give_temporary_name(file, target);
  close_new(file, target);
  if (existing == Existing::keep) return rename_if_free(file, last, target);
  if (renameat(file.dir, file.name.c_str(), file.dir, last.c_str()) != 0)
    fail(file, Place::replace_output, errno, target);
  file.placed();
  return true;
}

// Makes the new name lasting: after a power loss the directory names the new file.
void sync_directory(NewFile& file, const std::string& target) {
  if (!file.dir_readable) return;  // a directory we may not read cannot be flushed, only trusted
  if (fsync(file.dir) != 0 && errno != EINVAL) fail(file, Place::sync_output, errno, target);
}

Replaced replace_regular(NewFile& file, const std::string& target, const struct stat* old,
                         Existing existing, const std::function<void(const PutPiece&)>& produce) {
  auto [directory, last] = split_path(target);
  open_directory(file, directory, target);
  remove_strays(file.dir);
  // A new file gets the usual bits (the umask, or the directory's default ACL, applied).
  create(file, old ? old->st_mode & 0777 : 0666, target);
  if (old) keep_owner_and_mode(file, *old, target);
  write_contents(file, produce, target);
  if (fsync(file.fd) != 0) fail(file, Place::sync_output, errno, target);
  if (!put_in_place(file, last, old != nullptr, existing, target)) {
    file.discard();
    return Replaced::existed;
  }
  sync_directory(file, target);
  return Replaced::written;
}

Replaced replace_through(NewFile& file, const std::string& name, Existing existing,
                         const std::function<void(const PutPiece&)>& produce) {
  struct stat old {};
  // A FIFO, a device or a pipe is written in place through the name, its links followed as the
  // kernel follows them (also a link to /proc/self/fd/N, which names no path).
  if (stat(name.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
    write_in_place(file, name, produce);
    return Replaced::written;
  }
  std::string target = follow_links(name);
  if (stat(target.c_str(), &old) != 0) {
    if (errno == ELOOP) file_failure(Place::check_output, ELOOP, name, Direction::writing);
    return replace_regular(file, target, nullptr, existing, produce);
  }
  if (S_ISDIR(old.st_mode)) file_failure(Place::create_output, EISDIR, target, Direction::writing);
  if (!S_ISREG(old.st_mode)) {
    write_in_place(file, target, produce);
    return Replaced::written;
  }
  if (existing == Existing::keep) return Replaced::existed;
  check_writable(target, old);
  return replace_regular(file, target, &old, existing, produce);
}

}  // namespace

Replaced replace_file(const std::string& name, const std::function<void(const PutPiece&)>& produce,
                      Existing existing, const Waiting& waiting) {
  NewFile file(waiting);
  Replaced replaced = Replaced::written;
  try {
    replaced = replace_through(file, name, existing, produce);
  } catch (const std::bad_alloc&) {
    fail(file, Place::build_output, ENOMEM, name);
  }
  act_on_signals();
  return replaced;
}
