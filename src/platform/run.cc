#include "platform/run.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/textout.h"

namespace {

struct Undo {
  UndoHandle handle;
  std::function<void()> undo;
};

std::vector<Undo>& undos() {
  static std::vector<Undo> stack;
  return stack;
}

// A text queued for after the run, with the stream it goes to.
struct Queued {
  FILE* stream;
  std::string text;
  bool note;  // printed only when the run ends well
};

std::vector<Queued>& queued_texts() {
  static std::vector<Queued> texts;
  return texts;
}

void unwind(bool ended_well) {
  auto& stack = undos();
  while (!stack.empty()) {
    auto undo = std::move(stack.back().undo);
    stack.pop_back();
    undo();
  }
  survive_broken_pipes();  // a closed stream loses the text; the status stays
  for (auto& [stream, text, note] : queued_texts()) {
    if (note && !ended_well) continue;
    write_text(stream, text);
  }
  queued_texts().clear();
}

}  // namespace

UndoHandle push_undo(std::function<void()> undo) {
  static UndoHandle last = 0;
  undos().push_back({++last, std::move(undo)});
  return last;
}

void drop_undo(UndoHandle handle) {
  std::erase_if(undos(), [handle](const Undo& undo) { return undo.handle == handle; });
}

void say_after_run(std::string text) {
  queued_texts().push_back({stdout, std::move(text), false});
}

void complain_after_run(std::string text) {
  queued_texts().push_back({stderr, std::move(text), false});
}

void note_after_run(std::string text) {
  queued_texts().push_back({stderr, std::move(text), true});
}

std::vector<std::string> queued_after_run(FILE* stream) {
  std::vector<std::string> texts;
  for (const auto& [to, text, note] : queued_texts()) {
    if (to == stream) texts.push_back(text);
  }
  return texts;
}

void end_run(int status) {
  unwind(status == 0);
  std::exit(status);
}

void end_by_signal(int sig) {
  unwind(false);
  die_of_signal(sig);
}

std::string own_line(std::string_view words) {
  std::string line = "qorvamel: ";
  line.append(printable_name(words));  // the names in them may hold anything
  line += '\n';
  return line;
}

void fail_run(std::string_view words, int status) {
  complain_after_run(own_line(words));
  end_run(status);
}

void end_by_break() {
  say_after_run("^C\n");
  end_run(255);
}

void act_on_ending_signal() {
  if (int sig = ending_signal()) end_by_signal(sig);
}

void act_on_signals() {
  act_on_ending_signal();
  if (break_pending()) end_by_break();
}
