#include "main/atonce.h"

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "unitgen/unitfile.h"
#include "unitgen/unitname.h"

int writeunit_at_once(const Options& options, const LineTable& table) {
  if (table.lines() == 0) {
    complain_after_run(
        own_line(input_name(options.filein) + " holds no lines, so no unit was written."));
    return 1;
  }
  const UnitSettings settings = unit_settings(options);
  const UnitName name = options.fileout ? parse_unitname(*options.fileout)
                                        : default_unitname(options.filein, settings.kind);
  if (std::string refusal = unitname_refusal(name, settings.kind, table.topics());
      !refusal.empty()) {
    complain_after_run(own_line("no unit written: " + refusal));
    return 1;
  }
  auto exists = [&name] {
    complain_after_run(own_line(name.file + " exists; --force replaces it."));
    return 1;
  };
  if (probe(name.file) && !options.force) return exists();
  const Existing existing = options.force ? Existing::replace : Existing::keep;
  const std::optional<std::string> written = write_unit(name, settings, table, existing);
  if (!written) return exists();
  // The DOS unit is said, as U says it, since its scroll runs on DOS alone.
  if (settings.kind == UnitKind::dos) note_after_run(*written);
  return 0;
}
