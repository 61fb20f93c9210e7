#pragma once
// The console the program uses: the screen operations and the DOS keyboard, over a Backend.

#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"

class Console {
 public:
  explicit Console(Backend& backend) : backend_(backend) {}

  void textcolor(int colour) { screen_.textcolor(colour); }
  void textbackground(int colour) { screen_.textbackground(colour); }
  void gotoxy(int col, int row) { screen_.gotoxy(col, row); }
  void clreol() { screen_.clreol(); }
  void clrscr() { screen_.clrscr(); }
  void write(std::string_view bytes);
  void lineend();
  void writenum(long number, int width);

  // A character code; for a key without one, 0 and then the scan code on the next call.
  int readkey();
  // True when a key is waiting.
  bool keyready();
  // Ends the run as the break does, if it has come: for work that reads no keys for a while.
  void check_break();
  // A line typed at the cursor, echoed in the current colours, at most 126 characters, as the
  // characters typed in UTF-8 (a code page 437 code as its character); none when Esc gives it
  // up. Each character shows as its glyph, or the stand-in where the code page has none.
  std::optional<std::string> readline();

  void show_cursor(bool visible) { backend_.show_cursor(visible); }
  // Shows the screen on the backend.
  void present() {
    presented_ = true;
    backend_.present(screen_);
  }
  const Screen& screen() const { return screen_; }

 private:
  [[noreturn]] void do_break();
  // The next key from the backend, the break acted on.
  int next_key();

  Backend& backend_;
  Screen screen_;
  int pending_scan_ = -1;
  bool presented_ = false;  // the backend has shown the screen (a terminal has started)
};
