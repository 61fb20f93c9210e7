#pragma once
// The viewer: the tool's main loop over the loaded text.

#include <optional>
#include <string>

#include "console/console.h"
#include "text/linetable.h"
#include "unitgen/unitfile.h"
#include "unitgen/unitname.h"

// What the viewer is told by the command line.
struct ViewSettings {
  std::string filein;                // the input text as typed; "-" is standard input
  TextRules rules;                   // how its bytes become lines
  std::optional<UnitName> unitname;  // the unit name the command line gives, for U
  UnitSettings unit;                 // what U writes into the unit besides the text
  bool replace = false;              // U replaces an existing unit file without asking
};

// Loads settings.filein and shows it a page at a time (viewer/pager.h) until Esc, or until U has
// run the conversion. Returns after the table is released, also when Esc stopped a long load
// (see viewer/loading.h); a text of more lines than the table holds ends the run.
void viewfile(Console& console, const ViewSettings& settings);
