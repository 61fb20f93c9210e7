#pragma once
// The real terminal: shows a Screen on /dev/tty through the frame writer, on whatever terminfo
// says the terminal can do, and reads its keys as DOS codes. Nothing on the terminal
// changes until the first present, wait_key or key_waiting, which start it; every change is undone
// at the end of the run, or when the Terminal goes away. The signals the run acts on are held
// back from just before the start until the first frame is out, when their handlers come (see
// platform/signals.h): the frame does not wait for them, and no signal finds the terminal
// changed without them.

#include <cstdint>
#include <memory>
#include <string>

#include "console/backend.h"
#include "console/framewriter.h"
#include "platform/run.h"

class Terminal : public Backend {
 public:
  // The frame writer scrolls the rows of region.
  explicit Terminal(ScrollRegion region);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether there is a controlling terminal to use; if not, why. With no file descriptor left
  // for it, the run ends with the run-time error report (004). The device stays open for the
  // start. Its type is checked as it starts (terminfo is read then): one that is unknown, or
  // cannot place the cursor, ends the run with status 1 and a message, nothing written to it.
  bool available(std::string& why);

  void present(const Screen& screen) override;
  int wait_key() override;
  bool key_waiting() override;
  void discard_keys() override;
  void show_cursor(bool visible) override;

  // The terminal while it is started: the device, its entry, the writer, glyphs, input.
  struct State;

 private:
  void start();
  void stop();
  void write_frame(const Screen& screen);
  bool notice_shown() const;
  void present_again();
  void follow_resize();
  void suspend();
  void act_on_signals();
  void release_held_signals();

  // What the terminal shows, so that a present sends only what changed.
  struct Shown {
    const Screen* screen = nullptr;  // the Screen last presented; null: none, or present anew
    uint64_t generation = 0;         // its generation when presented
    int bells = 0;                   // its bells rung so far
  };

  ScrollRegion region_;
  int device_ = -1;               // the terminal available() opened, for the start (POSIX)
  std::unique_ptr<State> state_;  // while the terminal is in the viewer's modes
  UndoHandle undo_ = 0;           // the stop registered while started
  bool signals_held_ = false;     // since the start, until something has been sent
  Shown shown_;
  bool cursor_visible_ = true;
};
