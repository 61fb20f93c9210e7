#include "unitgen/writeunit.h"

#include <optional>

#include "console/colours.h"
#include "console/screen.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "unitgen/compilelimits.h"
#include "unitgen/unitname.h"
#include "unitgen/unitsource.h"

namespace {

constexpr int question_row = Screen::rows;  // the viewer's bottom bar

void clear_question_row(Console& console) {
  console.textbackground(lightgray);
  console.textcolor(black);
  console.gotoxy(1, question_row);
  console.clreol();
}

// The typed bytes (code page 437, as the keyboard gives them) as a UTF-8 file name.
std::string utf8_of_typed(const std::string& typed) {
  std::string out;
  for (unsigned char byte : typed) {
    out += utf8_encode(byte < 0x80 ? byte : cp437_unicode(byte));
  }
  return out;
}

// Why name is refused, as a sentence naming its last component (cut to stay on one row).
std::string refusal(const std::string& name, const std::string& fault) {
  std::string last = unit_identifier(name);
  if (last.size() > 20) last = last.substr(0, 17) + "...";
  return "\"" + last + "\" " + fault + ".";
}

// Asks on row 25 until an acceptable name is typed, or Enter takes the default; a reason for
// the question, when there is one, comes first. None when Esc gives the question up. The cursor
// shows while the name is typed.
std::optional<std::string> ask_unitname(Console& console, const std::string& fallback,
                                        std::string reason, UnitKind kind) {
  for (;;) {
    clear_question_row(console);
    if (!reason.empty()) console.write(reason + " ");
    console.write("Output filename (default: ");
    console.write(fallback);
    console.write(")?");
    console.show_cursor(true);
    std::optional<std::string> answer = console.readline();
    console.show_cursor(false);
    if (!answer) return std::nullopt;
    std::string name = answer->empty() ? fallback : utf8_of_typed(*answer);
    std::string fault = unitname_fault(name, kind);
    if (fault.empty()) return name;
    reason = refusal(name, fault);
  }
}

// Only a lower-case y is a yes.
bool overwrite_allowed(Console& console) {
  clear_question_row(console);
  console.gotoxy(1, question_row);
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

UnitKind kind_of(const Options& options) {
  return options.portable ? UnitKind::portable : UnitKind::dos;
}

std::string title_of(const Options& options) {
  return options.title.value_or(std::string(default_title));
}

// Writes unitname.pas, replacing a file there only as existing allows, and returns what was
// written, for the line after the run; none when the file was there.
std::optional<std::string> write_unit(const std::string& unitname, const Options& options,
                                      const LineTable& table, Existing existing) {
  std::string outname = unitname + ".pas";
  std::string identifier = unit_identifier(unitname);
  const std::string refusals = refusal_note(outname, table);
  auto source = [&](const PutPiece& put) {
    unit_source(identifier, table, title_of(options), put, kind_of(options));
  };
  if (replace_file(outname, source, existing) == Replaced::existed) return std::nullopt;
  if (!refusals.empty()) complain_after_run(refusals);
  int lines = table.lines();
  return own_line("wrote " + outname + " (" + std::to_string(lines) +
                  (lines == 1 ? " line" : " lines") + ", unit " + identifier + ")");
}

}  // namespace

void writeunit(Console& console, const Options& options, const LineTable& table) {
  if (table.lines() == 0) {
    say_after_run(own_line("nothing to convert: " + options.input_name() +
                           " holds no lines, so no unit was written."));
    return;
  }
  std::optional<std::string> unitname = options.fileout;
  const UnitKind kind = kind_of(options);
  std::string fault = unitname ? unitname_fault(*unitname, kind) : "";
  if (!unitname || !fault.empty()) {
    std::string reason = fault.empty() ? "" : refusal(*unitname, fault);
    unitname = ask_unitname(console, default_unitname(options.filein, kind), reason, kind);
  }
  const bool exists = unitname && probe(*unitname + ".pas");
  if (!unitname || (exists && !overwrite_allowed(console))) {
    say_after_run(own_line("nothing written"));
    return;
  }
  // A file that another program makes after the question is kept, as one asked about is kept
  // unless the answer is yes.
  std::optional<std::string> written =
      write_unit(*unitname, options, table, exists ? Existing::replace : Existing::keep);
  if (!written)
    fail_run(*unitname + ".pas exists; another program made it meanwhile, nothing written.");
  say_after_run(*written);
}

int writeunit_at_once(const Options& options, const LineTable& table) {
  if (table.lines() == 0) {
    complain_after_run(own_line(options.input_name() + " holds no lines, so no unit was written."));
    return 1;
  }
  const UnitKind kind = kind_of(options);
  std::string unitname =
      options.fileout ? *options.fileout : default_unitname(options.filein, kind);
  if (std::string fault = unitname_fault(unitname, kind); !fault.empty()) {
    complain_after_run(own_line("no unit written: " + refusal(unitname, fault)));
    return 1;
  }
  std::string outname = unitname + ".pas";
  Existing existing = options.force ? Existing::replace : Existing::keep;
  if ((probe(outname) && !options.force) || !write_unit(unitname, options, table, existing)) {
    complain_after_run(own_line(outname + " exists; --force replaces it."));
    return 1;
  }
  return 0;
}
