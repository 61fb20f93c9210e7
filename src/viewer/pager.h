#pragma once
// The text between the two bars, as the viewer and the portable unit's scroll show it at any size
// of the screen: the top line and how the keys move it, the indicator, finding a text, and what
// the bottom row says meanwhile. The names are the unit's (currline, lastpageline, writeline).
// A text with topics is shown a topic at a time, through its links and the keys between topics.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "text/linetable.h"
#include "viewer/search.h"
#include "viewer/topicwindow.h"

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
  // With topics:
  nextlink,   // Tab: the next link selected
  prevlink,   // Shift-Tab: the previous one
  follow,     // Enter: the selected link's topic opened
  back,       // Backspace, Alt-F1: back to the place left by the last move to another topic
  contents,   // F1: the contents, or the list of titles
  nexttopic,  // Ctrl-PgDn: the next topic in the order of the text
  prevtopic,  // Ctrl-PgUp: the previous one
};

// What draws the bars: the title bar on row 1, the command bar (but the indicator) on the last.
struct Bars {
  std::function<void(Console&)> top, bottom;
};

// The most characters of a text to find: its question and the note of a miss stay on the row.
constexpr size_t find_limit = 68;

// The most places Back can return to; a move past them forgets the oldest.
constexpr size_t history_limit = 16;

class Pager {
 public:
  // Shows table on the console's screen from its first line (with topics, its first topic's),
  // laid out for the window's size, and again for every new size while the pager lives.
  Pager(Console& console, const LineTable& table, Bars bars);

  // Reads a key and does what it asks, drawing what changed; returns what it asked for, none
  // when that changes nothing. Quit and convert are the caller's to act on.
  Action next();

 private:
  Action read_action();
  Action move(Action action);
  Action navigate(Action action);
  Action select(bool forward);
  void open(int topic);
  void show_line(int line);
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

  // Where the reader was: the topic shown, its top line and the link selected.
  struct Place {
    int topic, currline, selected;
  };

  Console& console_;
  const LineTable& table_;
  Bars bars_;
  TopicWindow window_;
  int currline_ = 1;   // the window's line on the first text row
  int selected_ = -1;  // the index of the link selected among the window's, -1 none
  std::vector<Place> history_;
  bool redraw_ = false;      // the text rows and the indicator are to be drawn before the next key
  std::string sought_;       // the text last asked for, as typed (UTF-8)
  Match match_;              // where it was last found
  bool note_shown_ = false;  // the bottom row says that it was found nowhere
  ResizeHook relayout_;
};
