// The viewer is the twin of the generated unit's `scroll` (the templates in unitgen/templates/):
// the same rows, keys, movement rules and indicator, under the same names (currline,
// lastpageline, writeline, fim, statusbars), the pager (viewer/pager.h) sharing them with the
// portable unit's. A change to one is made to both.
#include "viewer/viewfile.h"

#include "console/colours.h"
#include "platform/files.h"
#include "platform/run.h"
#include "text/loader.h"
#include "viewer/bottombar.h"
#include "viewer/layout.h"
#include "viewer/loading.h"
#include "viewer/pager.h"
#include "viewer/unitdialog.h"

namespace {

// The bars of statusbars: the title bar, and the command bar but its indicator.
void top_bar(Console& console) {
  console.textbackground(lightgray);
  console.textcolor(black);
  console.gotoxy(1, topstatusline);
  console.clreol();
  console.gotoxy(20, topstatusline);
  console.write("View file to be converted to a");
  console.textcolor(red);
  console.write(" unit");
}

// The keys, and U for the unit (with topics, their keys too, and U at column 60).
void command_bar(Console& console, bool topics) {
  const int row = layout(console).bottomstatusline;
  clear_bottom_bar(console);
  console.gotoxy(2, row);
  console.write("Commands: \x18 \x19 PgUp PgDn Home End Esc");
  if (topics) console.write(" Tab Enter Bksp F1");
  console.textcolor(red);
  console.write(topics ? "    U" : "         U");
  console.textcolor(black);
  console.write("nit");
  console.gotoxy(79, row);
  console.write("%");
}

// Loads the text, the screen up while that takes long (viewer/loading.h), and tells how it was
// read; false when Esc stopped it.
bool load(Console& console, const ViewSettings& settings, LineTable& table) {
  LoadWatch watch(console);
  auto progress = [&watch](uint64_t done, uint64_t size) { return watch.go_on(done, size); };
  switch (load_and_report(settings.filein, table, settings.rules, progress)) {
    case LoadResult::stopped:  // Esc while it loaded
      return false;
    case LoadResult::too_many_lines:
      fail_run(input_name(settings.filein) + " has more than " + std::to_string(max_lines) +
               " lines, the most it can hold; nothing was shown.");
    case LoadResult::loaded:
    case LoadResult::bad_markup:  // load_and_report ended the run
      break;
  }
  return true;
}

}  // namespace

void viewfile(Console& console, const ViewSettings& settings) {
  LineTable table;
  if (!load(console, settings, table)) return;
  {
    const bool topics = !table.topics().list.empty();
    Pager pager(console, table, {top_bar, [topics](Console& c) { command_bar(c, topics); }});
    for (bool fim = false; !fim;) {
      const Action action = pager.next();
      if (action == Action::convert) writeunit(console, settings, table);
      fim = action == Action::quit || action == Action::convert;
    }
  }
  table.release();
}
