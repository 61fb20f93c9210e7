#include "main/driver.h"

#include "console/colours.h"
#include "console/console.h"
#include "console/terminal.h"
#include "main/cursor.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "platform/signals.h"
#include "viewer/viewfile.h"

void run(const std::vector<std::string>& args) {
  if (args.empty()) {
    say_after_run("\nUSAGE: qorvamel <filein> [fileout]\n");
    end_run(0);
  }
  // A missing file is reported on the normal screen, so the terminal is never touched for it.
  if (!probe(args[0])) {
    say_after_run(args[0] + " not found!\n");
    end_run(0);
  }
  std::string why;
  if (!Terminal::available(why)) {
    complain_after_run("qorvamel: " + why + ".\n");
    end_run(1);
  }
  install_signal_handlers();
  Terminal terminal;
  Console console(terminal);
  CursorOff(console);
  viewfile(console, args);
  // The screen the user had before the run comes back as the terminal is restored.
  console.textcolor(lightgray);
  console.textbackground(black);
  console.clrscr();
  CursorOn(console);
  end_run(0);
}
