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
      window_(table, table.topics().list.empty() ? TopicWindow::whole_text : 0),
      relayout_(console, [this] { draw_all(); }) {
  if (!console_.fit_window()) draw_all();  // a screen of a new size is drawn by relayout_
}

int Pager::lastpageline() const {
  return ::lastpageline(window_.lines(), layout(console_).totrows);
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
    if (writeline <= window_.lines()) write_line(writeline++);
  }
}

// A line of the window: its links in yellow, the one selected and the part that was last found
// in black on cyan (the match over a link).
void Pager::write_line(int writeline) {
  const std::string_view line = window_.line(writeline);
  enum Mark : char { text, link, marked };
  std::string marks;
  auto mark = [&](size_t from, size_t size, Mark how) {
    if (marks.empty()) marks.assign(line.size(), text);
    std::fill_n(marks.begin() + static_cast<ptrdiff_t>(std::min(from, line.size())),
                std::min(size, line.size() - std::min(from, line.size())), how);
  };
  const std::vector<WindowLink>& links = window_.links();
  for (size_t at = 0; at < links.size() && links[at].line <= writeline; ++at) {
    if (links[at].line == writeline)
      mark(static_cast<size_t>(links[at].column), static_cast<size_t>(links[at].width),
           static_cast<int>(at) == selected_ ? marked : link);
  }
  if (match_.line != 0 && window_.stored_line(writeline) == match_.line)
    mark(match_.at, match_.size, marked);
  if (marks.empty()) {
    console_.write(line);
    return;
  }
  auto colour = [this](char how) {
    console_.textcolor(how == text ? white : how == link ? yellow : black);
    console_.textbackground(how == marked ? cyan : blue);
  };
  for (size_t at = 0; at < line.size();) {
    size_t end = at;
    while (end < line.size() && marks[end] == marks[at]) ++end;
    colour(marks[at]);
    console_.write(line.substr(at, end - at));
    at = end;
  }
  colour(text);
}

void Pager::draw_indicator() {
  const Layout rows = layout(console_);
  console_.textbackground(lightgray);
  console_.textcolor(red);
  console_.gotoxy(75, rows.bottomstatusline);
  console_.writenum(indicator(currline_, window_.lines(), rows.totrows), 3);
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
    case Action::nextlink:
    case Action::prevlink:
    case Action::follow:
    case Action::back:
    case Action::contents:
    case Action::nexttopic:
    case Action::prevtopic:
      action = navigate(action);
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
      case key::scan_shift_tab:
        return Action::prevlink;
      case key::scan_f1:
        return Action::contents;
      case key::scan_alt_f1:
        return Action::back;
      case key::scan_ctrl_pgdn:
        return Action::nexttopic;
      case key::scan_ctrl_pgup:
        return Action::prevtopic;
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
    case '\t':
      return Action::nextlink;
    case key::enter:
      return Action::follow;
    case key::backspace:
      return Action::back;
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

// The keys of topics, which a text without them ignores but for the two between topics, which
// page there; an action that changes nothing becomes none.
Action Pager::navigate(Action action) {
  const Topics& topics = table_.topics();
  const int shown = window_.topic();
  if (shown == TopicWindow::whole_text) {
    // As the terminal's Ctrl-PgDn and Ctrl-PgUp always did here, and do in the portable scroll.
    if (action == Action::nexttopic) return move(Action::pagedown);
    if (action == Action::prevtopic) return move(Action::pageup);
    return Action::none;
  }
  switch (action) {
    case Action::nextlink:
    case Action::prevlink:
      return select(action == Action::nextlink);
    case Action::follow:
      if (selected_ < 0) return Action::none;
      open(window_.links()[static_cast<size_t>(selected_)].topic);
      return action;
    case Action::back: {
      if (history_.empty()) return Action::none;
      const Place place = history_.back();
      history_.pop_back();
      window_ = TopicWindow(table_, place.topic);
      currline_ = std::min(place.currline, lastpageline());
      selected_ = place.selected;
      return action;
    }
    case Action::contents:
      open(topics.has_contents() ? 0 : TopicWindow::title_list);
      return action;
    case Action::nexttopic:
      // From the list of titles, which stands before them all, the first topic.
      if (shown + 1 >= static_cast<int>(topics.list.size())) return Action::none;
      open(shown + 1);
      return action;
    case Action::prevtopic:
      if (shown <= 0) return Action::none;
      open(shown - 1);
      return action;
    default:
      return Action::none;
  }
}

// Tab and Shift-Tab: the next or the previous link after the one selected, round from the last
// to the first; with none selected, the first on or after the top line (the last on or before
// the last row shown), else the first (the last) of them all.
Action Pager::select(bool forward) {
  const std::vector<WindowLink>& links = window_.links();
  const int count = static_cast<int>(links.size());
  if (count == 0) return Action::none;
  int chosen = forward ? 0 : count - 1;
  if (selected_ >= 0) {
    chosen = (selected_ + (forward ? 1 : count - 1)) % count;
  } else if (forward) {
    const auto on = std::find_if(links.begin(), links.end(),
                                 [this](const WindowLink& l) { return l.line >= currline_; });
    if (on != links.end()) chosen = static_cast<int>(on - links.begin());
  } else {
    const int last_shown = currline_ + layout(console_).totrows - 1;
    const auto on = std::find_if(links.rbegin(), links.rend(),
                                 [&](const WindowLink& l) { return l.line <= last_shown; });
    if (on != links.rend()) chosen = static_cast<int>(links.rend() - on) - 1;
  }
  const int before = currline_;
  show_line(links[static_cast<size_t>(chosen)].line);
  if (chosen == selected_ && currline_ == before) return Action::none;
  selected_ = chosen;
  return forward ? Action::nextlink : Action::prevlink;
}

// Opens topic (an index in the list, or the list of titles) at its first line, no link
// selected; the place left is remembered for Back, the oldest forgotten past history_limit.
void Pager::open(int topic) {
  if (history_.size() == history_limit) history_.erase(history_.begin());
  history_.push_back({window_.topic(), currline_, selected_});
  window_ = TopicWindow(table_, topic);
  currline_ = 1;
  selected_ = -1;
}

// Moves the top line only as far as it takes to show the window's line, within the last page.
void Pager::show_line(int line) {
  const int totrows = layout(console_).totrows;
  if (line < currline_)
    currline_ = line;
  else if (line > currline_ + totrows - 1)
    currline_ = line - totrows + 1;
  currline_ = std::min(currline_, lastpageline());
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

// Looks for the text asked for, in all the stored lines, from the line after the last match, or
// after the top line while there is none (before a topic without lines, after the list of
// titles: from the first); where it is found, that line becomes the top line, within the last
// page, and with topics the topic that holds it is opened first where another is shown.
bool Pager::look() {
  const CodePage stored = table_.reading().page;
  const std::optional<std::string> bytes = in_code_page(sought_, stored);
  const int top =
      window_.lines() == 0 ? window_.stored_line(1) - 1 : window_.stored_line(currline_);
  std::optional<Match> found;
  if (bytes) found = find_text(table_, *bytes, match_.line ? match_.line : top, stored);
  if (!found) return false;
  match_ = *found;
  if (window_.topic() != TopicWindow::whole_text) {
    const int topic = topic_of_line(table_.topics(), match_.line);
    if (topic != window_.topic()) open(topic);
  }
  currline_ = std::min(window_.window_line(match_.line), lastpageline());
  return true;
}
