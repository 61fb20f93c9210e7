// The terminal on POSIX systems: /dev/tty, drawn on with what its terminfo entry says it can do,
// its keys decoded from the bytes it sends. The signals the run acts on are held back from just
// before the start until the first frame is out, when their handlers come (see
// platform/signals.h): the frame does not wait for them, and no signal finds the terminal
// changed without them.

#include "console/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "console/keyinput.h"
#include "console/posix/glyphs.h"
#include "console/posix/terminfo.h"
#include "console/posix/tty.h"
#include "console/systemterminal.h"
#include "platform/clock.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {

// The terminal while it is started: the device, its entry, the writer, glyphs, input.
struct State {
  State(int fd, Terminfo entry, ScrollRegion region)
      : tty(fd), info(std::move(entry)), writer(info.caps, region) {}

  Tty tty;
  Terminfo info;
  FrameWriter writer;
  GlyphChoice glyphs;
  std::unique_ptr<KeyInput> input;
  WindowSize window;
  int cursor_shown = -1;  // the cursor as last set; -1: not known
};

// The window as the terminal says it, else as its entry does, else the screen's own size.
WindowSize window_size(const State& s) {
  if (std::optional<WindowSize> size = s.tty.window()) return *size;
  if (s.info.entry_rows > 0 && s.info.entry_cols > 0) return {s.info.entry_rows, s.info.entry_cols};
  return {Screen::dos_rows, Screen::dos_cols};
}

void arm_emergency_restore(const State& s) {
  set_emergency_restore(s.tty.fd(), s.tty.saved_modes(), s.info.emergency_end(s.window.rows));
}

// The bytes that hand the terminal back, at the end of the run or on a stop.
std::string hand_back(State& s) {
  const int rows = window_size(s).rows;  // a resize not yet acted on may have changed it
  return s.writer.finish(rows) + s.info.end(rows, s.cursor_shown == 1);
}

class PosixTerminal final : public SystemTerminal {
 public:
  PosixTerminal() = default;
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  bool available(std::string& why) override;
  void start(ScrollRegion region, CodePage page) override;
  void stop() override;
  bool started() const override { return state_ != nullptr; }
  FrameWriter& writer() override { return state_->writer; }
  std::string& queued() override { return state_->tty.queued(); }
  void send() override;
  WindowSize window() const override { return state_->window; }
  const std::string& bell() const override { return state_->info.ring; }
  void show_cursor(bool visible) override;
  bool take_changes() override;
  std::optional<int> next_key() override { return state_->input->next(); }
  bool key_waiting() override { return state_->input->waiting(); }
  void discard_keys() override;

 private:
  void suspend();

  int device_ = -1;  // the terminal available() opened, for the start
  std::unique_ptr<State> state_;
  UndoHandle undo_ = 0;        // the stop registered while started
  bool signals_held_ = false;  // since the start, until something has been sent
};

PosixTerminal::~PosixTerminal() {
  stop();
  if (device_ >= 0) close(device_);
}

bool PosixTerminal::available(std::string& why) {
  if (device_ < 0) device_ = open_tty();
  if (device_ < 0) {
    why = std::string("there is no terminal to show the text on (/dev/tty: ") +
          std::strerror(errno) + ")";
    return false;
  }
  check_room_beside(device_);
  return true;
}

// The crash restore is armed before the terminal changes, and before any capability is filled in
// but the one it takes itself: a crash in the library as it fills one in (a crafted entry can
// make it divide the least integer by -1) finds the terminal untouched, or restores it.
void PosixTerminal::start(ScrollRegion region, CodePage page) {
  hold_signals();
  signals_held_ = true;
  int fd = device_ >= 0 ? std::exchange(device_, -1) : open_tty();
  if (fd < 0) fail_run("there is no terminal to show the text on");
  std::string why;
  std::optional<Terminfo> info = read_terminfo(fd, why);
  if (!info) fail_run(why);
  auto s = std::make_unique<State>(fd, std::move(*info), region);
  if (!s->tty.saved_ok()) fail_run("there is no terminal to show the text on");
  s->window = window_size(*s);
  s->glyphs = choose_glyphs(page);
  s->writer.set_glyphs(s->glyphs.glyphs);
  arm_emergency_restore(*s);
  state_ = std::move(s);
  undo_ = push_undo([this] { stop(); });
  state_->tty.set_key_modes(false);
  state_->tty.queue(state_->info.start(state_->window.rows));
  state_->input = std::make_unique<KeyInput>(
      state_->tty, steady_ms, escape_delay_setting(std::getenv("ESCDELAY")), state_->glyphs.utf8);
}

void PosixTerminal::stop() {
  std::unique_ptr<State> s = std::move(state_);
  if (!s) return;
  drop_undo(undo_);  // when the run is not ending: the Terminal goes away first
  s->tty.send(hand_back(*s));
  s->tty.restore_modes(true);
  clear_emergency_restore();
}

// Once something has gone out, the signals held since the start come through.
void PosixTerminal::send() {
  state_->tty.send();
  if (std::exchange(signals_held_, false)) release_signals();
}

void PosixTerminal::show_cursor(bool visible) {
  State& s = *state_;
  if (s.cursor_shown != static_cast<int>(visible))
    s.tty.queue(visible ? s.info.cursor_on : s.info.cursor_off);
  s.cursor_shown = visible;
}

bool PosixTerminal::take_changes() {
  const bool suspended = take_suspend();
  if (suspended) suspend();
  if (!take_resize()) return suspended;
  if (std::optional<WindowSize> size = state_->tty.window()) state_->window = *size;
  arm_emergency_restore(*state_);  // for the window's new height
  return true;
}

// Stopped by SIGTSTP: the terminal is handed back as at the end of the run, and on SIGCONT the
// modes come back, and the frame with them.
void PosixTerminal::suspend() {
  State& s = *state_;
  s.tty.send(hand_back(s));
  s.tty.restore_modes(false);
  stop_here();
  s.tty.set_key_modes(true);
  s.tty.queue(s.info.start(window_size(s).rows));
  s.cursor_shown = -1;
}

void PosixTerminal::discard_keys() {
  state_->input->discard();
  state_->tty.discard_input();
}

}  // namespace

std::unique_ptr<SystemTerminal> system_terminal() {
  return std::make_unique<PosixTerminal>();
}

bool standard_input_is_terminal() {
  return isatty(STDIN_FILENO) != 0;
}
