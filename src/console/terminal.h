#pragma once
// The real terminal: shows a Screen through the frame writer and reads its keys as DOS codes,
// each system its own way (console/systemterminal.h). Nothing on the terminal changes until the
// first present, wait_key or key_waiting, which start it; every change is undone at the end of
// the run, or when the Terminal goes away. A present sends only what changed since the last,
// with the bells rung meanwhile; while the window is smaller than the screen it shows the size
// notice instead, and only Esc and the break act: nothing else would be seen.

#include <cstdint>
#include <memory>
#include <string>

#include "console/backend.h"
#include "console/framewriter.h"
#include "platform/codepages.h"

class SystemTerminal;

class Terminal : public Backend {
 public:
  // On the system's own terminal; the frame writer scrolls the rows of region and draws each
  // byte as its glyph in page.
  explicit Terminal(ScrollRegion region, CodePage page = CodePage::cp437);
  Terminal(ScrollRegion region, std::unique_ptr<SystemTerminal> system,
           CodePage page = CodePage::cp437);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Whether there is a terminal to show the screen on; if not, why. Where there is no descriptor
  // left for it, the run ends with the run-time error report (004). A terminal that cannot show
  // the screen (an unknown type, one that cannot place the cursor) ends the run with status 1
  // and a message as it starts, nothing written to it.
  bool available(std::string& why);

  // The window's size, within the sizes a screen takes; while the window is too small for any,
  // the size it had last.
  WindowSize window() override;
  void present(const Screen& screen) override;
  int wait_key() override;
  bool key_waiting() override;
  void discard_keys() override;
  void show_cursor(bool visible) override;

 private:
  void start();
  bool notice_shown() const;
  bool resized() const;
  void write_frame(const Screen& screen);
  void act_on_signals();

  // What the terminal shows, so that a present sends only what changed.
  struct Shown {
    const Screen* screen = nullptr;  // the Screen last presented; null: none, or present anew
    uint64_t generation = 0;         // its generation when presented
    int bells = 0;                   // its bells rung so far
  };

  ScrollRegion region_;
  CodePage page_;
  std::unique_ptr<SystemTerminal> system_;
  Shown shown_;
  WindowSize given_{Screen::dos_rows, Screen::dos_cols};  // the size window() gave last
  bool notice_drawn_ = false;  // the size notice is what the terminal shows
  bool cursor_visible_ = true;
};

// Whether standard input is the terminal, which the viewer takes its keys from.
bool standard_input_is_terminal();
