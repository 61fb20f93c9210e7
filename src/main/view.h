#pragma once
// The viewer's run: the text on the terminal until Esc, U or the break.

#include "main/options.h"

// Shows options.filein in the viewer, then ends the run.
[[noreturn]] void view(const Options& options);
