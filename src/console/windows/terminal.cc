// The terminal on the Windows console: the frame writer's bytes through the console's own VT
// processing, the keys from its input events. Every mode and the output code page are put back
// on every way out, through the exit stack.

#include "console/terminal.h"

#include <windows.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/systemterminal.h"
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

// The console while the viewer holds it.
struct State {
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
  WindowSize window{Screen::dos_rows, Screen::dos_cols};
  int cursor_shown = -1;  // the cursor as last set; -1: not known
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
    window = {info.srWindow.Bottom - info.srWindow.Top + 1,
              info.srWindow.Right - info.srWindow.Left + 1};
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

class WindowsTerminal final : public SystemTerminal {
 public:
  WindowsTerminal() = default;
  ~WindowsTerminal() override { stop(); }
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  bool available(std::string& why) override;
  void start(ScrollRegion region, CodePage page) override;
  void stop() override;
  bool started() const override { return state_ != nullptr; }
  FrameWriter& writer() override { return state_->writer; }
  std::string& queued() override { return state_->pending; }
  void send() override { state_->send(); }
  WindowSize window() const override { return state_->window; }
  const std::string& bell() const override { return bell_; }
  void show_cursor(bool visible) override;
  bool take_changes() override;
  std::optional<int> next_key() override;
  bool key_waiting() override { return !state_->keys.empty(); }
  void discard_keys() override;

 private:
  std::unique_ptr<State> state_;
  UndoHandle undo_ = 0;  // the stop registered while started
  const std::string bell_ = "\a";
};

bool WindowsTerminal::available(std::string& why) {
  HANDLE out = open_console(L"CONOUT$");
  DWORD mode = 0;
  const bool console = out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!console) why = "there is no console to show the text on";
  return console;
}

// Ctrl-C becomes a key (no processed input), as on DOS; Ctrl-Break stays the console's signal.
void WindowsTerminal::start(ScrollRegion region, CodePage page) {
  HANDLE in = open_console(L"CONIN$");
  HANDLE out = open_console(L"CONOUT$");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE)
    fail_run("there is no console to show the text on");
  auto s = std::make_unique<State>(in, out, region);
  GetConsoleMode(in, &s->in_mode);
  GetConsoleMode(out, &s->out_mode);
  s->output_cp = GetConsoleOutputCP();
  if (!SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                               DISABLE_NEWLINE_AUTO_RETURN))
    fail_run("this console cannot show the viewer: it needs Windows 10 or later");
  SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleOutputCP(CP_UTF8);
  s->writer.set_glyphs(vt_console_glyphs(page));
  s->read_window();
  crash_state = {in, out, s->in_mode, s->out_mode, s->output_cp};
  set_crash_restore(restore_in_crash);
  state_ = std::move(s);
  undo_ = push_undo([this] { stop(); });
  state_->pending = "\x1b[?1049h";  // the console's alternate screen
}

void WindowsTerminal::stop() {
  std::unique_ptr<State> s = std::move(state_);
  if (!s) return;
  drop_undo(undo_);  // when the run is not ending: the Terminal goes away first
  s->pending += s->writer.finish(s->window.rows) + "\x1b[?25h\x1b[?1049l";
  s->send();
  FlushConsoleInputBuffer(s->in);
  SetConsoleOutputCP(s->output_cp);
  SetConsoleMode(s->in, s->in_mode);
  SetConsoleMode(s->out, s->out_mode);
  crash_state = {};
}

void WindowsTerminal::show_cursor(bool visible) {
  State& s = *state_;
  if (s.cursor_shown != static_cast<int>(visible)) s.pending += visible ? "\x1b[?25h" : "\x1b[?25l";
  s.cursor_shown = visible;
}

bool WindowsTerminal::take_changes() {
  if (!state_->take_events()) return false;
  state_->read_window();
  return true;
}

// The events are taken before each key (Terminal::wait_key acts on them first); with none
// waiting, the wait sleeps until input comes or the signals are due to be looked at.
std::optional<int> WindowsTerminal::next_key() {
  State& s = *state_;
  if (s.keys.empty()) {
    WaitForSingleObject(s.in, key_poll_ms);
    return std::nullopt;
  }
  const int key = s.keys.front();
  s.keys.pop_front();
  return key;
}

void WindowsTerminal::discard_keys() {
  state_->take_events();
  state_->keys.clear();
}

}  // namespace

std::unique_ptr<SystemTerminal> system_terminal() {
  return std::make_unique<WindowsTerminal>();
}

// A console, not merely a character device, as NUL is too.
bool standard_input_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
