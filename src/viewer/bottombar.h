#pragma once
// Row 25, where the command bar, the loading notice and the questions are written.

#include "console/console.h"

// Clears row 25 in black on light grey and puts the cursor at its column 1.
void clear_bottom_bar(Console& console);
