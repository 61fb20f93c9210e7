#pragma once
// The viewer while its text loads (the generated unit holds its text and has no such wait): the
// ending signals and the break act at once. A load that has taken a tenth of a second brings up
// the blue screen and reads the keys, so Esc stops it and Ctrl-\ is the break from then on; one
// that has taken half a second also shows on the bottom row how far it has got. A quick load
// touches the terminal not at all.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/clock.h"

// Milliseconds on a clock that only goes forward.
using LoadClock = std::function<int64_t()>;

// The words on the bottom row for a load that has read done bytes of size (0: a stream of unknown
// size).
std::string loading_words(uint64_t done, uint64_t size);

// How long a wait for work that takes no keys (a load, a write) goes on before its keys are read,
// so that Esc acts within a tenth of a second: one that ends sooner leaves them to what follows.
constexpr int64_t keys_after_ms = 100;

// Reads the keys that have come while the viewer waits for work that takes no keys: only Esc
// and the break (Ctrl-\, which ends the run) act. True when Esc was among them. Its callers
// look at the break first, for the waits that read no keys.
bool esc_among_waiting_keys(Console& console);

class LoadWatch {
 public:
  explicit LoadWatch(Console& console, LoadClock clock = steady_ms);
  // Told how far the load has got (see load_file); false once Esc stops it.
  bool go_on(uint64_t done, uint64_t size);

 private:
  void draw();
  void draw_words();

  Console& console_;
  LoadClock clock_;
  int64_t started_;
  // While the terminal shows the blue screen (drawn again at a new size) and its keys are read.
  std::optional<ResizeHook> screen_up_;
  std::string words_;      // what the bottom row says of the load, once it says anything
  int64_t shown_at_ = -1;  // when the bottom row was last drawn; -1 while it says nothing
  unsigned blocks_ = 0;
};
