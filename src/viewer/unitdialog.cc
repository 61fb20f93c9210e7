#include "viewer/unitdialog.h"

#include <algorithm>
#include <optional>

#include "console/colours.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "unitgen/unitfile.h"
#include "unitgen/unitname.h"
#include "viewer/bottombar.h"
#include "viewer/loading.h"

namespace {

// The most columns the name question takes, so that the cursor, where the answer is typed, stays
// on the bottom row after it.
constexpr size_t question_columns = 79;
// The fewest columns a long default keeps when a reason stands beside it: the end of its name.
constexpr size_t default_columns = 12;

// text, or when it is longer than width its last columns behind "...", width in all.
std::string cut_front(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

// The name question as the bottom row shows it, cut to its columns: the default gives up its front
// first, down to its last default_columns, then the reason its front. Names are UTF-8; the row
// shows each character as its glyph, or the stand-in, a column each.
std::string name_question(const std::string& reason, const UnitName& fallback, CodePage page) {
  const std::string ask = "Output filename (default: ", end = ")?";
  const size_t room = question_columns - ask.size() - end.size();
  std::string shown_reason = code_page_shown_text(page, reason),
              shown_default = code_page_shown_text(page, fallback.path());
  if (reason.empty()) return ask + cut_front(shown_default, room) + end;
  const size_t beside = room - std::min(room, shown_reason.size() + 1);
  shown_default = cut_front(shown_default, std::max(beside, default_columns));
  shown_reason = cut_front(shown_reason, room - shown_default.size() - 1);
  return shown_reason + " " + ask + shown_default + end;
}

// Asks on the bottom row until an acceptable name is typed, or Enter takes the default; a reason
// for the question, when there is one, comes first. None when Esc gives the question up. The cursor
// shows while the name is typed.
std::optional<UnitName> ask_unitname(Console& console, const UnitName& fallback, std::string reason,
                                     UnitKind kind, const Topics& topics) {
  for (;;) {
    auto question = [&] {
      clear_bottom_bar(console);
      console.write(name_question(reason, fallback, console.code_page()));
    };
    const ResizeHook again(console, question);  // what is typed comes after it
    question();
    console.show_cursor(true);
    std::optional<std::string> answer = console.readline();
    console.show_cursor(false);
    if (!answer) return std::nullopt;
    UnitName name = answer->empty() ? fallback : parse_unitname(*answer);
    reason = unitname_refusal(name, kind, topics);
    if (reason.empty()) return name;
  }
}

void overwrite_question(Console& console) {
  clear_bottom_bar(console);
  console.write("File already exist! Overwrite (");
  console.textcolor(red);
  console.write("Y");
  console.textcolor(black);
  console.write("/");
  console.textcolor(red);
  console.write("N");
  console.textcolor(black);
  console.write(")?");
}

// Only a lower-case y is a yes.
bool overwrite_allowed(Console& console) {
  const ResizeHook again(console, [&console] { overwrite_question(console); });
  overwrite_question(console);
  return console.readkey() == 'y';  // readkey itself waits until a key is ready
}

}  // namespace

void writeunit(Console& console, const ViewSettings& settings, const LineTable& table) {
  if (table.lines() == 0) {
    say_after_run(own_line("nothing to convert: " + input_name(settings.filein) +
                           " holds no lines, so no unit was written."));
    return;
  }
  std::optional<UnitName> unitname = settings.unitname;
  const UnitKind kind = settings.unit.kind;
  std::string reason = unitname ? unitname_refusal(*unitname, kind, table.topics()) : "";
  if (!unitname || !reason.empty())
    unitname = ask_unitname(console, default_unitname(settings.filein, kind), reason, kind,
                            table.topics());
  const bool exists = unitname && probe(unitname->file);
  if (!unitname || (exists && !settings.replace && !overwrite_allowed(console))) {
    say_after_run(own_line("nothing written"));
    return;
  }
  // While a FIFO or a device takes nothing of the unit, the break acts, and once that has lasted
  // a tenth of a second Esc too, as in a load; what it took stays taken.
  auto keys_while_stalled = [&console, &unitname](int64_t waited_ms) {
    console.check_break();
    if (waited_ms >= keys_after_ms && esc_among_waiting_keys(console))
      fail_run(unitname->file + " took only part of the unit: Esc stopped the write.");
  };
  // A file that another program makes after the question is kept, as one asked about is kept
  // unless the answer is yes; --force replaces whatever is there, as it does without the viewer.
  const Existing existing = exists || settings.replace ? Existing::replace : Existing::keep;
  std::optional<std::string> written =
      write_unit(*unitname, settings.unit, table, existing, keys_while_stalled);
  if (!written)
    fail_run(unitname->file + " exists; another program made it meanwhile, nothing written.");
  say_after_run(*written);
}
