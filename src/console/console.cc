#include "console/console.h"

#include <utility>
#include <vector>

#include "console/keys.h"
#include "platform/cp437.h"
#include "platform/run.h"
#include "platform/signals.h"
#include "platform/utf8.h"

void Console::check_break() {
  if (break_pending()) do_break();
}

void Console::do_break() {
  backend_.discard_keys();
  screen_.write("^C");
  screen_.lineend();
  if (presented_) backend_.present(screen_);  // a terminal not yet started is not started for it
  end_by_break();
}

void Console::write(std::string_view bytes) {
  check_break();
  screen_.write(bytes);
}

void Console::lineend() {
  check_break();
  screen_.lineend();
}

void Console::writenum(long number, int width) {
  check_break();
  screen_.writenum(number, width);
}

bool Console::fit_window() {
  const WindowSize size = backend_.window();
  if (size == screen_.size()) return false;
  screen_.resize(size);
  for (const std::function<void()>& draw : resize_hooks_) draw();
  return true;
}

void Console::present() {
  fit_window();
  presented_ = true;
  backend_.present(screen_);
}

// A new size of the window wakes the wait, and the present before the next lays the screen out.
int Console::next_key() {
  for (;;) {
    check_break();
    present();
    const int key = backend_.wait_key();
    if (key == key_break) do_break();
    if (key != key_resize) return key;
  }
}

int Console::readkey() {
  if (pending_scan_ >= 0) return std::exchange(pending_scan_, -1);
  int key = next_key();
  if (is_typed_char(key)) {
    pending_scan_ = 0;  // no DOS key: as one without a code whose scan code is 0
    return 0;
  }
  if (!is_extended(key)) return key;
  pending_scan_ = scan_of(key);
  return 0;
}

// What has come is taken first: a window of a new size is then laid out again.
bool Console::keyready() {
  if (pending_scan_ >= 0) return true;
  present();
  const bool waiting = backend_.key_waiting();
  present();
  return waiting;
}

std::optional<std::string> Console::readline(size_t limit) {
  std::vector<std::string> line;  // the characters typed, in UTF-8
  std::string shown;              // their glyphs
  auto erase_last = [&] {
    line.pop_back();
    shown.pop_back();
    write("\b \b");
  };
  const ResizeHook echo(*this, [&] { screen_.write(shown); });
  for (;;) {
    int key = next_key();
    if (key == key::esc) return std::nullopt;
    if (key == key::enter) {
      lineend();
      std::string typed;
      for (const std::string& ch : line) typed += ch;
      return typed;
    }
    if ((key == key::backspace || key == key::erase) && !line.empty()) {
      erase_last();
    } else if (key == key::ctrl_u) {  // start the line again
      while (!line.empty()) erase_last();
    } else if ((is_typed_char(key) || (key >= 32 && key < 256)) && line.size() < limit) {
      const char32_t ch = is_typed_char(key) ? char_of(key) : key < 0x80 ? key : cp437_unicode(key);
      line.push_back(utf8_encode(ch));
      shown.push_back(static_cast<char>(code_page_shown(page_, ch)));
      write(shown.substr(shown.size() - 1));
    }
  }
}
