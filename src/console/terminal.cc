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

#include <algorithm>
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

// How long the start of a sequence waits for its rest: ESCDELAY if the user set it, else -1.
int user_escape_delay_ms() {
  const char* setting = std::getenv("ESCDELAY");
  return setting && *setting ? std::max(0, std::atoi(setting)) : -1;
}

// How long a sequence cut short by the end of a read waits for its rest.
constexpr int sequence_delay_ms = 25;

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
  int user_escape_delay = -1;
  Cell painted[Screen::rows][Screen::cols] = {};
  bool repaint_all = true;

  cchar_t curses_cell(const Cell& cell);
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

Terminal::Terminal() = default;

Terminal::~Terminal() {
  stop();
}

void Terminal::start() {
  auto owned = std::make_unique<State>();
  State* s = owned.get();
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
  state_ = std::move(owned);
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
    use_default_colors();  // what lies outside the 80x25 screen keeps the terminal's own colours
    s->colours = true;
    s->bright_colours = COLORS >= 16;
  }
  for (int byte = 0; byte < 256; ++byte) {
    wchar_t wide = static_cast<wchar_t>(cp437_unicode(static_cast<uint8_t>(byte)));
    bool drawable = s->utf8 && (wide < 0x7F || wcwidth(wide) == 1);
    s->glyphs[byte] =
        drawable ? wide : static_cast<wchar_t>(cp437_ascii(static_cast<uint8_t>(byte)));
  }
  s->user_escape_delay = user_escape_delay_ms();
  show_cursor(cursor_visible_);
  set_emergency_restore(
      s->fd, s->saved,
      terminfo_string("sgr0") + terminfo_string("cnorm") + terminfo_string("rmcup"));
}

void Terminal::stop() {
  std::unique_ptr<State> s = std::move(state_);
  if (!s) return;
  endwin();  // the modes, the cursor and the normal screen as they were
  delscreen(s->screen);
  std::fclose(s->out);
  std::fclose(s->in);
  clear_emergency_restore();
  close(s->fd);
}

// The curses form of a cell: its glyph, and its colours as a pair (or attributes without colour).
cchar_t Terminal::State::curses_cell(const Cell& cell) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (colours) {
    short& slot = pairs[cell.fg][cell.bg];
    if (!slot && next_pair < COLOR_PAIRS) {
      int fg = dos_to_curses[cell.fg & 7] + (bright_colours && cell.fg > 7 ? 8 : 0);
      init_pair(next_pair, static_cast<short>(fg), static_cast<short>(dos_to_curses[cell.bg]));
      slot = next_pair++;
    }
    pair = slot;
    if (cell.fg > 7 && !bright_colours) attrs |= A_BOLD;
  } else {
    if (cell.bg != 0) attrs |= A_REVERSE;
    if (cell.fg > 7) attrs |= A_BOLD;
  }
  wchar_t text[2] = {glyphs[cell.ch], L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  return cc;
}

// Hands curses the rows that changed since the last paint.
void Terminal::paint(const Screen& screen) {
  State* s = state_.get();
  for (int row = 1; row <= Screen::rows; ++row) {
    Cell* painted = s->painted[row - 1];
    const Cell* now = &screen.at(1, row);
    if (!s->repaint_all && std::equal(now, now + Screen::cols, painted)) continue;
    cchar_t cells[Screen::cols];
    for (int col = 0; col < Screen::cols; ++col) cells[col] = s->curses_cell(now[col]);
    mvadd_wchnstr(row - 1, 0, cells, Screen::cols);
    std::copy(now, now + Screen::cols, painted);
  }
  s->repaint_all = false;
  if (cursor_visible_) move(screen.wherey() - 1, screen.wherex() - 1);
}

// Short lines, so that the notice itself fits a small window.
void Terminal::paint_too_small_notice() {
  erase();
  state_->repaint_all = true;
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
  state_->repaint_all = true;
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
  last_read_ = static_cast<size_t>(got);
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
    Wait waited = read_input(input_.empty() ? -1 : escape_wait());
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

// A terminal writes each key's whole sequence at once, so an ESC that came in a read of its own
// is the Esc key and acts at once. Only a sequence cut short by the end of a longer read (or
// every one, when the user set ESCDELAY for a slow line) waits a moment for its rest.
int Terminal::escape_wait() const {
  if (state_->user_escape_delay >= 0) return state_->user_escape_delay;
  return input_ == "\x1b" && last_read_ == 1 ? 0 : sequence_delay_ms;
}

void Terminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
  if (!state_) return;
  curs_set(visible ? 1 : 0);
  leaveok(stdscr, visible ? FALSE : TRUE);  // a hidden cursor need not be put anywhere
}
