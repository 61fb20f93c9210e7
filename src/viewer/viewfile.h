#pragma once
// The viewer: the tool's main loop over the loaded text.

#include "console/console.h"
#include "platform/options.h"

// Loads options.filein and shows it 23 lines at a time until Esc, or until U has run the
// conversion. Returns after the table is released, also when Esc stopped a long load (see
// viewer/loading.h); a text of more lines than the table holds ends the run.
void viewfile(Console& console, const Options& options);
