// The entries of the common terminal types, as their terminfo says them, so that the first
// frame need not wait for the entry to be read.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/terminfo.h"

namespace {

struct Known {
  const char* name;
  EntryText (*text)();
};

// What the xterm and screen families share.
EntryText ansi_base() {
  EntryText t;
  t.bold = "\x1b[1m";
  t.rev = "\x1b[7m";
  t.el = "\x1b[K";
  t.ind.assign(1, '\n');  // one character: assigning a literal trips a false -Wrestrict
  t.ri = "\x1bM";
  t.sc =
      "\x1b"
      "7";
  t.rc =
      "\x1b"
      "8";
  t.cup = "\x1b[%i%p1%d;%p2%dH";
  t.csr = "\x1b[%i%p1%d;%p2%dr";
  t.rmkx = "\x1b[?1l\x1b>";
  t.civis = "\x1b[?25l";
  t.bel.assign(1, '\a');
  t.rows = 24;
  t.cols = 80;
  t.am = t.xenl = true;
  return t;
}

const char* const kEightSetaf = "\x1b[3%p1%dm";
const char* const kEightSetab = "\x1b[4%p1%dm";
const char* const kWideSetaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
const char* const kWideSetab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

EntryText xterm(int colors) {
  EntryText t = ansi_base();
  t.clear = "\x1b[H\x1b[2J";
  t.sgr0 = "\x1b(B\x1b[m";
  t.smam = "\x1b[?7h";
  t.rmam = "\x1b[?7l";
  t.smcup = "\x1b[?1049h\x1b[22;0;0t";
  t.rmcup = "\x1b[?1049l\x1b[23;0;0t";
  t.cnorm = "\x1b[?12l\x1b[?25h";
  t.flash = "\x1b[?5h\x1b[?5l";
  t.colors = colors;
  t.setaf = colors > 8 ? kWideSetaf : kEightSetaf;
  t.setab = colors > 8 ? kWideSetab : kEightSetab;
  t.bce = true;
  return t;
}

// screen and tmux.
EntryText multiplexer(int colors) {
  EntryText t = ansi_base();
  t.clear = "\x1b[H\x1b[J";
  t.sgr0 = "\x1b[m\x0f";
  t.smcup = "\x1b[?1049h";
  t.rmcup = "\x1b[?1049l";
  t.cnorm = "\x1b[34h\x1b[?25h";
  t.flash = "\x1bg";
  t.colors = colors;
  t.setaf = colors > 8 ? kWideSetaf : kEightSetaf;
  t.setab = colors > 8 ? kWideSetab : kEightSetab;
  return t;
}

EntryText linux_console() {
  EntryText t = ansi_base();
  t.clear = "\x1b[H\x1b[J";
  t.sgr0 = "\x1b[m\x0f";
  t.smam = "\x1b[?7h";
  t.rmam = "\x1b[?7l";
  t.rmkx.clear();
  t.civis = "\x1b[?25l\x1b[?1c";
  t.cnorm = "\x1b[?25h\x1b[?0c";
  t.flash = "\x1b[?5h\x1b[?5l";
  t.colors = 8;
  t.setaf = kEightSetaf;
  t.setab = kEightSetab;
  t.rows = t.cols = -1;  // the console's size is the console's
  t.bce = true;
  return t;
}

EntryText vt100() {
  EntryText t = ansi_base();
  t.clear = "\x1b[H\x1b[J";
  t.sgr0 = "\x1b[m\x0f";
  t.smam = "\x1b[?7h";
  t.rmam = "\x1b[?7l";
  t.civis.clear();
  return t;
}

// Each entry is made only when its type is the one asked for.
constexpr Known kKnown[] = {
    {"xterm-256color", [] { return xterm(256); }},
    {"xterm", [] { return xterm(8); }},
    {"tmux-256color", [] { return multiplexer(256); }},
    {"screen", [] { return multiplexer(8); }},
    {"screen-256color", [] { return multiplexer(256); }},
    {"linux", linux_console},
    {"vt100", vt100},
};

// Whether dir holds a compiled entry for name, under its first letter or, where file names
// ignore case, that letter's hex code.
bool entry_file_in(std::string_view dir, const char* name, bool by_hex) {
  if (dir.empty()) return false;
  constexpr char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(name[0]);
  const char hex[] = {kHex[first >> 4], kHex[first & 15]};
  std::string path;
  path.reserve(dir.size() + std::strlen(name) + 4);
  path.append(dir).append(1, '/');
  path.append(by_hex ? std::string_view(hex, 2) : std::string_view(name, 1)).append(1, '/');
  path.append(name);
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether an entry named name is installed where terminfo looks: the system's places, TERMINFO,
// ~/.terminfo, TERMINFO_DIRS (an empty part standing for the system's places). Any of them will
// do, so the likeliest come first.
bool entry_installed(const char* name) {
  constexpr const char* kSystem[] = {"/lib/terminfo", "/usr/share/terminfo", "/etc/terminfo"};
  for (bool by_hex : {false, true}) {
    for (const char* dir : kSystem)
      if (entry_file_in(dir, name, by_hex)) return true;
    if (const char* dir = std::getenv("TERMINFO"); dir && entry_file_in(dir, name, by_hex))
      return true;
    if (const char* home = std::getenv("HOME");
        home && *home && entry_file_in(std::string(home) + "/.terminfo", name, by_hex))
      return true;
    if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
      const std::string_view all(dirs);
      for (size_t from = 0; from <= all.size();) {
        const size_t colon = std::min(all.find(':', from), all.size());
        if (entry_file_in(all.substr(from, colon - from), name, by_hex)) return true;
        from = colon + 1;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<Terminfo> promised_terminfo() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return std::nullopt;
  for (const Known& k : kKnown)
    if (std::strcmp(k.name, term) == 0)
      return entry_installed(term) ? std::optional(terminfo_of(k.text())) : std::nullopt;
  return std::nullopt;
}
