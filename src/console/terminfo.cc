#include "console/terminfo.h"

#include <curses.h>  // use_env and use_extended_names, which are terminfo's
#include <pthread.h>
#include <sys/resource.h>
#include <term.h>

#include <cstdlib>

namespace {

// A string capability of the entry read (one of term.h's names for them), without padding:
// empty when the entry lacks it or cancels it. Padding is a delay for terminals on slow serial
// lines, which a terminal program does not need.
std::string capability(const char* cap) {
  if (!cap || cap == reinterpret_cast<const char*>(-1)) return "";
  std::string out(cap);
  for (size_t at; (at = out.find("$<")) != std::string::npos;) {
    const size_t end = out.find('>', at);
    if (end == std::string::npos) break;
    out.erase(at, end + 1 - at);
  }
  return out;
}

// A parameterised capability as a function of its parameters, filled in by the library; none
// where the entry lacks it. The library takes as many parameters as the capability names, up to
// nine: those not given are 0.
template <typename... Params>
std::function<std::string(Params...)> parameterised(const std::string& format) {
  if (format.empty()) return nullptr;
  return [format](Params... params) {
    const int p[9] = {params...};
    return capability(tiparm(format.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]));
  };
}

// The terminal type, for a refusal.
std::string terminal_type() {
  const char* term = std::getenv("TERM");
  return std::string("the terminal type ") + (term && *term ? term : "(TERM is not set)");
}

// The entry read (term.h's names), as text.
EntryText entry_text() {
  EntryText t;
  t.clear = capability(clear_screen);
  t.sgr0 = capability(exit_attribute_mode);
  t.bold = capability(enter_bold_mode);
  t.rev = capability(enter_reverse_mode);
  t.el = capability(clr_eol);
  t.ind = capability(scroll_forward);
  t.ri = capability(scroll_reverse);
  t.sc = capability(save_cursor);
  t.rc = capability(restore_cursor);
  t.smam = capability(enter_am_mode);
  t.rmam = capability(exit_am_mode);
  t.cup = capability(cursor_address);
  t.csr = capability(change_scroll_region);
  t.setaf = capability(set_a_foreground);
  t.setab = capability(set_a_background);
  t.smcup = capability(enter_ca_mode);
  t.rmcup = capability(exit_ca_mode);
  t.rmkx = capability(keypad_local);
  t.cnorm = capability(cursor_normal);
  t.civis = capability(cursor_invisible);
  t.bel = capability(bell);
  t.flash = capability(flash_screen);
  t.colors = max_colors;
  t.rows = lines;
  t.cols = columns;
  t.am = auto_right_margin;
  t.bce = back_color_erase;
  t.xenl = eat_newline_glitch;
  return t;
}

std::optional<Terminfo> read_entry(int fd, std::string& why) {
  use_env(FALSE);             // LINES and COLUMNS may be stale: the terminal says its size
  use_extended_names(FALSE);  // none of them is used, and reading them costs most of the entry
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) {
    why = terminal_type() + " is unknown.";
    return std::nullopt;
  }
  const EntryText text = entry_text();
  del_curterm(cur_term);
  if (text.cup.empty()) {
    why = terminal_type() + " cannot place the cursor, so there is no screen to show the text on.";
    return std::nullopt;
  }
  return terminfo_of(text);
}

// Reading an entry takes tens of KB of stack (its file is read into buffers there), more than a
// small stack limit (ulimit -s 64) leaves: there it is read on a thread with a stack of its own.
constexpr size_t reading_stack = 512 * 1024;

struct Reading {
  int fd;
  std::string why;
  std::optional<Terminfo> info;
};

void* read_on_thread(void* reading) {
  auto& r = *static_cast<Reading*>(reading);
  r.info = read_entry(r.fd, r.why);
  return nullptr;
}

}  // namespace

std::optional<Terminfo> read_terminfo(int fd, std::string& why) {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur >= reading_stack)
    return read_entry(fd, why);
  Reading reading{fd, {}, std::nullopt};
  pthread_attr_t attributes;
  pthread_t thread;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, reading_stack);
  const bool started = pthread_create(&thread, &attributes, read_on_thread, &reading) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return read_entry(fd, why);  // no thread to be had: the stack may do
  pthread_join(thread, nullptr);
  why = std::move(reading.why);
  return std::move(reading.info);
}

Terminfo terminfo_of(const EntryText& text) {
  Terminfo info;
  info.text = text;
  TermCaps& caps = info.caps;
  caps.clear = text.clear;
  caps.sgr0 = text.sgr0;
  caps.bold = text.bold;
  caps.rev = text.rev;
  caps.el = text.el;
  caps.ind = text.ind;
  caps.ri = text.ri;
  caps.sc = text.sc;
  caps.rc = text.rc;
  caps.cup = parameterised<int, int>(text.cup);
  caps.csr = parameterised<int, int>(text.csr);
  if (text.colors >= 8) {
    caps.setaf = parameterised<int>(text.setaf);
    caps.setab = parameterised<int>(text.setab);
  }
  caps.sixteen_colours = text.colors >= 16;
  caps.bce = text.bce;
  caps.last_column_wraps = text.am && !text.xenl;
  if (caps.last_column_wraps) {
    caps.wrap_off = text.rmam;
    caps.wrap_on = text.smam;
  }
  info.enter_ca = text.smcup;
  info.exit_ca = text.rmcup;
  info.keypad_off = text.rmkx;
  info.cursor_on = text.cnorm;
  info.cursor_off = text.civis;
  info.ring = text.bel.empty() ? text.flash : text.bel;  // as curses rings it
  info.alternate_screen = !info.enter_ca.empty();
  info.entry_rows = text.rows;
  info.entry_cols = text.cols;
  return info;
}

std::string Terminfo::start(int rows) const {
  return enter_ca + (caps.csr ? caps.csr(0, rows - 1) : "") + caps.sgr0 + keypad_off;
}

std::string Terminfo::end(int rows, bool cursor_was_shown) const {
  std::string out = caps.clear + caps.cup(alternate_screen ? rows - 1 : 0, 0);
  if (!cursor_was_shown) out += cursor_on;
  return out + exit_ca + keypad_off;
}

std::string Terminfo::emergency_end(int rows) const {
  return caps.sgr0 + cursor_on + (caps.csr ? caps.csr(0, rows - 1) : "") + exit_ca;
}
