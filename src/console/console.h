#pragma once
// The console the program uses: the screen operations and the DOS keyboard, over a Backend.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/screen.h"
#include "platform/codepages.h"

class Console {
 public:
  // The screen's bytes are of page, as the backend shows them.
  explicit Console(Backend& backend, CodePage page = CodePage::cp437)
      : backend_(backend), page_(page) {}

  void textcolor(int colour) { screen_.textcolor(colour); }
  void textbackground(int colour) { screen_.textbackground(colour); }
  void gotoxy(int col, int row) { screen_.gotoxy(col, row); }
  void clreol() { screen_.clreol(); }
  void clrscr() { screen_.clrscr(); }
  void write(std::string_view bytes);
  void lineend();
  void writenum(long number, int width);

  // A character code; for a key without one, 0 and then the scan code on the next call. A window
  // that takes another size meanwhile is laid out again (fit_window) as the wait goes on.
  int readkey();
  // True when a key is waiting.
  bool keyready();
  // Ends the run as the break does, if it has come: for work that reads no keys for a while.
  void check_break();
  // A line typed at the cursor, echoed in the current colours, at most limit characters, as the
  // characters typed in UTF-8 (a code page 437 key code as its character); none when Esc gives it
  // up. Each character shows as its glyph in the page, or the stand-in where the page has none;
  // after a new size of the window, once the screen is drawn again, they are echoed again.
  std::optional<std::string> readline(size_t limit = 126);
  CodePage code_page() const { return page_; }

  // Gives the screen the size the backend's window now has, where that differs, blank; the
  // resize hooks then draw it again, first to last. True when the size changed.
  bool fit_window();

  void show_cursor(bool visible) { backend_.show_cursor(visible); }
  // Shows the screen on the backend, laid out again first in a window of a new size.
  void present();
  const Screen& screen() const { return screen_; }

 private:
  friend class ResizeHook;

  [[noreturn]] void do_break();
  // The next key from the backend, the break acted on.
  int next_key();

  Backend& backend_;
  CodePage page_;
  Screen screen_;
  int pending_scan_ = -1;
  bool presented_ = false;  // the backend has shown the screen (a terminal has started)
  std::vector<std::function<void()>> resize_hooks_;
};

// While it lives, a new size of the screen (Console::fit_window) also runs draw, after the hooks
// made before it: the viewer draws its screen, a question on the bottom row itself over it.
class ResizeHook {
 public:
  ResizeHook(Console& console, std::function<void()> draw) : console_(console) {
    console_.resize_hooks_.push_back(std::move(draw));
  }
  ~ResizeHook() { console_.resize_hooks_.pop_back(); }
  ResizeHook(const ResizeHook&) = delete;
  ResizeHook& operator=(const ResizeHook&) = delete;

 private:
  Console& console_;
};
