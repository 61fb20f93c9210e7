#include "console/keyinput.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace {

// How long a sequence cut short by the end of a read waits for its rest.
constexpr int sequence_delay_ms = 25;

}  // namespace

int escape_delay_setting(const char* value) {
  if (!value || !*value) return -1;
  char* end = nullptr;
  errno = 0;
  long ms = std::strtol(value, &end, 10);
  if (*end != '\0') return -1;
  if (errno == ERANGE) ms = ms < 0 ? 0 : INT_MAX;
  return static_cast<int>(std::clamp<long>(ms, 0, INT_MAX));
}

KeyInput::KeyInput(ByteSource& source, Clock clock, int escape_delay_ms, bool utf8)
    : source_(source), clock_(std::move(clock)), escape_delay_ms_(escape_delay_ms), utf8_(utf8) {}

ByteSource::Wait KeyInput::read(int timeout_ms) {
  const size_t before = bytes_.size();
  ByteSource::Wait waited = source_.read(timeout_ms, bytes_);
  if (waited == ByteSource::Wait::input) {
    last_read_ = bytes_.size() - before;
    last_arrival_ = clock_();
  }
  return waited;
}

void KeyInput::decode(bool final) {
  std::vector<int> keys;
  bytes_.erase(0, decode_keys(bytes_, final, utf8_, keys));
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

// A terminal writes each key's whole sequence at once, so an ESC that came in a read of its own
// is the Esc key and acts at once. Only a sequence cut short by the end of a longer read (or
// every one, when the user set ESCDELAY for a slow line) waits a moment for its rest, counted
// from when its last bytes came, so that a signal on the way does not lengthen the wait.
int KeyInput::wait_for_rest() const {
  int delay = escape_delay_ms_ >= 0                 ? escape_delay_ms_
              : bytes_ == "\x1b" && last_read_ == 1 ? 0
                                                    : sequence_delay_ms;
  int64_t left = last_arrival_ + delay - clock_();
  return static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX));
}

std::optional<int> KeyInput::next() {
  while (keys_.empty()) {
    ByteSource::Wait waited = read(bytes_.empty() ? -1 : wait_for_rest());
    if (waited == ByteSource::Wait::interrupted) return std::nullopt;
    decode(waited == ByteSource::Wait::timeout);
  }
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyInput::waiting() {
  while (keys_.empty() && read(0) == ByteSource::Wait::input) decode(false);
  return !keys_.empty() || !bytes_.empty();  // a sequence cut short is at least one key
}

void KeyInput::discard() {
  keys_.clear();
  bytes_.clear();
}
