#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "console/framewriter.h"
#include "console/glyphs.h"
#include "console/keyinput.h"
#include "console/keys.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/signals.h"

namespace {

constexpr int dos_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr const char* tty_path = "/dev/tty";

// A run that has no file descriptor left for the terminal ends with the run-time error report.
void check_descriptors(int err) {
  if (err == EMFILE || err == ENFILE)
    file_failure(Place::open_terminal, err, tty_path, Direction::reading);
}

int open_tty() {
  int fd = open(tty_path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) check_descriptors(errno);
  return fd;
}

// Whether, besides fd, there are descriptors for what the terminal holds while it runs (a
// stream each way for curses) and for the terminfo file that is read as it starts.
bool room_for_terminal(int fd) {
  constexpr int needed = 3;
  int copies[needed];
  int made = 0;
  while (made < needed && (copies[made] = fcntl(fd, F_DUPFD_CLOEXEC, 0)) >= 0) ++made;
  int error = errno;
  for (int i = 0; i < made; ++i) close(copies[i]);
  errno = error;
  return made == needed;
}

// A stream of its own on the terminal, for curses; null (errno set) when there is none.
FILE* tty_stream(int fd, const char* mode) {
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  FILE* stream = fdopen(copy, mode);
  if (!stream) {
    int error = errno;
    close(copy);
    errno = error;
  }
  return stream;
}

std::string terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  return value && value != reinterpret_cast<const char*>(-1) ? value : "";
}

// Whether curses can follow the window to rows x cols. It keeps three copies of every cell, a
// row at a time, and a resize that runs out of memory half way leaves it broken (the next
// update crashes): a window far larger than any screen, or one there is no room for, is refused.
bool curses_can_hold(int rows, int cols) {
  constexpr int largest = 2000;
  if (rows > largest || cols > largest) return false;
  size_t bytes = size_t(rows) * size_t(cols) * sizeof(cchar_t) * 4;  // a copy's worth to spare
  void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, bytes);
  return true;
}

// A capability for the frame writer: present, and with no padding to be timed.
bool usable(const std::string& cap) {
  return !cap.empty() && cap.find("$<") == std::string::npos;
}

std::string with_params(const std::string& cap, int a, int b = 0) {
  const char* out = tiparm(cap.c_str(), a, b);
  return out ? out : "";
}

// Writes all of bytes, retrying short writes; a terminal that has gone is found by the reads.
void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

int64_t monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The terminal's bytes as they come: poll, then read what is there.
class TtyBytes : public ByteSource {
 public:
  explicit TtyBytes(int fd) : fd_(fd) {}
  Wait read(int timeout_ms, std::string& bytes) override {
    pollfd ready{fd_, POLLIN, 0};
    int polled = poll(&ready, 1, timeout_ms);
    if (polled == 0) return Wait::timeout;
    if (polled < 0) return Wait::interrupted;
    char buffer[256];
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Wait::interrupted;
    if (got <= 0) end_by_signal(SIGHUP);  // the terminal has gone away
    bytes.append(buffer, static_cast<size_t>(got));
    return Wait::input;
  }

 private:
  int fd_;
};

}  // namespace

struct Terminal::State {
  explicit State(int tty) : fd(tty) {}

  int fd;
  termios saved{};
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;
  bool utf8 = false;
  bool alternate_screen = false;  // what is shown goes away with the normal screen's return
  bool colours = false;
  bool bright_colours = false;
  short pairs[16][8] = {};
  short next_pair = 1;
  wchar_t glyphs[256] = {};
  TtyBytes bytes{fd};
  std::unique_ptr<KeyInput> input;
  std::unique_ptr<FrameWriter> writer;  // null: curses draws the frames

  cchar_t curses_cell(const Cell& cell);
};

namespace {

// Fails the start: nothing is changed yet, so the run just ends with why.
[[noreturn]] void refuse(const std::string& why) {
  complain_after_run("qorvamel: " + why + "\n");
  end_run(1);
}

// The terminal and the modes it has now, with two streams on it for curses.
std::unique_ptr<Terminal::State> open_terminal() {
  int fd = open_tty();
  if (fd < 0) refuse("there is no terminal to show the text on");
  auto s = std::make_unique<Terminal::State>(fd);
  if (tcgetattr(fd, &s->saved) != 0) refuse("there is no terminal to show the text on");
  s->out = tty_stream(fd, "w");
  s->in = s->out ? tty_stream(fd, "r") : nullptr;
  if (!s->in) check_descriptors(errno);
  if (!s->in) refuse(std::string("cannot use the terminal: ") + std::strerror(errno));
  return s;
}

// The terminal type, for a refusal.
std::string terminal_type() {
  const char* term = std::getenv("TERM");
  return std::string("the terminal type ") + (term && *term ? term : "(TERM is not set)");
}

// Starts curses, which reads the terminal's terminfo entry (once: nothing else reads it). A type
// that is unknown, or cannot place the cursor, is refused before anything is written.
void start_curses(Terminal::State& s) {
  s.screen = newterm(nullptr, s.out, s.in);
  if (!s.screen) refuse(terminal_type() + " is unknown.");
  set_term(s.screen);
  if (terminfo_string("cup").empty()) {
    tcsetattr(s.fd, TCSANOW, &s.saved);
    refuse(terminal_type() +
           " cannot place the cursor, so there is no screen to show the text on.");
  }
  s.alternate_screen = !terminfo_string("smcup").empty();
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
}

// Exactly the modes the decoder expects: bytes as typed, no signals from keys.
void set_key_modes(int fd) {
  termios modes{};
  tcgetattr(fd, &modes);
  modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &modes);
  def_prog_mode();
}

