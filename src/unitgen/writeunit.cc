#include "unitgen/writeunit.h"

#include "console/colours.h"
#include "console/layout.h"
#include "platform/files.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "unitgen/compilelimits.h"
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

std::string title_of(const Options& options) {
  return options.title.value_or(std::string(default_title));
}

}  // namespace

void writeunit(Console& console, const Options& options, const LineTable& table) {
  if (table.lines() == 0) {
    say_after_run("Nothing to convert: " + options.filein +
                  " holds no lines, so no unit was written.\n");
    return;
  }
  std::string unitname =
      options.fileout ? *options.fileout : ask_unitname(console, default_unitname(options.filein));
  std::string outname = unitname + ".pas";
  if (probe(outname) && !overwrite_allowed(console)) return;
  replace_file(outname,
               [&](const PutPiece& put) { unit_source(unitname, table, title_of(options), put); });
  report_refusals(outname, table);
}

int writeunit_at_once(const Options& options, const LineTable& table) {
  if (table.lines() == 0) {
    complain_after_run("qorvamel: " + options.filein +
                       " holds no lines, so no unit was written.\n");
    return 1;
  }
  std::string unitname = options.fileout.value_or(default_unitname(options.filein));
  std::string outname = unitname + ".pas";
  if (probe(outname) && !options.force) {
    complain_after_run("qorvamel: " + outname + " exists; --force replaces it.\n");
    return 1;
  }
  replace_file(outname,
               [&](const PutPiece& put) { unit_source(unitname, table, title_of(options), put); });
  report_refusals(outname, table);
  return 0;
}
