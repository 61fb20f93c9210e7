#include "unitgen/unitfile.h"

#include "platform/run.h"
#include "unitgen/compilelimits.h"

std::optional<std::string> write_unit(const UnitName& name, const UnitSettings& settings,
                                      const LineTable& table, Existing existing,
                                      const Waiting& waiting) {
  // The lines are counted for the compilers' limits before the unit is written or as it is,
  // and the note is made before the unit takes its name.
  const bool count_first = counted_before_writing(table);
  std::string refusals = count_first ? refusal_note(name.file, table, settings.kind) : "";
  auto source = [&](const PutPiece& put) {
    if (count_first) return unit_source(name.identifier, table, settings.title, put, settings.kind);
    LineSizes sizes;
    unit_source(name.identifier, table, settings.title, put, settings.kind,
                [&sizes](std::string_view line) { sizes.add(line); });
    refusals = refusal_note(name.file, table, sizes, settings.kind);
  };
  if (replace_file(name.file, source, existing, waiting) == Replaced::existed) return std::nullopt;
  if (!refusals.empty()) complain_after_run(refusals);
  int lines = table.lines();
  return own_line("wrote " + name.file + " (" + std::to_string(lines) +
                  (lines == 1 ? " line" : " lines") + ", unit " + name.identifier + ")");
}
