#include "main/cursor.h"

void CursorOff(Console& console) {
  console.show_cursor(false);
}

void CursorOn(Console& console) {
  console.show_cursor(true);
}
