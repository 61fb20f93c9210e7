#pragma once
// The input side of the terminal: bytes as they arrive, how long a sequence cut short waits for
// its rest, and the DOS keys they make (see console/keys.h).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

// Where the bytes come from: the terminal, or a script in the tests.
class ByteSource {
 public:
  enum class Wait { input, timeout, interrupted };
  virtual ~ByteSource() = default;
  // Waits up to timeout_ms (forever if negative) for bytes and appends what came to bytes.
  // interrupted: a signal arrived first.
  virtual Wait read(int timeout_ms, std::string& bytes) = 0;
};

// Milliseconds on a clock that only goes forward.
using Clock = std::function<int64_t()>;

// ESCDELAY as a number of milliseconds (a negative one counts as 0); -1 when it is unset, empty
// or not a number.
int escape_delay_setting(const char* value);

class KeyInput {
 public:
  // escape_delay_ms: how long every sequence cut short waits for its rest; -1 for the default
  // rules (see the .cc). utf8: typed characters come as UTF-8.
  KeyInput(ByteSource& source, Clock clock, int escape_delay_ms, bool utf8);

  // The next key, waiting as long as it takes; none when a signal cut the wait short, so that
  // the caller can act on it and ask again.
  std::optional<int> next();
  // Takes what has arrived without waiting; true when a key, or the start of one, is waiting.
  bool waiting();
  // Drops every key and byte that is waiting.
  void discard();

 private:
  ByteSource::Wait read(int timeout_ms);
  void decode(bool final);
  int wait_for_rest() const;

  ByteSource& source_;
  Clock clock_;
  int escape_delay_ms_;
  bool utf8_;
  std::string bytes_;  // read but not yet decoded: a sequence cut short
  size_t last_read_ = 0;
  int64_t last_arrival_ = 0;
  std::deque<int> keys_;
};
