#pragma once
// The U command's questions on the bottom row: the unit name and the overwrite guard; then the
// conversion.

#include "console/console.h"
#include "text/linetable.h"
#include "viewer/viewfile.h"

// Writes the unit of table. Its name is the one settings give when it is taken
// (unitgen/unitname.h); otherwise it is asked for on the bottom row, with the reason if the given
// one was refused, until a name that is taken is typed or Enter takes the default; Esc gives up. An
// existing file is replaced only on a lower-case y. What was written, or that nothing was, is
// said after the run.
void writeunit(Console& console, const ViewSettings& settings, const LineTable& table);
