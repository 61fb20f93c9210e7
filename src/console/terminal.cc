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
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/framewriter.h"
#include "console/glyphs.h"
#include "console/keyinput.h"
#include "console/keys.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/run.h"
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

// A string capability of the entry in use (one of term.h's names for them): empty when the
// entry lacks it or cancels it.
std::string terminfo_string(const char* cap) {
  return cap && cap != reinterpret_cast<const char*>(-1) ? cap : "";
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
  explicit State(int tty) : fd(tty) { pending.reserve(8 * 1024); }  // room for a whole frame

  int fd;
  termios saved{};
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* screen = nullptr;      // null: the frame writer draws all, on terminfo alone
  TERMINAL* terminfo = nullptr;  // the entry read for the frame writer, when curses is not started
  int rows = 0, cols = 0;        // the window, where curses does not keep it
  std::string pending;           // bytes for the terminal that go with the next write
  bool notice_drawn = false;     // the size notice is what the terminal shows
  int cursor_shown = -1;         // the cursor as last set; -1: not set yet
  bool utf8 = false;
  bool alternate_screen = false;  // what is shown goes away with the normal screen's return
  bool colours = false;
  bool bright_colours = false;
  short pairs[16][8] = {};
  short next_pair = 1;
  std::array<char32_t, 256> glyphs{};  // what draws each code page 437 byte
  TtyBytes bytes{fd};
  std::unique_ptr<KeyInput> input;
  std::unique_ptr<FrameWriter> writer;                             // null: curses draws the frames
  std::unique_ptr<std::array<Screen::Row, Screen::rows>> painted;  // the rows curses was handed

  void send(const std::string& bytes);

  cchar_t curses_cell(const Cell& cell);
};

namespace {

// The terminal and the modes it has now.
std::unique_ptr<Terminal::State> open_terminal() {
  int fd = open_tty();
  if (fd < 0) fail_run("there is no terminal to show the text on");
  auto s = std::make_unique<Terminal::State>(fd);
  if (tcgetattr(fd, &s->saved) != 0) fail_run("there is no terminal to show the text on");
  return s;
}

// The terminal type, for a refusal.
std::string terminal_type() {
  const char* term = std::getenv("TERM");
  return std::string("the terminal type ") + (term && *term ? term : "(TERM is not set)");
}

// Reads the terminal's terminfo entry. A type that is unknown, or cannot place the cursor, is
// refused before anything is written.
void read_terminfo(Terminal::State& s) {
  use_extended_names(FALSE);  // none of them is used, and reading them costs most of the entry
  int error = 0;
  if (setupterm(nullptr, s.fd, &error) != OK) fail_run(terminal_type() + " is unknown.");
  s.terminfo = cur_term;
  if (terminfo_string(cursor_address).empty())
    fail_run(terminal_type() +
             " cannot place the cursor, so there is no screen to show the text on.");
  s.alternate_screen = !terminfo_string(enter_ca_mode).empty();
  s.rows = LINES;
  s.cols = COLS;
}

// Colours as curses would find them (has_colors, COLORS), from the entry alone.
void choose_terminfo_colours(Terminal::State& s) {
  auto has = [](const char* cap) { return !terminfo_string(cap).empty(); };
  bool settable = (has(set_a_foreground) && has(set_a_background)) ||
                  (has(set_foreground) && has(set_background)) || has(set_color_pair);
  s.colours = max_colors >= 0 && max_pairs >= 0 && settable;
  s.bright_colours = max_colors >= 16;
}

// Starts curses, for terminals the frame writer cannot draw on; it reads the entry anew.
void start_curses(Terminal::State& s) {
  del_curterm(s.terminfo);
  s.terminfo = nullptr;
  s.out = tty_stream(s.fd, "w");
  s.in = s.out ? tty_stream(s.fd, "r") : nullptr;
  if (!s.in) check_descriptors(errno);
  if (!s.in) fail_run(std::string("cannot use the terminal: ") + std::strerror(errno));
  s.painted = std::make_unique<std::array<Screen::Row, Screen::rows>>();
  s.screen = newterm(nullptr, s.out, s.in);
  if (!s.screen) fail_run(terminal_type() + " is unknown.");
  set_term(s.screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
}

// Exactly the modes the decoder expects: bytes as typed, no signals from keys; and line feeds
// sent as they are (the frame writer scrolls with them), as curses leaves them.
void set_key_modes(int fd) {
  termios modes{};
  tcgetattr(fd, &modes);
  modes.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
  modes.c_oflag &= ~ONLCR;
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &modes);
}

void choose_colours(Terminal::State& s) {
  if (!has_colors()) return;
  start_color();
  use_default_colors();  // what lies outside the 80x25 screen keeps the terminal's own colours
  s.colours = true;
  s.bright_colours = COLORS >= 16;
}

// The user's character set decides how glyphs are drawn and typed characters read; nothing else
// of the locale is used. Loading it takes longer than drawing a frame, so the first frame goes
// out on what the locale's name says, and the locale is loaded right after it (see
// Terminal::settle_glyphs).
bool locale_loaded = false;

void load_locale() {
  std::setlocale(LC_CTYPE, "");
  locale_loaded = true;
}

// Whether the locale the environment names is a UTF-8 one, by its name alone: the first of
// LC_ALL, LC_CTYPE and LANG that is set, with UTF-8 for its codeset ("en_GB.UTF-8", "C.utf8").
bool locale_name_says_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view name(value);
    const size_t dot = name.find('.');
    if (dot == name.npos) return false;
    std::string codeset;  // as the C library compares codesets: letters and digits, lower case
    for (char ch : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
      if (std::isalnum(static_cast<unsigned char>(ch)))
        codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return codeset == "utf8";
  }
  return false;
}

