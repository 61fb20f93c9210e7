#pragma once
// The conversion: a text and a settled unit name in, the unit file out.

#include <optional>
#include <string>

#include "platform/files.h"
#include "text/linetable.h"
#include "unitgen/unitname.h"
#include "unitgen/unitsource.h"

// What the unit carries besides the text.
struct UnitSettings {
  std::string title{default_title};  // the program name on its top row, in the text's code page
  UnitKind kind = UnitKind::dos;     // the DOS unit, the portable one, or that with topics
};

// Writes name.file for the lines of table (unitsource.h), replacing a file there only as
// existing allows and only once the new one is complete (platform/files.h); queues on stderr the
// targets whose compilers will refuse it. Returns the line saying what was written, for after
// the run; none when a file was there and kept. Waiting is called while a FIFO or a device
// takes nothing.
std::optional<std::string> write_unit(const UnitName& name, const UnitSettings& settings,
                                      const LineTable& table, Existing existing,
                                      const Waiting& waiting = {});
