#include "platform/posix/files_strays.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// The process id in a temporary file's name, or 0 when the name is not one of ours.
pid_t writer_of(std::string_view name) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  size_t dash = name.find('-');
  if (dash == 0 || dash > 9 || name.size() != dash + 1 + suffix_length) return 0;
  pid_t pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : name.substr(dash + 1))
    if (!is_letter_or_digit(c)) return 0;
  return pid;
}

bool gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string temporary_name() {
  uint64_t bits = random_bits();
  std::string name = std::string(prefix) + std::to_string(getpid()) + "-";
  for (size_t n = 0; n < suffix_length; ++n, bits /= sizeof letters - 1)
    name += letters[bits % (sizeof letters - 1)];
  return name;
}

// Lists the directory through the descriptor itself, with no second descriptor, no directory
// stream and no heap buffer; only its offset moves, which nothing else uses.
void remove_strays(int dirfd) {
  alignas(dirent64) char entries[4096];
  for (;;) {
    const ssize_t got = getdents64(dirfd, entries, sizeof entries);
    if (got <= 0) return;  // a directory we may not read keeps what it holds
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const pid_t pid = writer_of(entry->d_name);
      struct stat info {};
      if (pid <= 0 || fstatat(dirfd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && gone(pid))
        unlinkat(dirfd, entry->d_name, 0);
    }
  }
}