// Glyphs in UTF-8 where the character set is UTF-8. Before the locale is loaded its name
// decides, and each glyph is taken to be one column wide (cp437_drawn asks the locale).
void choose_glyphs(Terminal::State& s) {
  s.utf8 =
      locale_loaded ? std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 : locale_name_says_utf8();
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<uint8_t>(byte);
    s.glyphs[byte] = !locale_loaded && s.utf8 ? cp437_unicode(code) : cp437_drawn(code, s.utf8);
  }
}

// The frame writer, where the terminal has all it needs: cursor addressing, a scroll region,
// scrolling both ways, save and restore of the cursor, an erase that paints the background
// (bce), colours, and no scrolling when the bottom right cell is written. Elsewhere curses draws.
void choose_writer(Terminal::State& s, ScrollRegion region) {
  TermCaps caps;
  std::string cup = terminfo_string(cursor_address), csr = terminfo_string(change_scroll_region),
              setaf = terminfo_string(set_a_foreground), setab = terminfo_string(set_a_background);
  caps.clear = terminfo_string(clear_screen);
  caps.sgr0 = terminfo_string(exit_attribute_mode);
  caps.bold = terminfo_string(enter_bold_mode);
  caps.el = terminfo_string(clr_eol);
  caps.ind = terminfo_string(scroll_forward);
  caps.ri = terminfo_string(scroll_reverse);
  caps.sc = terminfo_string(save_cursor);
  caps.rc = terminfo_string(restore_cursor);
  caps.sixteen_colours = s.bright_colours;
  for (const std::string* cap : {&cup, &csr, &setaf, &setab, &caps.clear, &caps.sgr0, &caps.el,
                                 &caps.ind, &caps.ri, &caps.sc, &caps.rc}) {
    if (!usable(*cap)) return;
  }
  if (!s.colours || (!caps.sixteen_colours && !usable(caps.bold))) return;
  if (!back_color_erase || (auto_right_margin && !eat_newline_glitch)) return;
  caps.cup = [cup](int row, int col) { return with_params(cup, row, col); };
  caps.csr = [csr](int top, int bottom) { return with_params(csr, top, bottom); };
  caps.setaf = [setaf](int colour) { return with_params(setaf, colour); };
  caps.setab = [setab](int colour) { return with_params(setab, colour); };
  s.writer = std::make_unique<FrameWriter>(std::move(caps), region);
  s.writer->set_glyphs(s.glyphs);
}

// What curses sends as it starts, for the frame writer: the alternate screen, scrolling over the
// whole window, plain colours, the keypad in its normal mode.
std::string writer_start(const Terminal::State& s) {
  return terminfo_string(enter_ca_mode) +
         with_params(terminfo_string(change_scroll_region), 0, s.rows - 1) +
         terminfo_string(exit_attribute_mode) + terminfo_string(keypad_local);
}

// What curses sends as it ends, after the frame writer's finish: a terminal without an alternate
// screen cleared in its own colours (see clear_for_the_prompt), the cursor on the bottom row and
// visible, the normal screen, the keypad in its normal mode.
std::string writer_end(const Terminal::State& s) {
  std::string out = s.alternate_screen
                        ? ""
                        : terminfo_string(exit_attribute_mode) + terminfo_string(clear_screen);
  out += with_params(terminfo_string(cursor_address), s.rows - 1, 0);
  if (s.cursor_shown != 1) out += terminfo_string(cursor_normal);
  return out + terminfo_string(exit_ca_mode) + terminfo_string(keypad_local);
}