void choose_colours(Terminal::State& s) {
  if (!has_colors()) return;
  start_color();
  use_default_colors();  // what lies outside the 80x25 screen keeps the terminal's own colours
  s.colours = true;
  s.bright_colours = COLORS >= 16;
}

// The locale (set by the driver) says whether the terminal takes UTF-8.
void choose_glyphs(Terminal::State& s) {
  s.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int byte = 0; byte < 256; ++byte)
    s.glyphs[byte] = static_cast<wchar_t>(cp437_drawn(static_cast<uint8_t>(byte), s.utf8));
}

// The frame writer, where the terminal has all it needs: cursor addressing, a scroll region,
// scrolling both ways, save and restore of the cursor, an erase that paints the background
// (bce), colours, and no scrolling when the bottom right cell is written. Elsewhere curses draws.
void choose_writer(Terminal::State& s) {
  TermCaps caps;
  std::string cup = terminfo_string("cup"), csr = terminfo_string("csr"),
              setaf = terminfo_string("setaf"), setab = terminfo_string("setab");
  caps.clear = terminfo_string("clear");
  caps.sgr0 = terminfo_string("sgr0");
  caps.bold = terminfo_string("bold");
  caps.el = terminfo_string("el");
  caps.ind = terminfo_string("ind");
  caps.ri = terminfo_string("ri");
  caps.sc = terminfo_string("sc");
  caps.rc = terminfo_string("rc");
  caps.sixteen_colours = s.bright_colours;
  for (const std::string* cap : {&cup, &csr, &setaf, &setab, &caps.clear, &caps.sgr0, &caps.el,
                                 &caps.ind, &caps.ri, &caps.sc, &caps.rc}) {
    if (!usable(*cap)) return;
  }
  if (!s.colours || (!caps.sixteen_colours && !usable(caps.bold))) return;
  if (tigetflag("bce") <= 0 || (tigetflag("am") > 0 && tigetflag("xenl") <= 0)) return;
  caps.cup = [cup](int row, int col) { return with_params(cup, row, col); };
  caps.csr = [csr](int top, int bottom) { return with_params(csr, top, bottom); };
  caps.setaf = [setaf](int colour) { return with_params(setaf, colour); };
  caps.setab = [setab](int colour) { return with_params(setab, colour); };
  std::array<std::string, 256> glyphs;
  for (int byte = 0; byte < 256; ++byte)
    glyphs[byte] = utf8_encode(static_cast<char32_t>(s.glyphs[byte]));
  s.writer = std::make_unique<FrameWriter>(std::move(caps), std::move(glyphs));
  // curses draws nothing from here on but the size notice; let it start the screen now.
  erase();
  refresh();
}

void start_input(Terminal::State& s) {
  s.input = std::make_unique<KeyInput>(s.bytes, monotonic_ms,
                                       escape_delay_setting(std::getenv("ESCDELAY")), s.utf8);
}

// What a crash restores before the process dies: the colours, the cursor, the normal screen.
// The rows of the window, which curses may not have taken (see curses_can_hold).
int window_rows(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 ? size.ws_row : LINES;
}

// What a crash restores before the process dies: the colours, the cursor, scrolling over the
// whole window (the frame writer limits it to the text rows), the normal screen.
void arm_emergency_restore(const Terminal::State& s) {
  std::string whole_window =
      s.writer ? with_params(terminfo_string("csr"), 0, window_rows(s.fd) - 1) : "";
  set_emergency_restore(
      s.fd, s.saved,
      terminfo_string("sgr0") + terminfo_string("cnorm") + whole_window + terminfo_string("rmcup"));
}

}  // namespace

bool Terminal::available(std::string& why) {
  int fd = open_tty();
  if (fd < 0) {
    why = std::string("there is no terminal to show the text on (/dev/tty: ") +
          std::strerror(errno) + ")";
    return false;
  }
  if (!room_for_terminal(fd)) check_descriptors(errno);
  close(fd);
  return true;
}

Terminal::Terminal() = default;

Terminal::~Terminal() {
  stop();
}

void Terminal::start() {
  std::unique_ptr<State> s = open_terminal();
  start_curses(*s);
  state_ = std::move(s);
  undo_ = push_undo([this] { stop(); });
  set_key_modes(state_->fd);
  choose_colours(*state_);
  choose_glyphs(*state_);
  choose_writer(*state_);
  start_input(*state_);
  shown_.screen = nullptr;
  shown_.rows_stale = true;
  show_cursor(cursor_visible_);
  arm_emergency_restore(*state_);
}

