#include "unitgen/writeunit.h"

#include "console/colours.h"
#include "console/layout.h"
#include "platform/files.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "unitgen/unitsource.h"

namespace {

void clear_question_row(Console& console) {
  console.textbackground(lightgray);
  console.textcolor(black);
  console.gotoxy(1, bottomstatusline);
  console.clreol();
}

std::string ask_unitname(Console& console, const std::string& fallback) {
  clear_question_row(console);
  console.write("Output filename (default: ");
  console.write(fallback);
  console.write(")?");
  std::string answer = console.readline();
  return answer.empty() ? fallback : answer;
}

// Only a lower-case y is a yes.
bool overwrite_allowed(Console& console) {
  clear_question_row(console);
  console.gotoxy(1, bottomstatusline);
  console.write("File already exist! Overwrite (");
  console.textcolor(red);
  console.write("Y");
  console.textcolor(black);
  console.write("/");
  console.textcolor(red);
  console.write("N");
  console.textcolor(black);
  console.write(")?");
  return console.readkey() == 'y';  // readkey itself waits until a key is ready
}

// The default unit name: name up to, not including, its first "."; empty when it has none.
std::string default_unitname(const std::string& name) {
  auto dot = name.find('.');
  return dot == std::string::npos ? "" : name.substr(0, dot);
}

}  // namespace

void writeunit(Console& console, const std::vector<std::string>& args, const LineTable& table) {
  if (table.lines() == 0) {
    say_after_run("Nothing to convert: " + args[0] + " holds no lines, so no unit was written.\n");
    return;
  }
  std::string unitname =
      args.size() == 2 ? args[1] : ask_unitname(console, default_unitname(args[0]));
  std::string outname = unitname + ".pas";
  if (probe(outname) && !overwrite_allowed(console)) return;
  replace_file(outname, unit_source(unitname, table));
}
