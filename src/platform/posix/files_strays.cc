#include "platform/posix/files_strays.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/randomness.h"

namespace {

constexpr std::string_view prefix = ".qorvamel-";
constexpr size_t suffix_length = 6;
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether name is one temporary_name gives: the prefix, a number, a dash and six letters or
// digits.
bool named_as_temporary(std::string_view name) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  size_t dash = name.find('-');
  if (dash == 0 || dash > 9 || name.size() != dash + 1 + suffix_length) return false;
  for (char c : name.substr(0, dash))
    if (c < '0' || c > '9') return false;
  for (char c : name.substr(dash + 1))
    if (!is_letter_or_digit(c)) return false;
  return true;
}

// Takes a lock of type (F_RDLCK, F_WRLCK) on the whole file at fd, however long it grows,
// without waiting; it belongs to the open file description, so it lasts until the last copy of
// the descriptor is closed, and two runs meet in it whatever their processes are.
bool lock_whole(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes name from dirfd if it is a regular file of this user that no run holds. The lock
// taken here keeps a run that has just made the file from taking it; the name is removed only
// while it still names the file locked.
void remove_if_stray(int dirfd, const char* name) {
  struct stat named {};
  if (fstatat(dirfd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != geteuid())
    return;
  const int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  if (fstat(fd, &opened) == 0 && same_file(opened, named) && lock_whole(fd, F_RDLCK) &&
      fstatat(dirfd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(opened, named))
    unlinkat(dirfd, name, 0);
  ::close(fd);
}

}  // namespace

std::string temporary_name() {
  uint64_t bits = random_bits();
  std::string name = std::string(prefix) + std::to_string(getpid()) + "-";
  for (size_t n = 0; n < suffix_length; ++n, bits /= sizeof letters - 1)
    name += letters[bits % (sizeof letters - 1)];
  return name;
}

void hold_unnamed(int fd) {
  lock_whole(fd, F_WRLCK);
}

bool hold_made(int dirfd, const std::string& name, int fd) {
  if (!lock_whole(fd, F_WRLCK) && (errno == EAGAIN || errno == EACCES)) return false;
  struct stat made {
  }, named{};
  return fstat(fd, &made) == 0 && fstatat(dirfd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(made, named);
}

// Lists the directory through the descriptor itself, with no directory stream and no heap
// buffer; only its offset moves, which nothing else uses.
void remove_strays(int dirfd) {
  alignas(dirent64) char entries[4096];
  for (;;) {
    const ssize_t got = getdents64(dirfd, entries, sizeof entries);
    if (got <= 0) return;  // a directory we may not read keeps what it holds
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (named_as_temporary(entry->d_name)) remove_if_stray(dirfd, entry->d_name);
    }
  }
}
