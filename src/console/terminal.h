#pragma once
// The real terminal: shows a Screen through curses on /dev/tty and reads its keys as DOS codes.
// Nothing on the terminal changes until the first present; every change is undone at the end.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/backend.h"

class Terminal : public Backend {
 public:
  // Whether a terminal can be used (a controlling terminal of a known type); if not, why.
  static bool available(std::string& why);

  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void present(const Screen& screen) override;
  int wait_key() override;
  bool key_waiting() override;
  void discard_keys() override;
  void show_cursor(bool visible) override;

 private:
  void start();
  void stop();
  void paint(const Screen& screen);
  void paint_too_small_notice();
  void follow_resize();
  void act_on_signals();
  enum class Wait { input, timeout, interrupted };
  Wait read_input(int timeout_ms);
  void decode(bool final);
  int escape_wait() const;

  struct State;
  std::unique_ptr<State> state_;  // while the terminal is in the viewer's modes
  const Screen* shown_ = nullptr;
  uint64_t painted_generation_ = 0;
  bool cursor_visible_ = true;
  int bells_rung_ = 0;
  std::string input_;
  size_t last_read_ = 0;  // the size of the latest read
  std::deque<int> keys_;
};
