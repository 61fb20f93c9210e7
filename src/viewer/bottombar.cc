#include "viewer/bottombar.h"

#include "console/colours.h"
#include "viewer/layout.h"

void clear_bottom_bar(Console& console) {
  console.textbackground(lightgray);
  console.textcolor(black);
  console.gotoxy(1, layout(console).bottomstatusline);
  console.clreol();
}
