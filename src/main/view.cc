#include "main/view.h"

#include "console/colours.h"
#include "console/console.h"
#include "console/terminal.h"
#include "main/cursor.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "platform/signals.h"
#include "viewer/layout.h"
#include "viewer/viewfile.h"

void view(const Options& options) {
  // A missing file is reported on the normal screen, so the terminal is never touched for it.
  if (!names_stdin(options.filein) && !probe(options.filein)) {
    say_after_run(printable_name(options.filein) + " not found!\n");
    end_run(0);
  }
  // The load would read the keys meant for the viewer as text, Esc and the break among them.
  if (names_stdin(options.filein) && standard_input_is_terminal())
    fail_run(
        "standard input is the terminal, which the viewer takes its keys from: give the text "
        "in a file or through a pipe (--unit reads it from the terminal up to Ctrl-D).");
  Terminal terminal(text_region, options.page);
  std::string why;
  if (!terminal.available(why)) fail_run(why + ".");
  catch_break();  // the rest as the terminal starts (console/posix/terminal.cc)
  Console console(terminal, options.page);
  CursorOff(console);
  viewfile(console, view_settings(options));
  // The twin of the end of the unit's scroll (unitgen/templates/). No terminal shows it: the
  // screen the user had comes back as the terminal is restored (or is cleared, without an
  // alternate screen).
  console.textcolor(lightgray);
  console.textbackground(black);
  console.clrscr();
  CursorOn(console);
  end_run(0);
}
