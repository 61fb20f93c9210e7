// Test tool for the DOS tier: what the generated unit shows, worked on our own Screen model, and
// its comparison with what DOS showed.
//
//   dos_model job KEY...                   the harness's job file for a run of scroll
//   dos_model scroll [--portable] [--codepage PAGE] TEXT DUMP EXPECT KEY...
//   dos_model linhas [--codepage PAGE] TEXT DUMP CURSORS N...
//   dos_model screen [--portable] [--size COLSxROWS] [--codepage PAGE] TEXT KEY...
//
// PAGE is the code page the text is stored in, as --codepage takes it (437 unless given).
// KEY is one of up down pgup pgdn home end enter esc backspace ctrlu space (and for a unit with
// topics tab shifttab f1 altf1 ctrlpgdn ctrlpgup), window=COLSxROWS (the
// window takes that size: for screen), U+XXXX (that character typed on a Unicode terminal: for
// screen), or a word typed character by character. The DOS unit's
// scroll is modelled on its own; with --portable, the portable unit's, which is the viewer's
// pager (viewer/pager.h) under the unit's bars: its letters, its search, its rows written without
// a line end, in any window. scroll checks DUMP (the screen once the keys were handled, then the
// screen after Esc) against the model of the unit's scroll for the text file TEXT, and the DOS
// unit's text rows and indicator against the viewer's. EXPECT says where DOS and the viewer part:
//   same          nowhere: DOS shows the model's screen, whose text and indicator are the viewer's
//   indicator=N   DOS shows the indicator N, worked in doubles, where the viewer shows another
//   scrolled      a writeln on row 24 scrolled the DOS screen; the viewer writes no line end there
// linhas checks, for each N, the screen and the cursor (CURSORS: "N column row" lines) after
// clrscr and linhas(N). Prints what differs, and exits 1 when anything does.
// screen prints the model's screen once the keys were handled, as a terminal draws it, for the
// Linux tier: its rows of text in UTF-8 (25 at 80x25, the default size), then its rows of colours
// (a foreground and a background hex digit per cell).

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/posix/glyphs.h"
#include "platform/codepages.h"
#include "platform/utf8.h"
#include "scripted_backend.h"
#include "text/loader.h"
#include "viewer/indicator.h"
#include "viewer/layout.h"
#include "viewer/pager.h"
#include "viewer/viewfile.h"