void start_input(Terminal::State& s) {
  s.input = std::make_unique<KeyInput>(s.bytes, monotonic_ms,
                                       escape_delay_setting(std::getenv("ESCDELAY")), s.utf8);
}

// The rows of the window now, which a resize not yet acted on may have changed.
int window_rows(const Terminal::State& s) {
  winsize size{};
  return ioctl(s.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 ? size.ws_row : s.rows;
}

// What a crash restores before the process dies: the colours, the cursor, scrolling over the
// whole window (the frame writer limits it to the text rows), the normal screen.
void arm_emergency_restore(const Terminal::State& s) {
  std::string whole_window =
      s.writer ? with_params(terminfo_string(change_scroll_region), 0, window_rows(s) - 1) : "";
  set_emergency_restore(s.fd, s.saved,
                        terminfo_string(exit_attribute_mode) + terminfo_string(cursor_normal) +
                            whole_window + terminfo_string(exit_ca_mode));
}

// Short lines, so that the notice itself fits a small window.
std::vector<std::string> too_small_notice(int cols, int rows) {
  return {"qorvamel needs 80x25.",
          "This one is " + std::to_string(cols) + "x" + std::to_string(rows) + ".",
          "Enlarge it to go on.", "Esc leaves."};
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

Terminal::Terminal(ScrollRegion region) : region_(region) {}

Terminal::~Terminal() {
  stop();
}

// Where the frame writer can draw, terminfo alone is started (curses' windows cost more to set
// up than the first frame); elsewhere curses.
void Terminal::start() {
  std::unique_ptr<State> s = open_terminal();
  read_terminfo(*s);
  choose_terminfo_colours(*s);
  choose_glyphs(*s);
  choose_writer(*s, region_);
  if (!s->writer) {
    load_locale();  // curses draws wide characters by it
    choose_glyphs(*s);
    start_curses(*s);
  }
  state_ = std::move(s);
  undo_ = push_undo([this] { stop(); });
  set_key_modes(state_->fd);
  if (state_->writer) {
    state_->pending += writer_start(*state_);
  } else {
    def_prog_mode();
    choose_colours(*state_);
  }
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
  if (s->writer) {
    s->rows = window_rows(*s);
    s->send(s->writer->finish(s->rows) + writer_end(*s));
    tcsetattr(s->fd, TCSADRAIN, &s->saved);
    clear_emergency_restore();
    del_curterm(s->terminfo);
  } else {
    if (!s->alternate_screen) clear_for_the_prompt();
    endwin();  // the modes, the cursor and the normal screen as they were
    clear_emergency_restore();
    delscreen(s->screen);
    std::fclose(s->out);
    std::fclose(s->in);
  }
  close(s->fd);
}

void Terminal::State::send(const std::string& bytes) {
  pending += bytes;
  write_all(fd, pending);
  pending.clear();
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
  wchar_t text[2] = {static_cast<wchar_t>(glyphs[cell.ch]), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  return cc;
}

// Hands curses the rows that changed since the last paint.
void Terminal::paint(const Screen& screen) {
  for (int row = 0; row < Screen::rows; ++row) {
    Screen::Row& shown = (*state_->painted)[row];
    const Screen::Row& now = screen.cells()[row];
    if (!shown_.rows_stale && now == shown) continue;
    cchar_t cells[Screen::cols];
    for (int col = 0; col < Screen::cols; ++col) cells[col] = state_->curses_cell(now[col]);
    mvadd_wchnstr(row, 0, cells, Screen::cols);
    shown = now;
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
  std::vector<std::string> text = too_small_notice(COLS, LINES);
  for (int row = 0; row < static_cast<int>(text.size()); ++row) mvaddstr(row, 0, text[row].c_str());
}

// While the window is too small, only Esc and the break act: nothing else would be seen.
bool Terminal::notice_shown() const {
  int rows = state_->writer ? state_->rows : LINES, cols = state_->writer ? state_->cols : COLS;
  return rows < Screen::rows || cols < Screen::cols;
}

void Terminal::present(const Screen& screen) {
  if (!state_) start();
  bool unchanged = &screen == shown_.screen && screen.generation() == shown_.generation;
  if (unchanged && shown_.bells == screen.bells()) return;
  shown_.screen = &screen;
  shown_.generation = screen.generation();
  if (state_->writer) {
    write_frame(screen);
    if (!locale_loaded) settle_glyphs(screen);
    return;
  }
  if (notice_shown()) {
    paint_too_small_notice();
  } else {
    paint(screen);
  }
  for (; shown_.bells < screen.bells(); ++shown_.bells) beep();
  refresh();
}

// After the first frame: the locale is loaded, and if it draws glyphs otherwise than its name
// said (a locale that is not installed is plain ASCII), the frame is drawn again at once.
void Terminal::settle_glyphs(const Screen& screen) {
  State& s = *state_;
  const bool utf8 = s.utf8;
  const std::array<char32_t, 256> guessed = s.glyphs;
  load_locale();
  choose_glyphs(s);
  if (s.utf8 != utf8) start_input(s);
  if (s.glyphs == guessed) return;
  s.writer->set_glyphs(s.glyphs);
  write_frame(screen);
}

// The frame, or the size notice, and the bells, in one write.
void Terminal::write_frame(const Screen& screen) {
  State& s = *state_;
  if (!notice_shown()) {
    s.pending += s.writer->frame(screen, cursor_visible_);
    s.notice_drawn = false;
  } else if (!s.notice_drawn) {
    s.pending += s.writer->notice(too_small_notice(s.cols, s.rows), s.rows, s.cols);
    s.notice_drawn = true;
  }
  if (shown_.bells < screen.bells()) {
    std::string ring = terminfo_string(bell);  // as curses rings it: the bell, else a flash
    if (ring.empty()) ring = terminfo_string(flash_screen);
    for (; shown_.bells < screen.bells(); ++shown_.bells) s.pending += ring;
  }
  s.send("");
}

// Takes the window's new size, where curses can follow it (see curses_can_hold); else curses
// keeps the size it has, which it can still draw.
void Terminal::follow_resize() {
  winsize size{};
  bool known = ioctl(state_->fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  if (state_->writer) {
    if (known) {
      state_->rows = size.ws_row;
      state_->cols = size.ws_col;
    }
    state_->writer->forget();
    state_->notice_drawn = false;
    arm_emergency_restore(*state_);  // for the window's new height
  } else {
    if (known && curses_can_hold(size.ws_row, size.ws_col)) resize_term(size.ws_row, size.ws_col);
    erase();
    clearok(curscr, TRUE);
    shown_.rows_stale = true;
  }
  const Screen* screen = std::exchange(shown_.screen, nullptr);
  if (screen) present(*screen);
}

// Stopped by SIGTSTP: the terminal is handed back as at the end of the run (curses would hand
// it back with the scroll region still set), and on SIGCONT the modes and the frame return.
void Terminal::suspend() {
  State& s = *state_;
  if (s.writer) {
    s.send(s.writer->finish(window_rows(s)) + writer_end(s));
    tcsetattr(s.fd, TCSADRAIN, &s.saved);
    stop_here();
    set_key_modes(s.fd);
    s.pending += writer_start(s);
    s.cursor_shown = -1;
    s.notice_drawn = false;
    show_cursor(cursor_visible_);
  } else {
    endwin();
    stop_here();
    clearok(curscr, TRUE);
    refresh();  // curses puts its modes and the alternate screen back
  }
  shown_.rows_stale = true;
  const Screen* screen = std::exchange(shown_.screen, nullptr);
  if (screen) present(*screen);
  if (!s.pending.empty()) s.send("");  // nothing presented yet: the modes come back at once
}

void Terminal::act_on_signals() {
  act_on_ending_signal();
  if (state_ && take_suspend()) suspend();
  if (state_ && take_resize()) follow_resize();
}

int Terminal::wait_key() {
  if (!state_) start();
  if (!state_->pending.empty()) state_->send("");
  for (;;) {
    act_on_signals();
    if (break_pending()) return key_break;
    std::optional<int> key = state_->input->next();
    if (key && (!notice_shown() || *key == key::esc)) return *key;
  }
}

bool Terminal::key_waiting() {
  if (!state_) start();
  if (!state_->pending.empty()) state_->send("");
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
  if (state_->writer) {  // goes with the next write, as curses' change goes with its next refresh
    if (state_->cursor_shown != static_cast<int>(visible))
      state_->pending += terminfo_string(visible ? cursor_normal : cursor_invisible);
    state_->cursor_shown = visible;
    return;
  }
  curs_set(visible ? 1 : 0);
  leaveok(stdscr, visible ? FALSE : TRUE);  // a hidden cursor need not be put anywhere
}
