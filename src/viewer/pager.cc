// The twin of the portable unit's scroll (unitgen/templates/portable.pas), whose keys, screens and
// search it shares; a change to one is made to both.
#include "viewer/pager.h"

#include <algorithm>
#include <utility>

#include "console/colours.h"
#include "console/keys.h"
#include "platform/codepages.h"
#include "viewer/bottombar.h"
#include "viewer/indicator.h"
#include "viewer/layout.h"

Pager::Pager(Console& console, const LineTable& table, Bars bars)
    : console_(console),
      table_(table),
      bars_(std::move(bars)),
      relayout_(console, [this] { draw_all(); }) {
  if (!console_.fit_window()) draw_all();  // a screen of a new size is drawn by relayout_
}

int Pager::lastpageline() const {
  return ::lastpageline(table_.lines(), layout(console_).totrows);
}

// The whole screen, as at the start and in a window of a new size: the same top line, kept within
// the last page.
void Pager::draw_all() {
  currline_ = std::min(currline_, lastpageline());
  console_.textbackground(blue);
  console_.textcolor(white);
  console_.clrscr();
  bars_.top(console_);
  if (note_shown_) {
    note();
  } else {
    bars_.bottom(console_);
  }
  redraw();
  if (!note_shown_) draw_indicator();
}

// The text rows, from the top line on.
void Pager::redraw() {
  const Layout rows = layout(console_);
  console_.textbackground(blue);
  console_.textcolor(white);
  int writeline = currline_;
  for (int y = firstrow; y <= rows.lastrow; ++y) {
    console_.gotoxy(1, y);
    console_.clreol();
    if (writeline <= table_.lines()) write_line(writeline++);
  }
}

// A stored line, its part that was last found in black on cyan.
void Pager::write_line(int writeline) {
  const std::string_view line = table_.line(writeline);
  if (writeline != match_.line) {
    console_.write(line);
    return;
  }
  console_.write(line.substr(0, match_.at));
  console_.textcolor(black);
  console_.textbackground(cyan);
  console_.write(line.substr(match_.at, match_.size));
  console_.textcolor(white);
  console_.textbackground(blue);
  console_.write(line.substr(match_.at + match_.size));
}

void Pager::draw_indicator() {
  const Layout rows = layout(console_);
  console_.textbackground(lightgray);
  console_.textcolor(red);
  console_.gotoxy(75, rows.bottomstatusline);
  console_.writenum(indicator(currline_, table_.lines(), rows.totrows), 3);
}

void Pager::command_bar() {
  bars_.bottom(console_);
  draw_indicator();
}

void Pager::note() {
  clear_bottom_bar(console_);
  console_.write("Not found: " + code_page_shown_text(table_.reading().page, sought_));
}

Action Pager::next() {
  if (std::exchange(redraw_, false)) {
    redraw();
    draw_indicator();
  }
  Action action = read_action();
  if (std::exchange(note_shown_, false)) command_bar();
  switch (action) {
    case Action::quit:
    case Action::convert:
      return action;
    case Action::find:
      return find();
    case Action::findnext:
      action = find_next();
      break;
    default:
      action = move(action);
  }
  redraw_ = action != Action::none;
  return action;
}

Action Pager::read_action() {
  const int code = console_.readkey();
  if (code == 0) {
    switch (console_.readkey()) {
      case key::scan_up:
        return Action::lineup;
      case key::scan_down:
        return Action::linedown;
      case key::scan_pgup:
        return Action::pageup;
      case key::scan_pgdn:
        return Action::pagedown;
      case key::scan_home:
        return Action::gohome;
      case key::scan_end:
        return Action::goend;
      default:
        return Action::none;
    }
  }
  switch (code) {
    case key::esc:
    case 'q':
    case 'Q':
      return Action::quit;
    case 'U':
    case 'u':
      return Action::convert;
    case 'k':
      return Action::lineup;
    case 'j':
      return Action::linedown;
    case 'b':
      return Action::pageup;
    case ' ':
    case 'f':
      return Action::pagedown;
    case 'g':
    case '<':
      return Action::gohome;
    case 'G':
    case '>':
      return Action::goend;
    case '/':
      return Action::find;
    case 'n':
      return Action::findnext;
    default:
      return Action::none;
  }
}

// Moves currline for action; an action that moves nothing becomes none.
Action Pager::move(Action action) {
  const int totrows = layout(console_).totrows, last = lastpageline();
  const int before = currline_;
  int& currline = currline_;
  switch (action) {
    case Action::lineup:
      if (currline > 1) --currline;
      break;
    case Action::linedown:
      if (currline < last) ++currline;
      break;
    case Action::pageup:
      currline = currline > totrows ? currline - totrows : 1;
      break;
    case Action::pagedown:
      currline = currline + totrows < last ? currline + totrows : last;
      break;
    case Action::gohome:
      currline = 1;
      break;
    case Action::goend:
      currline = last;
      break;
    default:
      return Action::none;
  }
  return currline == before ? Action::none : action;
}

// The question on the bottom row; the answer as typed, none when Esc gave it up.
std::optional<std::string> Pager::ask() {
  auto question = [this] {
    clear_bottom_bar(console_);
    console_.write("Find: ");
  };
  const ResizeHook again(console_, question);
  question();
  console_.show_cursor(true);
  std::optional<std::string> typed = console_.readline(find_limit);
  console_.show_cursor(false);
  return typed;
}

// The line end after the answer may have scrolled the screen: it is all drawn again, whatever the
// answer, with the bottom row as the search left it.
Action Pager::find() {
  const std::optional<std::string> typed = ask();
  if (typed && !typed->empty()) {
    sought_ = *typed;
    note_shown_ = !look();
  }
  draw_all();
  return Action::none;
}

Action Pager::find_next() {
  if (sought_.empty()) return Action::none;
  if (look()) return Action::findnext;
  note_shown_ = true;
  note();
  return Action::none;
}

// Looks for the text asked for from the line after the last match, or after the top line while
// there is none; where it is found, that line becomes the top line, within the last page.
bool Pager::look() {
  const CodePage stored = table_.reading().page;
  const std::optional<std::string> bytes = in_code_page(sought_, stored);
  std::optional<Match> found;
  if (bytes) found = find_text(table_, *bytes, match_.line ? match_.line : currline_, stored);
  if (!found) return false;
  match_ = *found;
  currline_ = std::min(match_.line, lastpageline());
  return true;
}
