#include "console/posix/terminfo.h"

#include <curses.h>  // use_env and use_extended_names, which are terminfo's
#include <pthread.h>
#include <sys/resource.h>
#include <term.h>

#include <cstdlib>
#include <new>

#include "platform/errors.h"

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

// The terminal type's name, for the words of a refusal.
std::string type_name() {
  const char* term = std::getenv("TERM");
  return term && *term ? term : "(TERM is not set)";
}

// The entry read, by term.h's names for its capabilities.
Terminfo entry() {
  Terminfo info;
  TermCaps& caps = info.caps;
  caps.clear = capability(clear_screen);
  caps.sgr0 = capability(exit_attribute_mode);
  caps.bold = capability(enter_bold_mode);
  caps.rev = capability(enter_reverse_mode);
  caps.el = capability(clr_eol);
  caps.ind = capability(scroll_forward);
  caps.ri = capability(scroll_reverse);
  caps.sc = capability(save_cursor);
  caps.rc = capability(restore_cursor);
  caps.cup = parameterised<int, int>(capability(cursor_address));
  caps.csr = parameterised<int, int>(capability(change_scroll_region));
  if (max_colors >= 8) {
    caps.setaf = parameterised<int>(capability(set_a_foreground));
    caps.setab = parameterised<int>(capability(set_a_background));
  }
  caps.sixteen_colours = max_colors >= 16;
  caps.bce = back_color_erase;
  caps.last_column_wraps = auto_right_margin && !eat_newline_glitch;
  if (caps.last_column_wraps) {
    caps.wrap_off = capability(exit_am_mode);
    caps.wrap_on = capability(enter_am_mode);
  }
  info.enter_ca = capability(enter_ca_mode);
  info.exit_ca = capability(exit_ca_mode);
  info.keypad_off = capability(keypad_local);
  info.cursor_on = capability(cursor_normal);
  info.cursor_off = capability(cursor_invisible);
  info.ring = capability(bell);
  if (info.ring.empty()) info.ring = capability(flash_screen);  // as curses rings it
  info.alternate_screen = !info.enter_ca.empty();
  info.entry_rows = lines;
  info.entry_cols = columns;
  return info;
}

// What reading the entry gave: the entry, or why there is none.
struct Reading {
  explicit Reading(int terminal) : fd(terminal) {}

  int fd;
  std::optional<Terminfo> info;
  std::string why;
  bool out_of_memory = false;
};

// The library takes some tens of KB of the heap to read an entry (about 24 KB for the largest
// installed here), and where one of its allocations fails it says the type is unknown, or ends
// the process in its own words: so ten times that room is made sure of first, and memory that
// runs out is found there.
constexpr size_t entry_room = 256 * 1024;

void read_entry(Reading& r) try {
  void* volatile room = std::malloc(entry_room);  // volatile: the call is made
  if (!room) {
    r.out_of_memory = true;
    return;
  }
  std::free(room);
  use_env(FALSE);             // LINES and COLUMNS may be stale: the terminal says its size
  use_extended_names(FALSE);  // none of them is used, and reading them costs most of the entry
  int error = 0;
  if (setupterm(nullptr, r.fd, &error) != OK) {
    r.why = "the terminal type " + type_name() + " is unknown.";
    return;
  }
  r.info = entry();
  del_curterm(cur_term);
  if (!r.info->caps.cup) {
    r.info.reset();
    r.why = "the terminal type " + type_name() +
            " cannot place the cursor, so there is no screen to show the text on.";
  }
} catch (const std::bad_alloc&) {
  r.out_of_memory = true;
}

// Reading an entry takes tens of KB of stack (its file is read into buffers there), more than a
// small stack limit (ulimit -s 64) leaves: there it is read on a thread with a stack of its own.
constexpr size_t reading_stack = 512 * 1024;

void* read_on_thread(void* reading) {
  read_entry(*static_cast<Reading*>(reading));
  return nullptr;
}

// Reads on this thread, or where its stack is small on another.
void read_with_stack(Reading& reading) {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur >= reading_stack)
    return read_entry(reading);
  pthread_attr_t attributes;
  pthread_t thread;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, reading_stack);
  const bool started = pthread_create(&thread, &attributes, read_on_thread, &reading) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return read_entry(reading);  // no thread to be had: the stack may do
  pthread_join(thread, nullptr);
}

}  // namespace

std::optional<Terminfo> read_terminfo(int fd, std::string& why) {
  Reading reading(fd);
  read_with_stack(reading);
  if (reading.out_of_memory)
    out_of_memory(Place::read_terminal, "the terminfo entry of " + type_name());
  why = std::move(reading.why);
  return std::move(reading.info);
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
