#include "console/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "console/glyphs.h"
#include "console/keyinput.h"
#include "console/keys.h"
#include "console/terminfo.h"
#include "console/tty.h"
#include "platform/clock.h"
#include "platform/signals.h"

struct Terminal::State {
  State(int fd, Terminfo entry, ScrollRegion region)
      : tty(fd), info(std::move(entry)), writer(info.caps, region) {}

  Tty tty;
  Terminfo info;
  FrameWriter writer;
  GlyphChoice glyphs;
  std::unique_ptr<KeyInput> input;
  WindowSize window;
  bool notice_drawn = false;  // the size notice is what the terminal shows
  int cursor_shown = -1;      // the cursor as last set; -1: not set yet
};

namespace {

// The window as the terminal says it, else as its entry does, else the screen's own size.
WindowSize window_size(const Terminal::State& s) {
  if (std::optional<WindowSize> size = s.tty.window()) return *size;
  if (s.info.entry_rows > 0 && s.info.entry_cols > 0) return {s.info.entry_rows, s.info.entry_cols};
  return {Screen::rows, Screen::cols};
}

void start_input(Terminal::State& s) {
  s.input = std::make_unique<KeyInput>(
      s.tty, steady_ms, escape_delay_setting(std::getenv("ESCDELAY")), s.glyphs.utf8);
}

void arm_emergency_restore(const Terminal::State& s) {
  set_emergency_restore(s.tty.fd(), s.tty.saved_modes(), s.info.emergency_end(s.window.rows));
}

// The bytes that hand the terminal back, at the end of the run or on a stop.
std::string hand_back(Terminal::State& s) {
  const int rows = window_size(s).rows;  // a resize not yet acted on may have changed it
  return s.writer.finish(rows) + s.info.end(rows, s.cursor_shown == 1);
}

}  // namespace

bool Terminal::available(std::string& why) {
  if (device_ < 0) device_ = open_tty();
  if (device_ < 0) {
    why = std::string("there is no terminal to show the text on (/dev/tty: ") +
          std::strerror(errno) + ")";
    return false;
  }
  check_room_beside(device_);
  return true;
}

Terminal::Terminal(ScrollRegion region) : region_(region) {}

Terminal::~Terminal() {
  stop();
  if (device_ >= 0) close(device_);
}

void Terminal::start() {
  hold_signals();
  signals_held_ = true;
  int fd = device_ >= 0 ? std::exchange(device_, -1) : open_tty();
  if (fd < 0) fail_run("there is no terminal to show the text on");
  std::string why;
  std::optional<Terminfo> info = read_terminfo(fd, why);
  if (!info) fail_run(why);
  auto s = std::make_unique<State>(fd, std::move(*info), region_);
  if (!s->tty.saved_ok()) fail_run("there is no terminal to show the text on");
  s->window = window_size(*s);
  s->glyphs = choose_glyphs();
  s->writer.set_glyphs(s->glyphs.glyphs);
  state_ = std::move(s);
  undo_ = push_undo([this] { stop(); });
  state_->tty.set_key_modes(false);
  state_->tty.queue(state_->info.start(state_->window.rows));
  start_input(*state_);
  shown_.screen = nullptr;
  show_cursor(cursor_visible_);
  arm_emergency_restore(*state_);
}

// Typeahead is dropped with the modes' return: keys typed during a slow end are not commands.
void Terminal::stop() {
  std::unique_ptr<State> s = std::move(state_);
  if (!s) return;
  drop_undo(undo_);  // when the run is not ending: the Terminal goes away first
  s->tty.send(hand_back(*s));
  s->tty.restore_modes(true);
  clear_emergency_restore();
}

void Terminal::present(const Screen& screen) {
  if (!state_) start();
  bool unchanged = &screen == shown_.screen && screen.generation() == shown_.generation;
  if (unchanged && shown_.bells == screen.bells()) return;
  shown_.screen = &screen;
  shown_.generation = screen.generation();
  write_frame(screen);
  release_held_signals();
}

// While the window is too small, only Esc and the break act: nothing else would be seen.
bool Terminal::notice_shown() const {
  return state_->window.rows < Screen::rows || state_->window.cols < Screen::cols;
}

// The frame, or the size notice, and the bells, in one write.
void Terminal::write_frame(const Screen& screen) {
  State& s = *state_;
  if (!notice_shown()) {
    s.writer.frame(screen, cursor_visible_, s.tty.queued());
    s.notice_drawn = false;
  } else if (!s.notice_drawn) {
    s.tty.queue(s.writer.notice(FrameWriter::size_notice(s.window.cols, s.window.rows),
                                s.window.rows, s.window.cols));
    s.notice_drawn = true;
  }
  for (; shown_.bells < screen.bells(); ++shown_.bells) s.tty.queue(s.info.ring);
  s.tty.send();
}

// The Screen last presented, drawn anew.
void Terminal::present_again() {
  if (const Screen* screen = std::exchange(shown_.screen, nullptr)) present(*screen);
}

void Terminal::follow_resize() {
  State& s = *state_;
  if (std::optional<WindowSize> size = s.tty.window()) s.window = *size;
  s.writer.forget();
  s.notice_drawn = false;
  arm_emergency_restore(s);  // for the window's new height
  present_again();
}

// Stopped by SIGTSTP: the terminal is handed back as at the end of the run, and on SIGCONT the
// modes and the frame return.
void Terminal::suspend() {
  State& s = *state_;
  s.tty.send(hand_back(s));
  s.tty.restore_modes(false);
  stop_here();
  s.tty.set_key_modes(true);
  s.tty.queue(s.info.start(window_size(s).rows));
  s.cursor_shown = -1;
  s.notice_drawn = false;
  show_cursor(cursor_visible_);
  present_again();
  s.tty.send();  // nothing presented yet: the modes come back at once
}

void Terminal::release_held_signals() {
  if (std::exchange(signals_held_, false)) release_signals();
}

void Terminal::act_on_signals() {
  act_on_ending_signal();
  if (state_ && take_suspend()) suspend();
  if (state_ && take_resize()) follow_resize();
}

int Terminal::wait_key() {
  if (!state_) start();
  state_->tty.send();
  release_held_signals();
  for (;;) {
    act_on_signals();
    if (break_pending()) return key_break;
    std::optional<int> key = state_->input->next();
    if (key && (!notice_shown() || *key == key::esc)) return *key;
  }
}

bool Terminal::key_waiting() {
  if (!state_) start();
  state_->tty.send();
  release_held_signals();
  act_on_signals();
  return state_->input->waiting();
}

void Terminal::discard_keys() {
  if (!state_) return;
  state_->input->discard();
  state_->tty.discard_input();
}

// The change goes out with the next write.
void Terminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
  if (!state_) return;
  State& s = *state_;
  if (s.cursor_shown != static_cast<int>(visible))
    s.tty.queue(visible ? s.info.cursor_on : s.info.cursor_off);
  s.cursor_shown = visible;
}
