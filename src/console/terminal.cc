#include "console/terminal.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/keys.h"
#include "console/systemterminal.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {

// Whether a screen can be shown in window.
bool fits(WindowSize window) {
  return window.rows >= Screen::min_rows && window.cols >= Screen::min_cols;
}

// The size a screen takes in window, which it fits: up to the largest.
WindowSize screen_size(WindowSize window) {
  return {std::min(window.rows, Screen::max_rows), std::min(window.cols, Screen::max_cols)};
}

}  // namespace

Terminal::Terminal(ScrollRegion region, CodePage page)
    : Terminal(region, system_terminal(), page) {}

Terminal::Terminal(ScrollRegion region, std::unique_ptr<SystemTerminal> system, CodePage page)
    : region_(region), page_(page), system_(std::move(system)) {}

// The system's terminal stops as it goes.
Terminal::~Terminal() = default;

bool Terminal::available(std::string& why) {
  return system_->available(why);
}

void Terminal::start() {
  system_->start(region_, page_);
  shown_.screen = nullptr;
  notice_drawn_ = false;
  system_->show_cursor(cursor_visible_);
}

void Terminal::present(const Screen& screen) {
  if (!system_->started()) start();
  const bool unchanged = &screen == shown_.screen && screen.generation() == shown_.generation;
  if (unchanged && shown_.bells == screen.bells()) return;
  shown_.screen = &screen;
  shown_.generation = screen.generation();
  write_frame(screen);
}

WindowSize Terminal::window() {
  if (!system_->started()) start();
  if (const WindowSize now = system_->window(); fits(now)) given_ = screen_size(now);
  return given_;
}

bool Terminal::notice_shown() const {
  return !fits(system_->window());
}

// The window has taken a size that a screen of another size than it was given can be shown in.
bool Terminal::resized() const {
  const WindowSize now = system_->window();
  return fits(now) && screen_size(now) != given_;
}

// The frame, or the size notice, and the bells, in one write.
void Terminal::write_frame(const Screen& screen) {
  std::string& out = system_->queued();
  if (!notice_shown()) {
    system_->writer().frame(screen, cursor_visible_, out);
    notice_drawn_ = false;
  } else if (!notice_drawn_) {
    const WindowSize window = system_->window();
    out += system_->writer().notice(FrameWriter::size_notice(window.cols, window.rows), window.rows,
                                    window.cols);
    notice_drawn_ = true;
  }
  for (; shown_.bells < screen.bells(); ++shown_.bells) out += system_->bell();
  system_->send();
}

// What must be drawn anew is: the Screen last presented, and what the system queued for it; in a
// window of a new size the console lays its screen out again first (see wait_key).
void Terminal::act_on_signals() {
  act_on_ending_signal();
  if (!system_->take_changes()) return;
  system_->writer().forget();
  notice_drawn_ = false;
  system_->show_cursor(cursor_visible_);
  const Screen* screen = std::exchange(shown_.screen, nullptr);
  if (screen && !resized()) present(*screen);
  system_->send();
}

int Terminal::wait_key() {
  if (!system_->started()) start();
  system_->send();
  for (;;) {
    act_on_signals();
    if (break_pending()) return key_break;
    if (resized()) return key_resize;
    const std::optional<int> key = system_->next_key();
    if (key && (!notice_shown() || *key == key::esc || *key == key_break)) return *key;
  }
}

bool Terminal::key_waiting() {
  if (!system_->started()) start();
  system_->send();
  act_on_signals();
  return system_->key_waiting();
}

void Terminal::discard_keys() {
  if (system_->started()) system_->discard_keys();
}

// The change goes out with the next write.
void Terminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
  if (system_->started()) system_->show_cursor(visible);
}
