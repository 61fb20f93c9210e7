#pragma once
// A console backend for tests: keys come from a script, and the Screen is all there is.

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/keys.h"

class ScriptedBackend : public Backend {
 public:
  ScriptedBackend() = default;
  explicit ScriptedBackend(std::initializer_list<int> keys) : keys_(keys) {}

  // Appends keys (see console/keys.h); type() appends the characters of text; resize() the
  // window taking another size, as a key.
  void press(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }
  void type(const std::string& text);
  void resize(WindowSize size);
  // The window's size from the start.
  void set_window(WindowSize size) { window_ = size; }

  // The window's size: the screen's at first, until a resize comes.
  WindowSize window() override { return window_; }
  void present(const Screen& screen) override { presented_.push_back(screen.generation()); }
  int wait_key() override;
  bool key_waiting() override { return !keys_.empty(); }
  void discard_keys() override { keys_.clear(); }
  void show_cursor(bool visible) override { cursor_changes_.push_back(visible); }

  // The screen's generation at every present: an unchanged one means nothing was drawn.
  const std::vector<uint64_t>& presented() const { return presented_; }
  size_t keys_left() const { return keys_.size(); }
  // Every show (true) and hide (false) of the cursor, in order.
  const std::vector<bool>& cursor_changes() const { return cursor_changes_; }

 private:
  std::deque<int> keys_;
  std::deque<WindowSize> sizes_;  // of the resizes among the keys
  WindowSize window_{Screen::dos_rows, Screen::dos_cols};
  std::vector<uint64_t> presented_;
  std::vector<bool> cursor_changes_;
};

// A window's size as the tools' words spell it, "COLSxROWS"; throws std::invalid_argument for
// any other word.
WindowSize size_named(const std::string& name);
// text filled out with blanks to a whole row of cols.
std::string padded(std::string text, int cols = Screen::dos_cols);
// The text of row (from 1) of screen, as bytes.
std::string row_text(const Screen& screen, int row);
// The colours of row as one letter pair per cell: foreground then background, in hex.
std::string row_colours(const Screen& screen, int row);
