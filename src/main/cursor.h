#pragma once
// The cursor routines: the viewer and its questions run with the cursor hidden.

#include "console/console.h"

void CursorOff(Console& console);  // hides the terminal's cursor
void CursorOn(Console& console);   // shows it again
