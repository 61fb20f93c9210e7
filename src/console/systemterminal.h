#pragma once
// What each system's terminal does for the Terminal (console/terminal.h), which holds what they
// share: the device and its modes, the frame writer on what the device can do, the window, the
// keys. posix/ has /dev/tty over terminfo, windows/ the console.

#include <memory>
#include <optional>
#include <string>

#include "console/framewriter.h"
#include "platform/codepages.h"

class SystemTerminal {
 public:
  virtual ~SystemTerminal() = default;

  // Whether there is a terminal to use; if not, why (see Terminal::available).
  virtual bool available(std::string& why) = 0;
  // Puts the terminal into the viewer's modes, its undo on the exit stack; the writer scrolls the
  // rows of region and draws the glyphs of page. Nothing goes out before the first send.
  virtual void start(ScrollRegion region, CodePage page) = 0;
  // Hands the terminal back as it was; nothing if it has not started. Keys typed and not read
  // are dropped: they are not commands for what runs next.
  virtual void stop() = 0;
  virtual bool started() const = 0;

  // The rest only while started. The writer that draws on the terminal.
  virtual FrameWriter& writer() = 0;
  // The bytes that go out with the next send.
  virtual std::string& queued() = 0;
  // Writes what is queued, in one write where it can.
  virtual void send() = 0;
  virtual WindowSize window() const = 0;
  // The bytes that ring the bell.
  virtual const std::string& bell() const = 0;
  // Queues what shows or hides the cursor, where it is not so already.
  virtual void show_cursor(bool visible) = 0;
  // Acts on what has come meanwhile (a new window size, a stop and its return); true when what
  // the terminal shows must be drawn anew.
  virtual bool take_changes() = 0;
  // The next key, waiting for it; none when a signal or an event cut the wait short.
  virtual std::optional<int> next_key() = 0;
  // Takes what has come without waiting; true when a key, or the start of one, is waiting.
  virtual bool key_waiting() = 0;
  // Drops every key that is waiting.
  virtual void discard_keys() = 0;
};

// The system's own terminal.
std::unique_ptr<SystemTerminal> system_terminal();
