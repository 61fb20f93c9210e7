#pragma once
// The terminal's terminfo entry, read once as the terminal starts: the capabilities the frame
// writer draws with, and the strings that start and end the viewer's use of the terminal.

#include <optional>
#include <string>

#include "console/framewriter.h"

struct Terminfo {
  TermCaps caps;
  std::string enter_ca, exit_ca, keypad_off, cursor_on, cursor_off, ring;
  bool alternate_screen = false;       // what is shown goes away with the normal screen's return
  int entry_rows = 0, entry_cols = 0;  // the entry's window size, for a terminal that gives none

  // The alternate screen, scrolling over the whole window (rows high), plain colours, the
  // keypad in its normal mode.
  std::string start(int rows) const;
  // After the frame writer's finish (plain colours): the screen cleared, so that a terminal
  // without an alternate screen keeps no frame under the shell's prompt, and one with it brings
  // none back when the window has grown meanwhile (tmux would); the cursor at the top left for
  // the prompt where there is no alternate screen, else on the bottom row. Then the cursor
  // visible, the normal screen, the keypad in its normal mode.
  std::string end(int rows, bool cursor_was_shown) const;
  // What a crash restores before the process dies: plain colours, the cursor, scrolling over
  // the whole window, the normal screen.
  std::string emergency_end(int rows) const;
};

// Reads the entry of TERM for the terminal on fd, leaving the window size to the terminal (not
// LINES and COLUMNS). A type that is unknown, or cannot place the cursor, gives none and why;
// memory that runs out meanwhile ends the run with the run-time error report (008).
std::optional<Terminfo> read_terminfo(int fd, std::string& why);