void Terminal::stop() {
  std::unique_ptr<State> s = std::move(state_);
  if (!s) return;
  drop_undo(undo_);  // when the run is not ending: the Terminal goes away first
  if (s->writer) write_all(s->fd, s->writer->finish(window_rows(s->fd)));
  if (!s->alternate_screen) clear_for_the_prompt();
  endwin();  // the modes, the cursor and the normal screen as they were
  clear_emergency_restore();
  delscreen(s->screen);
  std::fclose(s->out);
  std::fclose(s->in);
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
  for (int row = 1; row <= Screen::rows; ++row) {
    Cell* shown = shown_.rows[row - 1];
    const Cell* now = &screen.at(1, row);
    if (!shown_.rows_stale && std::equal(now, now + Screen::cols, shown)) continue;
    cchar_t cells[Screen::cols];
    for (int col = 0; col < Screen::cols; ++col) cells[col] = state_->curses_cell(now[col]);
    mvadd_wchnstr(row - 1, 0, cells, Screen::cols);
    std::copy(now, now + Screen::cols, shown);
  }
  shown_.rows_stale = false;
  if (cursor_visible_) move(screen.wherey() - 1, screen.wherex() - 1);
}

// A terminal without an alternate screen would keep the last frame under the shell's prompt:
// clear it in the terminal's own colours (light grey on black on a console), as DOS did.
void Terminal::clear_for_the_prompt() {
  attrset(A_NORMAL);
  bkgdset(' ');
  clear();
  refresh();
}

// Short lines, so that the notice itself fits a small window.
void Terminal::paint_too_small_notice() {
  erase();
  shown_.rows_stale = true;
  std::string size = "This one is " + std::to_string(COLS) + "x" + std::to_string(LINES) + ".";
  mvaddstr(0, 0, "qorvamel needs 80x25.");
  mvaddstr(1, 0, size.c_str());
  mvaddstr(2, 0, "Enlarge it to go on.");
  mvaddstr(3, 0, "Esc leaves.");
}

// While the window is too small, only Esc and the break act: nothing else would be seen.
bool Terminal::notice_shown() const {
  return LINES < Screen::rows || COLS < Screen::cols;
}

void Terminal::present(const Screen& screen) {
  if (!state_) start();
  bool unchanged = &screen == shown_.screen && screen.generation() == shown_.generation;
  if (unchanged && shown_.bells == screen.bells()) return;
  shown_.screen = &screen;
  shown_.generation = screen.generation();
  FrameWriter* writer = state_->writer.get();
  if (notice_shown()) {
    if (writer) writer->forget();
    paint_too_small_notice();
  } else if (writer) {
    write_all(state_->fd, writer->frame(screen, cursor_visible_));
  } else {
    paint(screen);
  }
  for (; shown_.bells < screen.bells(); ++shown_.bells) beep();
  if (!writer || notice_shown()) refresh();
}

// Takes the window's new size, where curses can follow it (see curses_can_hold); else curses
// keeps the size it has, which it can still draw.
void Terminal::follow_resize() {
  winsize size{};
  if (ioctl(state_->fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      curses_can_hold(size.ws_row, size.ws_col))
    resize_term(size.ws_row, size.ws_col);
  erase();
  clearok(curscr, TRUE);
  shown_.rows_stale = true;
  if (state_->writer) {
    state_->writer->forget();
    arm_emergency_restore(*state_);  // for the window's new height
  }
  const Screen* screen = std::exchange(shown_.screen, nullptr);
  if (screen) present(*screen);
}

// Stopped by SIGTSTP: the terminal is handed back as at the end of the run (curses would hand
// it back with the scroll region still set), and on SIGCONT the modes and the frame return.
void Terminal::suspend() {
  if (state_->writer) write_all(state_->fd, state_->writer->finish(window_rows(state_->fd)));
  endwin();
  stop_here();
  clearok(curscr, TRUE);
  refresh();  // curses puts its modes and the alternate screen back
  if (state_->writer) state_->writer->forget();
  shown_.rows_stale = true;
  const Screen* screen = std::exchange(shown_.screen, nullptr);
  if (screen) present(*screen);
}

void Terminal::act_on_signals() {
  if (int sig = ending_signal()) end_by_signal(sig);
  if (state_ && take_suspend()) suspend();
  if (state_ && take_resize()) follow_resize();
}

int Terminal::wait_key() {
  if (!state_) start();
  for (;;) {
    act_on_signals();
    if (break_pending()) return key_break;
    std::optional<int> key = state_->input->next();
    if (key && (!notice_shown() || *key == key::esc)) return *key;
  }
}

bool Terminal::key_waiting() {
  if (!state_) start();
  act_on_signals();
  return state_->input->waiting();
}

void Terminal::discard_keys() {
  if (!state_) return;
  state_->input->discard();
  tcflush(state_->fd, TCIFLUSH);
}

void Terminal::show_cursor(bool visible) {
  cursor_visible_ = visible;
  if (!state_) return;
  curs_set(visible ? 1 : 0);
  leaveok(stdscr, visible ? FALSE : TRUE);  // a hidden cursor need not be put anywhere
}
