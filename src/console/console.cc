#include "console/console.h"

#include <utility>

#include "console/keys.h"
#include "platform/run.h"
#include "platform/signals.h"

namespace {
constexpr size_t readline_limit = 126;
}

void Console::check_break() {
  if (break_pending()) do_break();
}

void Console::do_break() {
  backend_.discard_keys();
  screen_.write("^C");
  screen_.lineend();
  if (presented_) present();  // a terminal that has shown nothing yet is not started for it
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

int Console::readkey() {
  if (pending_scan_ >= 0) return std::exchange(pending_scan_, -1);
  check_break();
  present();
  int key = backend_.wait_key();
  if (key == key_break) do_break();
  if (!is_extended(key)) return key;
  pending_scan_ = scan_of(key);
  return 0;
}

bool Console::keyready() {
  if (pending_scan_ >= 0) return true;
  present();
  return backend_.key_waiting();
}

std::optional<std::string> Console::readline() {
  std::string line;
  for (;;) {
    int code = readkey();
    if (code == 0) {
      readkey();  // a key without a character code edits nothing
    } else if (code == key::esc) {
      return std::nullopt;
    } else if (code == key::enter) {
      lineend();
      return line;
    } else if (code == key::backspace || code == key::erase) {
      if (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
    } else if (code == key::ctrl_u) {  // start the line again
      while (!line.empty()) {
        line.pop_back();
        write("\b \b");
      }
    } else if (code >= 32 && line.size() < readline_limit) {
      line.push_back(static_cast<char>(code));
      write(std::string_view(&line.back(), 1));
    }
  }
}
