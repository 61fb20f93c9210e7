// Runs the viewer on the scripted console and prints the screen it leaves, for the end-to-end
// tests to compare with what a real terminal shows.
//
//   screen_dump [--ascii | --vt-frames] [--size COLSxROWS] ARG... -- KEY...
//
// ARG... are the program's arguments (options, the input file, the unit name), read as the
// program reads them. Each KEY is one of up down pgup pgdn home end esc enter backspace space
// tab shifttab f1 altf1 ctrlpgdn ctrlpgup,
// window=COLSxROWS (the window takes that size), or else text typed character by character ("U"),
// in UTF-8. The window is 80x25 at first, or as --size says. Prints the screen's rows of text
// (UTF-8, or the ASCII stand-ins with --ascii), drawn as the terminal draws them, then its rows of
// colours, a foreground and a background hex digit per cell. With --vt-frames it prints instead
// every frame a console that speaks the VT sequences itself (the Windows console) is sent, in
// order, for a terminal emulator to show.

#include <clocale>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/framewriter.h"
#include "console/posix/glyphs.h"
#include "console/vtcaps.h"
#include "main/options.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "scripted_backend.h"
#include "viewer/layout.h"
#include "viewer/viewfile.h"

namespace {

const std::map<std::string, int> kKeyNames = {
    {"up", key::up},
    {"down", key::down},
    {"pgup", key::pgup},
    {"pgdn", key::pgdn},
    {"home", key::home},
    {"end", key::end},
    {"esc", key::esc},
    {"enter", key::enter},
    {"backspace", key::backspace},
    {"space", ' '},
    {"tab", '\t'},
    {"shifttab", key::shift_tab},
    {"f1", key::f1},
    {"altf1", key::alt_f1},
    {"ctrlpgdn", key::ctrl_pgdn},
    {"ctrlpgup", key::ctrl_pgup},
};

// The test types each key once the screen before it is shown, so no key is there while the
// text loads: however long the load takes here (a sanitized build), none is read by it.
// With frames, it also keeps the bytes of every frame presented on the VT console.
class KeysAfterTheLoad : public ScriptedBackend {
 public:
  explicit KeysAfterTheLoad(FrameWriter* frames) : frames_(frames) {}
  bool key_waiting() override { return asked_ && ScriptedBackend::key_waiting(); }
  int wait_key() override {
    asked_ = true;
    return ScriptedBackend::wait_key();
  }
  void present(const Screen& screen) override {
    ScriptedBackend::present(screen);
    if (frames_) frames_->frame(screen, cursor_, sent_);
  }
  void show_cursor(bool visible) override {
    ScriptedBackend::show_cursor(visible);
    cursor_ = visible;
  }
  const std::string& sent() const { return sent_; }

 private:
  FrameWriter* frames_;
  bool asked_ = false;
  bool cursor_ = true;
  std::string sent_;
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  const bool vt_frames = argc > 1 && std::string(argv[1]) == "--vt-frames";
  const bool ascii = argc > 1 && std::string(argv[1]) == "--ascii";
  FrameWriter vt_console(vt_console_caps(), text_region);
  KeysAfterTheLoad backend(vt_frames ? &vt_console : nullptr);
  std::vector<std::string> args;
  bool in_keys = false;
  int first = vt_frames || ascii ? 2 : 1;
  if (first + 1 < argc && std::string(argv[first]) == "--size") {
    backend.set_window(size_named(argv[first + 1]));
    first += 2;
  }
  for (int i = first; i < argc; ++i) {
    std::string word = argv[i];
    if (!in_keys && word == "--") {
      in_keys = true;
    } else if (!in_keys) {
      args.push_back(word);
    } else if (auto named = kKeyNames.find(word); named != kKeyNames.end()) {
      backend.press({named->second});
    } else if (word.starts_with("window=")) {
      backend.resize(size_named(word.substr(7)));
    } else {
      std::vector<int> typed;  // as a UTF-8 terminal sends the characters
      decode_keys(word, true, true, typed);
      for (int key : typed) backend.press({key});
    }
  }
  CommandLine line = parse_command_line(args);
  if (line.command != Command::view) {
    std::fputs("usage: screen_dump [--ascii | --vt-frames] [--size COLSxROWS] ARG... -- KEY...\n",
               stderr);
    return 2;
  }
  const CodePage page = line.options.page;
  vt_console.set_glyphs(vt_console_glyphs(page));
  Console console(backend, page);
  try {
    viewfile(console, view_settings(line.options));
  } catch (const std::runtime_error&) {
    // The keys ran out with the viewer still waiting: the screen is as the last key left it.
  }
  if (vt_frames) {
    std::fwrite(backend.sent().data(), 1, backend.sent().size(), stdout);
    return 0;
  }
  const Screen& screen = console.screen();
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string text;
    for (const Cell& cell : screen.row(row))
      text += utf8_encode(drawn_glyph(page, cell.ch, !ascii));
    std::printf("%s\n", text.c_str());
  }
  for (int row = 1; row <= screen.rows(); ++row)
    std::printf("%s\n", row_colours(screen, row).c_str());
}
