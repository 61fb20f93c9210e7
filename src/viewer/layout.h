#pragma once
// Where things stand on the screen, at any size: the title bar on row 1, the text on rows 2 to the
// last but one, the command bar on the last row; the bars' words stand where they stand at 80
// columns. At 80x25 these are the DOS screen's rows.

#include "console/console.h"
#include "console/framewriter.h"

constexpr int topstatusline = 1, firstrow = 2;
// The rows that scroll together: the text's, the command bar below them.
constexpr ScrollRegion text_region{firstrow, 1};

// The rows of a screen of rows rows, by the names the unit's scroll gives them.
struct Layout {
  explicit constexpr Layout(int rows)
      : bottomstatusline(rows), lastrow(rows - 1), totrows(rows - 2) {}
  int bottomstatusline, lastrow, totrows;
};

// The layout of the console's screen as it stands.
inline Layout layout(const Console& console) {
  return Layout(console.screen().rows());
}

// The top line of the last page of a text of lines lines, totrows to a page.
constexpr int lastpageline(int lines, int totrows) {
  return lines > totrows ? lines - totrows + 1 : 1;
}
