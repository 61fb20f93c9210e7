#include "console/posix/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/errors.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {

constexpr const char* tty_path = "/dev/tty";

// A run that has no file descriptor left for the terminal ends with the run-time error report.
void check_descriptors(int err) {
  if (err == EMFILE || err == ENFILE)
    file_failure(Place::open_terminal, err, tty_path, Direction::reading);
}

// The emergency restore lives in static storage: the crash handler may not allocate. armed
// publishes the rest: it is set only after the data is complete and cleared before it changes.
struct EmergencyRestore {
  std::atomic<bool> armed = false;
  int fd = -1;
  termios modes{};
  char bytes[512]{};
  size_t length = 0;
} emergency;
static_assert(std::atomic<bool>::is_always_lock_free, "the crash handler reads it");

void restore_in_crash() {
  if (!emergency.armed.load(std::memory_order_acquire)) return;
  ssize_t ignored = write(emergency.fd, emergency.bytes, emergency.length);
  (void)ignored;
  tcsetattr(emergency.fd, TCSAFLUSH, &emergency.modes);
}

}  // namespace

void set_emergency_restore(int fd, const termios& modes, const std::string& reset) {
  emergency.armed.store(false, std::memory_order_relaxed);
  // The handler runs on this thread: a signal fence keeps the writes below after the clearing.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  emergency.fd = fd;
  emergency.modes = modes;
  emergency.length = std::min(reset.size(), sizeof emergency.bytes);
  std::memcpy(emergency.bytes, reset.data(), emergency.length);
  emergency.armed.store(true, std::memory_order_release);
  set_crash_restore(restore_in_crash);
}

void clear_emergency_restore() {
  emergency.armed.store(false, std::memory_order_release);
}

int open_tty() {
  int fd = open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) check_descriptors(errno);
  return fd;
}

// Room for the terminfo entry read as the terminal starts, and for the files the run opens
// while it holds the terminal (the unit, its directory, a file replaced).
void check_room_beside(int fd) {
  constexpr int needed = 3;
  int copies[needed];
  int made = 0;
  while (made < needed && (copies[made] = fcntl(fd, F_DUPFD_CLOEXEC, 0)) >= 0) ++made;
  int error = errno;
  for (int i = 0; i < made; ++i) close(copies[i]);
  if (made < needed) check_descriptors(error);
}

Tty::Tty(int fd) : fd_(fd), saved_ok_(tcgetattr(fd, &saved_) == 0) {
  pending_.reserve(8 * 1024);  // room for a whole frame
}

Tty::~Tty() {
  close(fd_);
}

void Tty::set_key_modes(bool reread) {
  termios modes = saved_;
  if (reread) tcgetattr(fd_, &modes);
  modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
  modes.c_oflag &= ~OPOST;
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &modes);
}

void Tty::restore_modes(bool drop_typeahead) {
  tcsetattr(fd_, drop_typeahead ? TCSAFLUSH : TCSADRAIN, &saved_);
}

void Tty::discard_input() {
  tcflush(fd_, TCIFLUSH);
}

std::optional<WindowSize> Tty::window() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return WindowSize{size.ws_row, size.ws_col};
}

// Retries short writes; a terminal that has gone is found by the reads.
void Tty::send(std::string_view bytes) {
  pending_ += bytes;
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t wrote = write(fd_, pending_.data() + done, pending_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  pending_.clear();
}

ByteSource::Wait Tty::read(int timeout_ms, std::string& bytes) {
  // A noted signal wakes the wait, and the caller looks at it before it waits again.
  pollfd ready[2] = {{fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  int polled = poll(ready, 2, timeout_ms);
  if (polled == 0) return Wait::timeout;
  if (polled < 0 || (ready[1].revents & POLLIN) != 0) {
    drain_signal_wakes();
    return Wait::interrupted;
  }
  char buffer[256];
  ssize_t got = ::read(fd_, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Wait::interrupted;
  if (got <= 0) end_by_signal(SIGHUP);  // the terminal has gone away
  bytes.append(buffer, static_cast<size_t>(got));
  return Wait::input;
}
