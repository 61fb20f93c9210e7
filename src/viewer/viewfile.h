#pragma once
// The viewer: the tool's main loop over the loaded text.

#include <string>
#include <vector>

#include "console/console.h"

// Loads args[0] and shows it 23 lines at a time until Esc, or until U has run the conversion.
// Returns after the table is released; a text of more lines than the table holds ends the run.
void viewfile(Console& console, const std::vector<std::string>& args);
