#include "unitgen/unitfile.h"

#include "platform/run.h"
#include "unitgen/compilelimits.h"

std::optional<std::string> write_unit(const UnitName& name, const UnitSettings& settings,
                                      const LineTable& table, Existing existing,
                                      const Waiting& waiting) {
  // The lines are counted for the compilers' limits as the unit is written, and the note is made
  // before the unit takes its name.
  std::string refusals;
  auto source = [&](const PutPiece& put) {
    LineSizes sizes(table);
    unit_source(name.identifier, table, settings.title, put, settings.kind,
                [&sizes](std::string_view line) { sizes.add(line); });
    refusals = refusal_note(name.file, sizes, settings.kind);
  };
  if (replace_file(name.file, source, existing, waiting) == Replaced::existed) return std::nullopt;
  if (!refusals.empty()) complain_after_run(refusals);
  int lines = table.lines();
  return own_line("wrote " + name.file + " (" + std::to_string(lines) +
                  (lines == 1 ? " line" : " lines") + ", unit " + name.identifier + ")");
}
