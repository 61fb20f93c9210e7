#include "console/keyinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace {

// Bytes that arrive at given times on a clock of the test's own; a read waits on that clock.
class TimedBytes : public ByteSource {
 public:
  struct Arrival {
    int64_t at_ms;
    std::string bytes;  // empty: a signal arrives then
  };
  explicit TimedBytes(std::vector<Arrival> arrivals) : arrivals_(std::move(arrivals)) {}

  Wait read(int timeout_ms, std::string& bytes) override {
    if (next_ == arrivals_.size()) {
      if (timeout_ms < 0) return Wait::interrupted;  // the script is over
      now_ += timeout_ms;
      return Wait::timeout;
    }
    const Arrival& arrival = arrivals_[next_];
    if (timeout_ms >= 0 && arrival.at_ms > now_ + timeout_ms) {
      now_ += timeout_ms;
      return Wait::timeout;
    }
    now_ = std::max(now_, arrival.at_ms);
    ++next_;
    if (arrival.bytes.empty()) return Wait::interrupted;
    bytes += arrival.bytes;
    return Wait::input;
  }
  int64_t now() const { return now_; }
  bool over() const { return next_ == arrivals_.size(); }

 private:
  std::vector<Arrival> arrivals_;
  size_t next_ = 0;
  int64_t now_ = 0;
};

struct Timed {
  int key;
  int64_t at_ms;
  bool operator==(const Timed&) const = default;
};

void PrintTo(const Timed& t, std::ostream* os) {
  *os << "key " << t.key << " at " << t.at_ms << " ms";
}

// Every key the arrivals make, with the time it was given.
std::vector<Timed> keys_of(std::vector<TimedBytes::Arrival> arrivals, int escape_delay_ms) {
  TimedBytes source(std::move(arrivals));
  KeyInput input(
      source, [&source] { return source.now(); }, escape_delay_ms, true);
  std::vector<Timed> keys;
  for (;;) {
    std::optional<int> key = input.next();
    if (key) {
      keys.push_back({*key, source.now()});
    } else if (source.over()) {
      return keys;
    }
  }
}

TEST(KeyInput, TimingOfEscAndSequencesCutShort) {
  constexpr int esc = key::esc;
  struct Case {
    const char* label;
    std::vector<TimedBytes::Arrival> arrivals;
    int escape_delay_ms;
    std::vector<Timed> keys;
  } cases[] = {
      {"Esc alone acts at once", {{100, "\x1b"}}, -1, {{esc, 100}}},
      {"a whole sequence", {{0, "\x1b[B"}}, -1, {{key::down, 0}}},
      {"a sequence cut by the read's end waits 25 ms for its rest",
       {{0, "a\x1b["}, {20, "6~"}},
       -1,
       {{'a', 0}, {key::pgdn, 20}}},
      {"its rest too late: Esc and the bytes as they stand",
       {{0, "a\x1b["}, {40, "6~"}},
       -1,
       {{'a', 0}, {esc, 25}, {'[', 25}, {'6', 40}, {'~', 40}}},
      {"ESC at the end of a longer read waits too",
       {{0, "x\x1b"}, {10, "OA"}},
       -1,
       {{'x', 0}, {key::up, 10}}},
      {"ESC then the rest in a later read: Esc, then the rest",
       {{0, "\x1b"}, {5, "[A"}},
       -1,
       {{esc, 0}, {'[', 5}, {'A', 5}}},
      {"the wait counts from the bytes, not from a signal on the way",
       {{0, "a\x1b["}, {20, ""}, {40, "B"}},
       -1,
       {{'a', 0}, {esc, 25}, {'[', 25}, {'B', 40}}},
      {"a signal within the wait, the rest in time",
       {{0, "a\x1b["}, {10, ""}, {20, "B"}},
       -1,
       {{'a', 0}, {key::down, 20}}},
      {"ESCDELAY: Esc alone waits for it", {{0, "\x1b"}}, 100, {{esc, 100}}},
      {"ESCDELAY: the rest of a slow sequence in time",
       {{0, "\x1b"}, {60, "[B"}},
       100,
       {{key::down, 60}}},
      {"ESCDELAY 0: every sequence must come whole",
       {{0, "\x1b["}, {1, "B"}},
       0,
       {{esc, 0}, {'[', 0}, {'B', 1}}},
      {"a UTF-8 character cut short waits for its rest",
       {{0, "\xc3"}, {10, "\xa9"}},
       -1,
       {{0x82, 10}}},  // é
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(keys_of(c.arrivals, c.escape_delay_ms), c.keys);
  }
}

TEST(KeyInput, WaitingTakesWhatIsThereWithoutWaiting) {
  TimedBytes source({{0, "\x1b["}, {50, "B"}});
  KeyInput input(
      source, [&source] { return source.now(); }, -1, true);
  EXPECT_TRUE(input.waiting()) << "a sequence cut short is at least one key";
  EXPECT_EQ(source.now(), 0);
  input.discard();
  EXPECT_FALSE(input.waiting());
  EXPECT_EQ(input.next(), 'B');
}

TEST(KeyInput, EscapeDelaySetting) {
  struct Case {
    const char* value;
    int ms;
  } cases[] = {
      {nullptr, -1},
      {"", -1},
      {"250", 250},
      {"0", 0},
      {"-5", 0},
      {"abc", -1},
      {"25ms", -1},
      {"1e3", -1},
      {" 40", 40},
      {"40 ", -1},
      {"99999999999999", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(escape_delay_setting(c.value), c.ms);
  }
}

}  // namespace
