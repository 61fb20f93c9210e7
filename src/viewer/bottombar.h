#pragma once
// The bottom row (row 25 at 80x25), where the command bar, the loading notice and the questions
// are written.

#include "console/console.h"

// Clears the bottom row in black on light grey and puts the cursor at its column 1.
void clear_bottom_bar(Console& console);