namespace {

constexpr Layout dos(Screen::dos_rows);
constexpr WindowSize dos_size{Screen::dos_rows, Screen::dos_cols};
constexpr int dump_bytes = Screen::dos_cols * Screen::dos_rows * 2;

CodePage text_page = CodePage::cp437;  // the code page the text is stored in: --codepage

struct Key {
  int dos;   // the key as the Console gives it (console/keys.h); key_resize: a window
  int bios;  // the key as the BIOS keyboard buffer holds it: scan code * 256 + char code
  WindowSize size = {};  // the window's new size, for key_resize
};

// The keys of a word: a named key, a window's new size, or the characters typed.
std::vector<Key> keys_named(const std::string& name) {
  static const std::map<std::string, Key> named = {
      {"up", {key::up, key::scan_up << 8}},
      {"down", {key::down, key::scan_down << 8}},
      {"pgup", {key::pgup, key::scan_pgup << 8}},
      {"pgdn", {key::pgdn, key::scan_pgdn << 8}},
      {"home", {key::home, key::scan_home << 8}},
      {"end", {key::end, key::scan_end << 8}},
      {"enter", {key::enter, 0x1C00 | key::enter}},
      {"esc", {key::esc, 0x0100 | key::esc}},
      {"backspace", {key::backspace, 0x0E00 | key::backspace}},
      {"ctrlu", {key::ctrl_u, 0x1600 | key::ctrl_u}},
      {"space", {' ', 0x3900 | ' '}},
      {"tab", {'\t', 0x0F00 | '\t'}},
      {"shifttab", {key::shift_tab, key::scan_shift_tab << 8}},
      {"f1", {key::f1, key::scan_f1 << 8}},
      {"altf1", {key::alt_f1, key::scan_alt_f1 << 8}},
      {"ctrlpgdn", {key::ctrl_pgdn, key::scan_ctrl_pgdn << 8}},
      {"ctrlpgup", {key::ctrl_pgup, key::scan_ctrl_pgup << 8}},
  };
  if (auto found = named.find(name); found != named.end()) return {found->second};
  if (name.starts_with("window=")) return {{key_resize, 0, size_named(name.substr(7))}};
  if (name.starts_with("U+") && name.size() > 2)  // a character typed on a Unicode terminal
    return {{typed_char(static_cast<char32_t>(std::stoul(name.substr(2), nullptr, 16))), 0}};
  std::vector<Key> typed;
  for (unsigned char ch : name) typed.push_back({ch, ch});
  return typed;
}

// The unit's statusbars, as its two bars.
void unit_top_bar(Console& c) {
  c.textbackground(lightgray);
  c.textcolor(black);
  c.gotoxy(1, topstatusline);
  c.clreol();
  c.gotoxy(25, topstatusline);
  c.write("On-line help for");
  c.textcolor(red);
  c.write(" YOUR PROGRAM");
}

void unit_command_bar(Console& c) {
  const int bottomstatusline = layout(c).bottomstatusline;
  c.textbackground(lightgray);
  c.textcolor(black);
  c.gotoxy(1, bottomstatusline);
  c.clreol();
  c.gotoxy(2, bottomstatusline);
  c.write("Commands: \x18 \x19 PgUp PgDn Home End Esc");
  c.gotoxy(79, bottomstatusline);
  c.write("%");
}

// The DOS unit's statusbars.
void statusbars(Screen& s) {
  s.textbackground(lightgray);
  s.textcolor(black);
  s.gotoxy(1, topstatusline);
  s.clreol();
  s.gotoxy(25, topstatusline);
  s.write("On-line help for");
  s.textcolor(red);
  s.write(" YOUR PROGRAM");
  s.textbackground(lightgray);
  s.textcolor(black);
  s.gotoxy(1, dos.bottomstatusline);
  s.clreol();
  s.gotoxy(2, dos.bottomstatusline);
  s.write("Commands: \x18 \x19 PgUp PgDn Home End Esc");
  s.gotoxy(79, dos.bottomstatusline);
  s.write("%");
}

// The unit's linhas: the stored line and a line end, or nothing outside 1 to lines.
void linhas(Screen& s, const LineTable& table, int n) {
  if (n < 1 || n > table.lines()) return;
  s.write(table.line(n));
  s.lineend();
}

// The DOS unit's scroll after keys, before the Esc that ends it.
Screen scroll(const LineTable& table, const std::vector<Key>& keys) {
  const int lines = table.lines();
  const int totrows = dos.totrows;
  const int lastpageline = ::lastpageline(lines, totrows);
  int currline = 1;
  Screen s;
  s.textbackground(blue);
  s.textcolor(white);
  s.clrscr();
  statusbars(s);
  bool redraw = true;
  for (size_t k = 0;; ++k) {
    if (redraw) {
      s.textbackground(blue);
      s.textcolor(white);
      int writeline = currline;
      for (int y = firstrow; y <= dos.lastrow; ++y) {
        s.gotoxy(1, y);
        s.clreol();
        if (writeline <= lines) linhas(s, table, writeline++);
      }
      s.textbackground(lightgray);
      s.textcolor(red);
      s.gotoxy(75, dos.bottomstatusline);
      s.writenum(indicator(currline, lines, totrows), 3);
    }
    if (k == keys.size()) return s;
    int before = currline;
    switch (keys[k].dos) {
      case key::up:
        currline = currline > 1 ? currline - 1 : currline;
        break;
      case key::down:
        currline = currline < lastpageline ? currline + 1 : currline;
        break;
      case key::pgup:
        currline = currline > totrows ? currline - totrows : 1;
        break;
      case key::pgdn:
        currline = currline + totrows < lastpageline ? currline + totrows : lastpageline;
        break;
      case key::home:
        currline = 1;
        break;
      case key::end:
        currline = lastpageline;
        break;
    }
    redraw = currline != before;
  }
}

// The viewer's screen for the text file after keys.
Screen preview(const std::string& text, const std::vector<Key>& keys) {
  ScriptedBackend backend;
  for (const Key& key : keys) backend.press({key.dos});
  Console console(backend, text_page);
  ViewSettings settings;
  settings.filein = text;
  settings.rules.page = text_page;
  try {
    viewfile(console, settings);
  } catch (const std::runtime_error&) {
    // The keys ran out with the viewer waiting for the next: the screen is as they left it.
  }
  return console.screen();
}

// A screen as the video memory at $B800:0000 holds it: character, attribute, cell by cell.
std::string video_bytes(const Screen& s) {
  std::string bytes;
  for (int row = 1; row <= s.rows(); ++row)
    for (int col = 1; col <= s.cols(); ++col) {
      bytes.push_back(static_cast<char>(s.at(col, row).ch));
      bytes.push_back(static_cast<char>(s.at(col, row).bg << 4 | s.at(col, row).fg));
    }
  return bytes;
}

std::string printable(std::string_view bytes) {
  std::string out;
  for (unsigned char ch : bytes) out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '.';
  return out;
}

std::string attributes(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : bytes) out += {hex[ch >> 4], hex[ch & 15]};
  return out;
}

