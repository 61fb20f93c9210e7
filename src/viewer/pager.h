#pragma once
// The text between the two bars, as the viewer and the portable unit's scroll show it at any size
// of the screen: the top line and how the keys move it, the indicator, finding a text, and what
// the bottom row says meanwhile. The names are the unit's (currline, lastpageline, writeline).

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "text/linetable.h"
#include "viewer/search.h"

// What a key asks for.
enum class Action {
  lineup,
  linedown,
  pageup,
  pagedown,
  gohome,
  goend,
  quit,
  none,
  convert,
  find,      // a text asked for on the bottom row, looked for
  findnext,  // the same text looked for again
};

// What draws the bars: the title bar on row 1, the command bar (but the indicator) on the last.
struct Bars {
  std::function<void(Console&)> top, bottom;
};

// The most characters of a text to find: its question and the note of a miss stay on the row.
constexpr size_t find_limit = 68;

class Pager {
 public:
  // Shows table on the console's screen from its first line, laid out for the window's size, and
  // again for every new size while the pager lives.
  Pager(Console& console, const LineTable& table, Bars bars);

  // Reads a key and does what it asks, drawing what changed; returns what it asked for, none
  // when that changes nothing. Quit and convert are the caller's to act on.
  Action next();

 private:
  Action read_action();
  Action move(Action action);
  Action find();
  Action find_next();
  bool look();
  std::optional<std::string> ask();
  void draw_all();
  void redraw();
  void write_line(int writeline);
  void draw_indicator();
  void command_bar();
  void note();
  int lastpageline() const;

  Console& console_;
  const LineTable& table_;
  Bars bars_;
  int currline_ = 1;
  bool redraw_ = false;      // the text rows and the indicator are to be drawn before the next key
  std::string sought_;       // the text last asked for, as typed (UTF-8)
  Match match_;              // where it was last found
  bool note_shown_ = false;  // the bottom row says that it was found nowhere
  ResizeHook relayout_;
};
