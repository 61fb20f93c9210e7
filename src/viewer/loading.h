#pragma once
// The viewer while its text loads (the generated unit holds its text and has no such wait): the
// ending signals and the break act at once; a load that has taken half a second shows on row 25
// how far it has got, and from then on Esc stops it. Nothing touches the terminal before that,
// so a quick load shows nothing of it.

#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"

// Milliseconds on a clock that only goes forward.
using LoadClock = std::function<int64_t()>;

int64_t steady_ms();

// The words on row 25 for a load that has read done bytes of size (0: a stream of unknown size).
std::string loading_words(uint64_t done, uint64_t size);

class LoadWatch {
 public:
  explicit LoadWatch(Console& console, LoadClock clock = steady_ms);
  // Told how far the load has got (see load_file); false once Esc stops it.
  bool go_on(uint64_t done, uint64_t size);

 private:
  void show(uint64_t done, uint64_t size);

  Console& console_;
  LoadClock clock_;
  int64_t started_;
  int64_t shown_at_ = -1;  // when row 25 was last drawn; -1 while nothing is shown
  unsigned blocks_ = 0;
};
