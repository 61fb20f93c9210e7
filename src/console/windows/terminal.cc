// The Terminal on the Windows console: the frame writer's bytes through the console's own VT
// processing, the keys from its input events. Every mode and the output code page are put back
// on every way out, through the exit stack.

#include "console/terminal.h"

#include <windows.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/vtcaps.h"
#include "console/winkeys.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {

// How long a key wait sleeps before the signals are looked at again.
constexpr DWORD key_poll_ms = 100;

// What a crash puts back before the process dies: the console's modes and code page, and its
// main screen. Set while the viewer holds the console.
struct CrashRestoreState {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  DWORD in_mode = 0, out_mode = 0;
  UINT output_cp = 0;
} crash_state;

void restore_in_crash() {
  if (crash_state.out == INVALID_HANDLE_VALUE) return;
  constexpr char reset[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
  DWORD put = 0;
  WriteFile(crash_state.out, reset, sizeof reset - 1, &put, nullptr);
  SetConsoleOutputCP(crash_state.output_cp);
  SetConsoleMode(crash_state.in, crash_state.in_mode);
  SetConsoleMode(crash_state.out, crash_state.out_mode);
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

struct Terminal::State {
  State(HANDLE in_handle, HANDLE out_handle, ScrollRegion region)
      : in(in_handle), out(out_handle), writer(vt_console_caps(), region) {}
  ~State() {
    CloseHandle(in);
    CloseHandle(out);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  HANDLE in, out;
  DWORD in_mode = 0, out_mode = 0;  // as the console had them
  UINT output_cp = 0;
  FrameWriter writer;
  std::deque<int> keys;
  int rows = Screen::rows, cols = Screen::cols;
  bool notice_drawn = false;
  std::string pending;

  void send() {
    DWORD put = 0;
    if (!pending.empty())
      WriteFile(out, pending.data(), static_cast<DWORD>(pending.size()), &put, nullptr);
    pending.clear();
  }

  void read_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
  }

  // Takes the input events that are there, without waiting; true when the window's size
  // changed.
  bool take_events() {
    bool resized = false;
    DWORD count = 0;
    while (GetNumberOfConsoleInputEvents(in, &count) && count > 0) {
      INPUT_RECORD records[64];
      if (!ReadConsoleInputW(in, records, 64, &count)) break;
      for (DWORD at = 0; at < count; ++at) resized |= take(records[at]);
    }
    return resized;
  }

  bool take(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return true;
    if (record.EventType != KEY_EVENT) return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    std::vector<int> got;
    console_keys({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode, key.wVirtualScanCode,
                  static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                 got);
    keys.insert(keys.end(), got.begin(), got.end());
    return false;
  }
};

namespace {}  // namespace

bool Terminal::available(std::string& why) {
  HANDLE out = open_console(L"CONOUT$");
  DWORD mode = 0;
  const bool console = out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!console) why = "there is no console to show the text on";
  return console;
}

Terminal::Terminal(ScrollRegion region) : region_(region) {}

Terminal::~Terminal() {
  stop();
}

// Ctrl-C becomes a key (no processed input), as on DOS; Ctrl-Break stays the console's signal.
void Terminal::start() {
  HANDLE in = open_console(L"CONIN$");
  HANDLE out = open_console(L"CONOUT$");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE)
    fail_run("there is no console to show the text on");
  auto s = std::make_unique<State>(in, out, region_);
  GetConsoleMode(in, &s->in_mode);
  GetConsoleMode(out, &s->out_mode);
  s->output_cp = GetConsoleOutputCP();
  if (!SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                               DISABLE_NEWLINE_AUTO_RETURN))
    fail_run("this console cannot show the viewer: it needs Windows 10 or later");
  SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleOutputCP(CP_UTF8);
  s->writer.set_glyphs(vt_console_glyphs());
  s->read_window();
  crash_state = {in, out, s->in_mode, s->out_mode, s->output_cp};
  set_crash_restore(restore_in_crash);
  state_ = std::move(s);
  undo_ = push_undo([this] { stop(); });
  state_->pending = "\x1b[?1049h";  // the console's alternate screen
  shown_.screen = nullptr;
  show_cursor(cursor_visible_);
}

// Typeahead is dropped: keys typed during a slow end are not commands.
void Terminal::stop() {
  std::unique_ptr<State> s = std::move(state_);
  if (!s) return;
  drop_undo(undo_);  // when the run is not ending: the Terminal goes away first
  s->pending += s->writer.finish(s->rows) + "\x1b[?25h\x1b[?1049l";
  s->send();
  FlushConsoleInputBuffer(s->in);
  SetConsoleOutputCP(s->output_cp);
  SetConsoleMode(s->in, s->in_mode);
  SetConsoleMode(s->out, s->out_mode);
  crash_state = {};
}

void Terminal::present(const Screen& screen) {
  if (!state_) start();
  bool unchanged = &screen == shown_.screen && screen.generation() == shown_.generation;
  if (unchanged && shown_.bells == screen.bells()) return;
  shown_.screen = &screen;
  shown_.generation = screen.generation();
  write_frame(screen);
}

// While the window is too small, only Esc and the break act: nothing else would be seen.
bool Terminal::notice_shown() const {
  return state_->rows < Screen::rows || state_->cols < Screen::cols;
}

// The frame, or the size notice, and the bells, in one write.
void Terminal::write_frame(const Screen& screen) {
  State& s = *state_;
  if (!notice_shown()) {
    s.writer.frame(screen, cursor_visible_, s.pending);
    s.notice_drawn = false;
  } else if (!s.notice_drawn) {
    s.pending += s.writer.notice(FrameWriter::size_notice(s.cols, s.rows), s.rows, s.cols);
    s.notice_drawn = true;
  }
  for (; shown_.bells < screen.bells(); ++shown_.bells) s.pending += '\a';
  s.send();
}

void Terminal::follow_resize() {
  State& s = *state_;
  s.read_window();
  s.writer.forget();
  s.notice_drawn = false;
  if (const Screen* screen = std::exchange(shown_.screen, nullptr)) present(*screen);
}

void Terminal::act_on_signals() {
  act_on_ending_signal();
  if (state_ && state_->take_events()) follow_resize();
}

int Terminal::wait_key() {
  if (!state_) start();
  state_->send();
  for (;;) {
    act_on_signals();
    if (break_pending()) return key_break;
    State& s = *state_;
    while (!s.keys.empty()) {
      const int key = s.keys.front();
      s.keys.pop_front();
      if (!notice_shown() || key == key::esc || key == key_break) return key;
    }
    WaitForSingleObject(s.in, key_poll_ms);
  }
}

bool Terminal::key_waiting() {
  if (!state_) start();
  state_->send();
  act_on_signals();
  return !state_->keys.empty();
}

void Terminal::discard_keys() {
  if (!state_) return;
  state_->take_events();
  state_->keys.clear();
}

// The change goes out with the next write.
void Terminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
  if (state_) state_->pending += visible ? "\x1b[?25h" : "\x1b[?25l";
}
