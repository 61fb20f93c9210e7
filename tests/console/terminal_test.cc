#include "console/terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/systemterminal.h"
#include "console/vtcaps.h"

namespace {

// What the test sets and sees of a system terminal in memory, kept when the Terminal is gone.
struct Device {
  WindowSize window{Screen::dos_rows, Screen::dos_cols};
  std::deque<int> keys;
  bool resized = false;  // a change the Terminal has not taken yet
  std::string sent;
};

class FakeSystem : public SystemTerminal {
 public:
  explicit FakeSystem(Device& device) : device_(device) {}

  bool available(std::string&) override { return true; }
  void start(ScrollRegion region, CodePage page) override {
    writer_.emplace(vt_console_caps(), region);
    writer_->set_glyphs(vt_console_glyphs(page));
  }
  void stop() override { writer_.reset(); }
  bool started() const override { return writer_.has_value(); }
  FrameWriter& writer() override { return *writer_; }
  std::string& queued() override { return queued_; }
  void send() override { device_.sent += std::exchange(queued_, ""); }
  WindowSize window() const override { return device_.window; }
  const std::string& bell() const override { return bell_; }
  void show_cursor(bool) override {}
  bool take_changes() override { return std::exchange(device_.resized, false); }
  std::optional<int> next_key() override {
    if (device_.keys.empty())
      throw std::logic_error("the Terminal waits for a key past the script");
    const int key = device_.keys.front();
    device_.keys.pop_front();
    return key;
  }
  bool key_waiting() override { return !device_.keys.empty(); }
  void discard_keys() override { device_.keys.clear(); }

 private:
  Device& device_;
  std::optional<FrameWriter> writer_;
  std::string queued_;
  const std::string bell_ = "<bell>";
};

Terminal terminal_on(Device& device) {
  return Terminal({2, 24}, std::make_unique<FakeSystem>(device));
}

TEST(Terminal, OnlyEscAndTheBreakActWhileTheSizeNoticeShows) {
  struct Case {
    const char* label;
    WindowSize window;
    std::vector<int> keys;
    int got;
  } cases[] = {
      {"80x25: every key", {25, 80}, {key::down, key::esc}, key::down},
      {"larger: every key", {50, 132}, {'U', key::esc}, 'U'},
      {"80x5: every key", {5, 80}, {key::pgdn, key::esc}, key::pgdn},
      {"60x20: Esc", {20, 60}, {key::down, 'U', key::enter, key::esc}, key::esc},
      {"80x4: Esc", {4, 80}, {key::pgdn, key::esc}, key::esc},
      {"79x25: the break", {25, 79}, {key::end, key_break}, key_break},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Device device;
    device.window = c.window;
    device.keys.assign(c.keys.begin(), c.keys.end());
    Terminal terminal = terminal_on(device);
    terminal.window();  // as the console asks it before it draws
    EXPECT_EQ(terminal.wait_key(), c.got);
  }
}

// The screen takes the window's size, within the sizes a screen takes; a window of a new size that
// can show one wakes the key wait once, and nothing of the old screen is drawn in it.
TEST(Terminal, TheWindowsSizeIsTheScreensAndANewOneWakesTheKeyWait) {
  Device device;
  device.window = {40, 100};
  device.keys = {key::down, key::up, key::esc};
  Terminal terminal = terminal_on(device);
  EXPECT_EQ(terminal.window(), (WindowSize{40, 100}));
  Screen screen(terminal.window());
  terminal.present(screen);
  EXPECT_EQ(terminal.wait_key(), key::down);

  device.sent.clear();
  device.window = {50, 132};
  device.resized = true;
  EXPECT_EQ(terminal.wait_key(), key_resize);
  EXPECT_EQ(device.sent, "") << "the old screen is not drawn in the new window";
  EXPECT_EQ(terminal.window(), (WindowSize{50, 132}));
  EXPECT_EQ(terminal.wait_key(), key::up) << "once";

  device.window = {20, 60};
  device.resized = true;
  EXPECT_EQ(terminal.window(), (WindowSize{50, 132})) << "too small: the size given last";
  device.window = {5000, 3000};
  device.resized = true;
  EXPECT_EQ(terminal.wait_key(), key_resize);
  EXPECT_EQ(terminal.window(), (WindowSize{Screen::max_rows, Screen::max_cols}));
  EXPECT_EQ(terminal.wait_key(), key::esc);
}

TEST(Terminal, APresentSendsWhatChangedTheBellsAndTheNoticeOnce) {
  Device device;
  Terminal terminal = terminal_on(device);
  Screen screen;
  screen.write("first");
  terminal.present(screen);
  EXPECT_NE(device.sent.find("first"), std::string::npos);

  device.sent.clear();
  terminal.present(screen);
  EXPECT_EQ(device.sent, "") << "nothing changed";
  screen.write("\a\a");
  terminal.present(screen);
  EXPECT_EQ(device.sent, "<bell><bell>") << "only the bells rung since";

  device.sent.clear();
  device.window = {20, 60};
  device.resized = true;
  EXPECT_FALSE(terminal.key_waiting());
  EXPECT_NE(device.sent.find("This one is 60x20."), std::string::npos);
  device.sent.clear();
  screen.write("second");
  terminal.present(screen);
  EXPECT_EQ(device.sent, "") << "the notice stays as it was";

  device.window = {25, 80};
  device.resized = true;
  EXPECT_FALSE(terminal.key_waiting());
  EXPECT_NE(device.sent.find("firstsecond"), std::string::npos) << "the whole screen again";
}

TEST(Terminal, DrawsTheGlyphsOfItsCodePage) {
  Device device;
  Terminal terminal({2, 24}, std::make_unique<FakeSystem>(device), CodePage::cp866);
  Screen screen;
  screen.write("\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\xCD\xBB");
  terminal.present(screen);
  EXPECT_NE(device.sent.find("Привет ╔═╗"), std::string::npos);
}

}  // namespace
