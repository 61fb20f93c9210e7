#pragma once
// Where things stand on the 80x25 screen: the title bar, the text rows and the command bar.

constexpr int topstatusline = 1, bottomstatusline = 25, firstrow = 2, lastrow = 24,
              totrows = lastrow - firstrow + 1;
