#pragma once
// What shows a Screen and supplies keys: the real terminal, or a script in the tests.

#include "console/screen.h"

class Backend {
 public:
  virtual ~Backend() = default;
  // The size the screen is to take: the window's, where that can show it.
  virtual WindowSize window() = 0;
  // Shows the screen as it stands now.
  virtual void present(const Screen& screen) = 0;
  // Waits for the next key (see console/keys.h); key_break for the break, key_resize once
  // window() has changed.
  virtual int wait_key() = 0;
  // True when a key is waiting.
  virtual bool key_waiting() = 0;
  // Drops every key that is waiting.
  virtual void discard_keys() = 0;
  // Shows or hides the cursor.
  virtual void show_cursor(bool visible) = 0;
};
