#include "unitgen/unitfile.h"

#include "platform/run.h"
#include "unitgen/compilelimits.h"

namespace {

// The DOS unit's scroll writes each line with a line end, so a line of 80 bytes on row 24 scrolls
// its whole screen: the note for count such lines, the first of them line first.
std::string full_lines_note(const std::string& outname, int count, int first) {
  const std::string lines =
      count == 1
          ? "1 line of 80 bytes, line " + std::to_string(first)
          : std::to_string(count) + " lines of 80 bytes, the first line " + std::to_string(first);
  return own_line(outname + ": " + lines + ": on row 24 " +
                  (count == 1 ? "it scrolls" : "each scrolls") +
                  " the DOS unit's screen; --wrap keeps lines under 80, --portable writes a unit "
                  "that shows them as they are.");
}

}  // namespace

std::optional<std::string> write_unit(const UnitName& name, const UnitSettings& settings,
                                      const LineTable& table, Existing existing,
                                      const Waiting& waiting) {
  // The lines are counted for the compilers' limits as the unit is written, and the notes are
  // made before the unit takes its name.
  std::string refusals;
  Loss full;  // the lines of 80 bytes
  auto source = [&](const PutPiece& put) {
    LineSizes sizes(table);
    int number = 0;
    full = {};
    unit_source(name.identifier, table, settings.title, put, settings.kind,
                [&](std::string_view line) {
                  sizes.add(line);
                  full.add(line.size() == line_bytes, ++number);
                });
    refusals = refusal_note(name.file, sizes, settings.kind);
  };
  if (replace_file(name.file, source, existing, waiting) == Replaced::existed) return std::nullopt;
  if (!refusals.empty()) complain_after_run(refusals);
  const bool dos = settings.kind == UnitKind::dos;
  if (dos && full.count > 0)
    note_after_run(full_lines_note(name.file, full.count, full.first_line));
  int lines = table.lines();
  return own_line("wrote " + name.file + " (" + std::to_string(lines) +
                  (lines == 1 ? " line" : " lines") + ", unit " + name.identifier +
                  (dos ? ", DOS code: -p writes the portable unit" : "") + ")");
}
