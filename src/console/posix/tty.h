#pragma once
// The terminal device: /dev/tty, its modes, its window size, and the bytes to and from it.

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/keyinput.h"
#include "console/systemterminal.h"

// Opens /dev/tty; -1 (errno set) when there is none. A run with no file descriptor left for it
// ends with the run-time error report (004).
int open_tty();
// Whether, besides fd, there are descriptors for what a run opens while it holds the terminal;
// if not, the run ends with the run-time error report.
void check_room_beside(int fd);

// What a crash restores before the process dies: reset written to fd, then modes set on it.
void set_emergency_restore(int fd, const termios& modes, const std::string& reset);
// Forgets the emergency restore once the terminal is back to normal.
void clear_emergency_restore();

class Tty : public ByteSource {
 public:
  // Takes fd, a terminal, and the modes it has now (saved_ok: they could be read).
  explicit Tty(int fd);
  ~Tty() override;
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }
  const termios& saved_modes() const { return saved_; }
  bool saved_ok() const { return saved_ok_; }
  // Exactly the modes the key decoder expects: bytes as typed, no signals from keys; and the
  // frame's bytes sent as they are, not looked at one by one on their way out (its line feeds
  // scroll, its carriage returns go to the first column). Made from the modes saved, or
  // with reread from those the terminal has now (a shell may have changed them while we were
  // stopped).
  void set_key_modes(bool reread);
  // The modes the terminal had, once what was written has gone out; with drop_typeahead, what
  // was typed and not yet read is dropped too, so that it never reaches the shell as a command.
  void restore_modes(bool drop_typeahead);
  // Drops what was typed and not yet read: it must not reach the shell as a command.
  void discard_input();
  // The window's size as the terminal says it; none where it does not.
  std::optional<WindowSize> window() const;

  // Bytes that go out with the next send.
  void queue(std::string_view bytes) { pending_ += bytes; }
  // What goes out with the next send, for a writer that adds to it in place.
  std::string& queued() { return pending_; }
  // Writes what is queued and bytes, in one write where it can.
  void send(std::string_view bytes = {});

  // Waits up to timeout_ms for the bytes typed; a terminal that has gone ends the run (SIGHUP).
  Wait read(int timeout_ms, std::string& bytes) override;

 private:
  int fd_;
  termios saved_{};
  bool saved_ok_;
  std::string pending_;
};
