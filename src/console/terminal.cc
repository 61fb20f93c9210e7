#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "console/glyphs.h"
#include "console/keys.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {

constexpr int dos_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int open_tty() {
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// How long a lone ESC waits for the rest of a sequence: ESCDELAY if the user set it.
int escape_delay_ms() {
  const char* setting = std::getenv("ESCDELAY");
  int ms = setting ? std::atoi(setting) : 0;
  return ms > 0 ? ms : 25;
}

std::string terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  return value && value != reinterpret_cast<const char*>(-1) ? value : "";
}

}  // namespace

struct Terminal::State {
  int fd = -1;
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  termios saved{};
  bool utf8 = false;
  bool colours = false;
  bool bright_colours = false;
  short pairs[16][8] = {};
  short next_pair = 1;
  wchar_t glyphs[256] = {};
  int escape_delay = 25;
};

bool Terminal::available(std::string& why) {
  int fd = open_tty();
  if (fd < 0) {
    why = std::string("there is no terminal to show the text on (/dev/tty: ") +
          std::strerror(errno) + ")";
    return false;
  }
  int error = 0;
  bool known = setupterm(nullptr, fd, &error) == OK;
  if (known) del_curterm(cur_term);
  close(fd);
  if (!known) {
    const char* term = std::getenv("TERM");
    why = std::string("the terminal type ") + (term && *term ? term : "(TERM is not set)") +
          " is unknown";
  }
  return known;
}

Terminal::~Terminal() {
  stop();
}

void Terminal::start() {
  auto* s = new State;
  s->fd = open_tty();
  if (s->fd < 0 || tcgetattr(s->fd, &s->saved) != 0) {
    complain_after_run("qorvamel: there is no terminal to show the text on\n");
    end_run(1);
  }
  std::setlocale(LC_ALL, "");
  s->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  s->out = fdopen(dup(s->fd), "w");
  s->in = fdopen(dup(s->fd), "r");
  s->screen = newterm(nullptr, s->out, s->in);
  if (!s->screen) {
    complain_after_run("qorvamel: the terminal type is unknown\n");
    end_run(1);
  }
  state_ = s;
  push_undo([this] { stop(); });
  set_term(s->screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);

  // Exactly the modes the decoder expects: bytes as typed, no signals from keys.
  termios modes{};
  tcgetattr(s->fd, &modes);
  modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(s->fd, TCSANOW, &modes);
  def_prog_mode();

  if (has_colors()) {
    start_color();
    s->colours = true;
    s->bright_colours = COLORS >= 16;
  }
  for (int byte = 0; byte < 256; ++byte) {
    wchar_t wide = static_cast<wchar_t>(cp437_unicode(static_cast<uint8_t>(byte)));
    bool drawable = s->utf8 && (wide == L' ' || wcwidth(wide) == 1);
    s->glyphs[byte] =
        drawable ? wide : static_cast<wchar_t>(cp437_ascii(static_cast<uint8_t>(byte)));
  }
  s->escape_delay = escape_delay_ms();
  curs_set(cursor_visible_ ? 1 : 0);
  set_emergency_restore(
      s->fd, s->saved,
      terminfo_string("sgr0") + terminfo_string("cnorm") + terminfo_string("rmcup"));
}

void Terminal::stop() {
  State* s = std::exchange(state_, nullptr);
  if (!s) return;
  curs_set(1);
  endwin();
  delscreen(s->screen);
  std::fclose(s->out);
  std::fclose(s->in);
  tcsetattr(s->fd, TCSADRAIN, &s->saved);
  clear_emergency_restore();
  close(s->fd);
  delete s;
}

void Terminal::paint(const Screen& screen) {
  State* s = state_;
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell& cell = screen.at(col, row);
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (s->colours) {
        short& slot = s->pairs[cell.fg][cell.bg];
        if (!slot && s->next_pair < COLOR_PAIRS) {
          int fg = dos_to_curses[cell.fg & 7] + (s->bright_colours && cell.fg > 7 ? 8 : 0);
          init_pair(s->next_pair, static_cast<short>(fg),
                    static_cast<short>(dos_to_curses[cell.bg]));
          slot = s->next_pair++;
        }
        pair = slot;
        if (cell.fg > 7 && !s->bright_colours) attrs |= A_BOLD;
      } else {
        if (cell.bg != 0) attrs |= A_REVERSE;
        if (cell.fg > 7) attrs |= A_BOLD;
      }
      wchar_t text[2] = {s->glyphs[cell.ch], L'\0'};
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvadd_wch(row - 1, col - 1, &cc);
    }
  }
  move(screen.wherey() - 1, screen.wherex() - 1);
}

// Short lines, so that the notice itself fits a small window.
void Terminal::paint_too_small_notice() {
  erase();
  std::string size = "This one is " + std::to_string(COLS) + "x" + std::to_string(LINES) + ".";
  mvaddstr(0, 0, "qorvamel needs 80x25.");
  mvaddstr(1, 0, size.c_str());
  mvaddstr(2, 0, "Enlarge it to go on.");
}

void Terminal::present(const Screen& screen) {
  if (!state_) start();
  bool unchanged = &screen == shown_ && screen.generation() == painted_generation_;
  if (unchanged && bells_rung_ == screen.bells()) return;
  shown_ = &screen;
  painted_generation_ = screen.generation();
  if (LINES < Screen::rows || COLS < Screen::cols) {
    paint_too_small_notice();
  } else {
    paint(screen);
  }
  for (; bells_rung_ < screen.bells(); ++bells_rung_) beep();
  refresh();
}

void Terminal::follow_resize() {
  winsize size{};
  if (ioctl(state_->fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  erase();
  clearok(curscr, TRUE);
  if (!shown_) return;
  painted_generation_ = ~uint64_t{0};
  present(*shown_);
}

void Terminal::act_on_signals() {
  if (int sig = ending_signal()) end_by_signal(sig);
  if (state_ && take_resize()) follow_resize();
}

// Waits up to timeout_ms (forever if negative) for input and adds what came to input_.
Terminal::Wait Terminal::read_input(int timeout_ms) {
  pollfd ready{state_->fd, POLLIN, 0};
  int polled = poll(&ready, 1, timeout_ms);
  if (polled == 0) return Wait::timeout;
  if (polled < 0) return Wait::interrupted;
  char buffer[256];
  ssize_t got = read(state_->fd, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Wait::interrupted;
  if (got <= 0) end_by_signal(SIGHUP);  // the terminal has gone away
  input_.append(buffer, static_cast<size_t>(got));
  return Wait::input;
}

void Terminal::decode(bool final) {
  std::vector<int> keys;
  input_.erase(0, decode_keys(input_, final, state_->utf8, keys));
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

int Terminal::wait_key() {
  if (!state_) start();
  while (keys_.empty()) {
    act_on_signals();
    if (break_pending()) return key_break;
    // The rest of a sequence follows its start at once; if nothing follows, it was a key alone.
    Wait waited = read_input(input_.empty() ? -1 : state_->escape_delay);
    if (waited != Wait::interrupted) decode(waited == Wait::timeout);
  }
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Terminal::key_waiting() {
  if (!state_) start();
  act_on_signals();
  while (keys_.empty() && read_input(0) == Wait::input) decode(false);
  return !keys_.empty() || !input_.empty();  // a cut-short sequence is at least one key
}

void Terminal::discard_keys() {
  keys_.clear();
  input_.clear();
  if (state_) tcflush(state_->fd, TCIFLUSH);
}

void Terminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
  if (state_) curs_set(visible ? 1 : 0);
}
