// The viewer is the twin of the generated unit's `scroll` (the template in unitgen/unitsource.cc):
// the same rows, keys, movement rules and indicator, under the same names (currline,
// lastpageline, writeline, fim, statusbars). A change to one is made to both.
#include "viewer/viewfile.h"

#include <utility>

#include "console/colours.h"
#include "console/keys.h"
#include "platform/files.h"
#include "platform/run.h"
#include "text/loader.h"
#include "text/notes.h"
#include "viewer/bottombar.h"
#include "viewer/indicator.h"
#include "viewer/layout.h"
#include "viewer/loading.h"
#include "viewer/unitdialog.h"

namespace {

enum class Action { lineup, linedown, pageup, pagedown, gohome, goend, quit, none, convert };

void statusbars(Console& console) {
  console.textbackground(lightgray);
  console.textcolor(black);
  console.gotoxy(1, topstatusline);
  console.clreol();
  console.gotoxy(20, topstatusline);
  console.write("View file to be converted to a");
  console.textcolor(red);
  console.write(" unit");
  clear_bottom_bar(console);
  console.gotoxy(2, bottomstatusline);
  console.write("Commands: \x18 \x19 PgUp PgDn Home End Esc");
  console.textcolor(red);
  console.write("         U");
  console.textcolor(black);
  console.write("nit");
  console.gotoxy(79, bottomstatusline);
  console.write("%");
}

void redraw(Console& console, const LineTable& table, int currline) {
  console.textbackground(blue);
  console.textcolor(white);
  int writeline = currline;
  for (int y = firstrow; y <= lastrow; ++y) {
    console.gotoxy(1, y);
    console.clreol();
    if (writeline <= table.lines()) console.write(table.line(writeline++));
  }
  console.textbackground(lightgray);
  console.textcolor(red);
  console.gotoxy(75, bottomstatusline);
  console.writenum(indicator(currline, table.lines()), 3);
}

Action read_action(Console& console) {
  int code = console.readkey();
  if (code == key::esc) return Action::quit;
  if (code == 'U' || code == 'u') return Action::convert;
  if (code != 0) return Action::none;
  switch (console.readkey()) {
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

// Moves currline for action; an action that moves nothing becomes none.
Action move(Action action, int& currline, int lastpageline) {
  int before = currline;
  switch (action) {
    case Action::lineup:
      if (currline > 1) --currline;
      break;
    case Action::linedown:
      if (currline < lastpageline) ++currline;
      break;
    case Action::pageup:
      currline = currline > totrows ? currline - totrows : 1;
      break;
    case Action::pagedown:
      currline = currline + totrows < lastpageline ? currline + totrows : lastpageline;
      break;
    case Action::gohome:
      currline = 1;
      break;
    case Action::goend:
      currline = lastpageline;
      break;
    default:
      return action;
  }
  return currline == before ? Action::none : action;
}

// Queues the notes on how the text was read, what it lost counted first: with --strict before
// the first frame, as a loss refuses the text, else before the unit is written or as the run
// ends.
void report(const ViewSettings& settings, LineTable& table) {
  if (settings.rules.quiet && !settings.rules.strict) return;  // nothing to tell, nothing to count
  table.count_losses();
  report_reading(input_name(settings.filein), table.reading(), settings.rules);
}

}  // namespace

void viewfile(Console& console, const ViewSettings& settings) {
  LineTable table;
  LoadWatch watch(console);
  auto progress = [&watch](uint64_t done, uint64_t size) { return watch.go_on(done, size); };
  switch (load_file(settings.filein, table, settings.rules, progress)) {
    case LoadResult::stopped:  // Esc while it loaded
      return;
    case LoadResult::too_many_lines:
      fail_run(input_name(settings.filein) + " has more than " + std::to_string(max_lines) +
               " lines, the most it can hold; nothing was shown.");
    case LoadResult::loaded:
      break;
  }
  bool reported = false;
  auto report_once = [&] {
    if (!std::exchange(reported, true)) report(settings, table);
  };
  if (settings.rules.strict) report_once();
  int lastpageline = table.lines() > totrows ? table.lines() - totrows + 1 : 1;
  int currline = 1;
  Action action = Action::pagedown;
  console.textbackground(blue);
  console.textcolor(white);
  console.clrscr();
  statusbars(console);
  for (bool fim = false; !fim;) {
    if (action != Action::none) redraw(console, table, currline);
    action = move(read_action(console), currline, lastpageline);
    if (action == Action::convert) writeunit(console, settings, table, report_once);
    fim = action == Action::quit || action == Action::convert;
    if (fim) report_once();
  }
  table.release();
}