// Prints each row where got and want differ; true when they are the same.
bool same_rows(const std::string& what, std::string_view got, std::string_view want) {
  bool same = true;
  for (int row = 0; row < Screen::dos_rows; ++row) {
    std::string g, w, ga, wa;
    for (int col = 0; col < Screen::dos_cols; ++col) {
      size_t at = (row * Screen::dos_cols + col) * 2;
      g += got[at], ga += got[at + 1], w += want[at], wa += want[at + 1];
    }
    if (g == w && ga == wa) continue;
    same = false;
    std::printf("%s, row %d:\n  DOS   %s\n  model %s\n", what.c_str(), row + 1,
                printable(g).c_str(), printable(w).c_str());
    if (ga != wa)
      std::printf("  DOS   %s\n  model %s\n", attributes(ga).c_str(), attributes(wa).c_str());
  }
  return same;
}

std::string read_all(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LineTable load(const std::string& text) {
  LineTable table;
  if (load_file(text, table, {.page = text_page}) != LoadResult::loaded)
    throw std::runtime_error(text + ": not loaded");
  return table;
}

// The portable unit's scroll after keys, before the Esc that ends it, in a window of size.
Screen portable_scroll(const std::string& text, WindowSize size, const std::vector<Key>& keys) {
  const LineTable table = load(text);
  ScriptedBackend backend;
  backend.set_window(size);
  for (const Key& key : keys) {
    if (key.dos == key_resize) {
      backend.resize(key.size);
    } else {
      backend.press({key.dos});
    }
  }
  Console console(backend, text_page);
  try {
    Pager pager(console, table, {unit_top_bar, unit_command_bar});
    while (pager.next() != Action::quit) {
    }
  } catch (const std::runtime_error&) {
    // The keys ran out with scroll waiting for the next: the screen is as they left it.
  }
  return console.screen();
}

// The cells of rows 2 to 24 and of the indicator, where the unit's screen and the viewer's meet.
std::string text_and_indicator(const Screen& s) {
  std::string bytes = video_bytes(s);
  const size_t row = Screen::dos_cols * 2;
  std::string indicator_cells = bytes.substr((dos.lastrow * Screen::dos_cols + 74) * 2, 6);
  return bytes.substr(row, row * dos.totrows) + indicator_cells;
}

// The portable unit's model is the viewer's pager: only the DOS unit's is compared with the viewer.
int check_scroll(bool portable, const std::string& text, const std::string& dump_name,
                 const std::string& expect, const std::vector<Key>& keys) {
  Screen model = portable ? portable_scroll(text, dos_size, keys) : scroll(load(text), keys);
  std::string want = video_bytes(model);
  std::string dump = read_all(dump_name);
  if (dump.size() != 2 * dump_bytes) {
    std::printf("the DOS run left %zu bytes of screen, not %d\n", dump.size(), 2 * dump_bytes);
    return 1;
  }
  std::string shown = text_and_indicator(model);
  std::string previewed = portable ? shown : text_and_indicator(preview(text, keys));
  bool ok = true;
  if (expect.rfind("indicator=", 0) == 0) {
    Screen stated = model;
    stated.gotoxy(75, dos.bottomstatusline);
    stated.textbackground(lightgray);
    stated.textcolor(red);
    stated.writenum(std::stoi(expect.substr(10)), 3);
    if (video_bytes(stated) == want) {
      std::printf("the model shows the indicator %s itself: the case no longer differs\n",
                  expect.c_str() + 10);
      ok = false;
    }
    want = video_bytes(stated);
  } else if (expect == "scrolled") {
    if (shown == previewed) {
      std::printf("the viewer shows what DOS shows: the case no longer differs\n");
      ok = false;
    }
  } else if (expect != "same") {
    throw std::invalid_argument("unknown expectation " + expect);
  }
  ok &= same_rows("the screen of scroll", std::string_view(dump).substr(0, dump_bytes), want);
  Screen after = model;
  after.textcolor(lightgray);
  after.textbackground(black);
  after.clrscr();
  ok &= same_rows("the screen after scroll", std::string_view(dump).substr(dump_bytes),
                  video_bytes(after));
  if (expect != "scrolled" && shown != previewed) {
    std::printf("the model's text rows or indicator differ from the viewer's\n");
    ok = false;
  }
  return ok ? 0 : 1;
}

int check_linhas(const std::string& text, const std::string& dump_name,
                 const std::string& cursors_name, const std::vector<int>& numbers) {
  LineTable table = load(text);
  std::string dump = read_all(dump_name);
  std::istringstream cursors(read_all(cursors_name));
  bool ok = dump.size() == numbers.size() * dump_bytes;
  if (!ok) std::printf("the DOS run left %zu bytes of screens\n", dump.size());
  for (size_t i = 0; ok && i < numbers.size(); ++i) {
    Screen s;
    s.textcolor(lightgray);
    s.textbackground(black);
    s.clrscr();
    linhas(s, table, numbers[i]);
    std::string what = "linhas(" + std::to_string(numbers[i]) + ")";
    ok &=
        same_rows(what, std::string_view(dump).substr(i * dump_bytes, dump_bytes), video_bytes(s));
    int n = 0, col = 0, row = 0;
    cursors >> n >> col >> row;
    if (n != numbers[i] || col != s.wherex() || row != s.wherey()) {
      std::printf("%s: DOS left the cursor at %d,%d (for %d), the model at %d,%d\n", what.c_str(),
                  col, row, n, s.wherex(), s.wherey());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

std::vector<Key> keys_from(const std::vector<std::string>& words) {
  std::vector<Key> keys;
  for (const std::string& word : words) {
    const std::vector<Key> named = keys_named(word);
    keys.insert(keys.end(), named.begin(), named.end());
  }
  return keys;
}

int print_screen(bool portable, WindowSize size, const std::string& text,
                 const std::vector<Key>& keys) {
  std::setlocale(LC_ALL, "C.UTF-8");  // the glyphs as a UTF-8 terminal draws them
  if (!portable && size != dos_size) throw std::invalid_argument("the DOS unit's screen is 80x25");
  const Screen s = portable ? portable_scroll(text, size, keys) : scroll(load(text), keys);
  for (int row = 1; row <= s.rows(); ++row) {
    std::string glyphs;
    for (const Cell& cell : s.row(row))
      glyphs += utf8_encode(drawn_glyph(text_page, cell.ch, true));
    std::printf("%s\n", glyphs.c_str());
  }
  for (int row = 1; row <= s.rows(); ++row) std::printf("%s\n", row_colours(s, row).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  std::vector<std::string> words(argv + std::min(argc, 2), argv + argc);
  bool portable = false;
  WindowSize size = dos_size;
  try {
    for (; !words.empty() && words[0].starts_with("--"); words.erase(words.begin())) {
      if (words[0] == "--portable") {
        portable = true;
      } else if (words[0] == "--size" && words.size() > 1) {
        words.erase(words.begin());
        size = size_named(words[0]);
      } else if (words[0] == "--codepage" && words.size() > 1) {
        words.erase(words.begin());
        const std::optional<CodePage> page = code_page_numbered(std::atol(words[0].c_str()));
        if (!page) throw std::invalid_argument("unknown code page " + words[0]);
        text_page = *page;
      } else {
        throw std::invalid_argument("unknown option " + words[0]);
      }
    }
    auto keys_after = [&words](size_t operands) {
      return keys_from({words.begin() + static_cast<long>(operands), words.end()});
    };
    if (mode == "job") {
      std::printf("scroll\n");
      for (const Key& key : keys_after(0)) {
        if (key.dos == key_resize) throw std::invalid_argument("the DOS screen keeps its size");
        std::printf("%d\n", key.bios);
      }
      return 0;
    }
    if (mode == "screen" && !words.empty())
      return print_screen(portable, size, words[0], keys_after(1));
    if (mode == "scroll" && words.size() >= 3)
      return check_scroll(portable, words[0], words[1], words[2], keys_after(3));
    if (mode == "linhas" && words.size() >= 3) {
      std::vector<int> numbers;
      for (size_t i = 3; i < words.size(); ++i) numbers.push_back(std::stoi(words[i]));
      return check_linhas(words[0], words[1], words[2], numbers);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dos_model: %s\n", e.what());
    return 2;
  }
  std::fputs(
      "usage: dos_model job KEY... | scroll [--portable] [--codepage PAGE] TEXT DUMP EXPECT KEY..."
      " | linhas [--codepage PAGE] TEXT DUMP CURSORS N... | screen [--portable] [--size COLSxROWS]"
      " [--codepage PAGE] TEXT KEY...\n",
      stderr);
  return 2;
}
