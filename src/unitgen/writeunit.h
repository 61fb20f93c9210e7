#pragma once
// The conversion command: settles the unit name, guards an existing file, writes the unit.

#include <string>
#include <vector>

#include "console/console.h"
#include "text/linetable.h"

// Writes <unitname>.pas for table. The unit name is args[1] when there are exactly two
// arguments; otherwise it is asked for on row 25, with args[0] up to its first "." as default.
void writeunit(Console& console, const std::vector<std::string>& args, const LineTable& table);
