#include "main/driver.h"

#include "main/atonce.h"
#include "main/options.h"
#include "main/view.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/probe.h"
#include "platform/run.h"
#include "platform/signals.h"
#include "text/loader.h"
#include "text/notes.h"

namespace {

[[noreturn]] void say_and_end(const std::string& text, int status) {
  say_after_run(text);
  end_run(status);
}

// A title's characters that the code page lacks are told of as a text's are.
void report_title(const Options& options) {
  const std::string note = title_note(options.title_replaced, options.page);
  if (note.empty()) return;
  if (options.strict) fail_run(note + " --strict: nothing was written.");
  if (!options.quiet) note_after_run(own_line(note));
}

// The conversion for a build: load, write, and say nothing unless something is wrong.
[[noreturn]] void convert_at_once(const Options& options) {
  if (!names_stdin(options.filein) && !probe(options.filein))
    fail_run(options.filein + " not found.");
  if (is_pattern(options.filein))
    fail_run(options.filein + " is a pattern, which names no one file to convert.");
  // The run ends on signals as the viewer's does, the terminal's stop (Ctrl-Z) aside.
  install_signal_handlers(Suspend::by_system);
  LineTable table;
  // Only a signal stops the load: the ending signals and SIGINT act after each block.
  auto signals_act = [](uint64_t, uint64_t) {
    act_on_signals();
    return true;
  };
  switch (load_and_report(options.filein, table, text_rules(options), signals_act)) {
    case LoadResult::too_many_lines:
      fail_run(input_name(options.filein) + " has more than " + std::to_string(max_lines) +
               " lines, the most a unit can hold; no unit was written.");
    case LoadResult::loaded:
    case LoadResult::stopped:     // nothing here stops a load
    case LoadResult::bad_markup:  // load_and_report ended the run
      break;
  }
  end_run(writeunit_at_once(options, table));
}

// A device's name is never opened as the text, on any system: on DOS and Windows it is the device
// (CON reads the console, COM1 waits on its line), never a file.
void refuse_device(const Options& options) {
  if (names_stdin(options.filein)) return;
  const std::string device = device_of(split_path(options.filein).last);
  if (!device.empty())
    fail_run(options.filein + " names the device " + device +
             " on DOS and Windows, not a text file: nothing was read.");
}

}  // namespace

void run(const std::vector<std::string>& args) {
  CommandLine line = parse_command_line(args);
  switch (line.command) {
    case Command::usage:
      say_and_end(usage_text, 0);
    case Command::help:
      say_and_end(help_text, 0);
    case Command::version:
      say_and_end(version_text(), 0);
    case Command::mistake:
      fail_run(line.mistake + " (qorvamel --help lists the options)", 2);
    case Command::unit:
      refuse_device(line.options);
      report_title(line.options);
      convert_at_once(line.options);
    case Command::view:
      refuse_device(line.options);
      report_title(line.options);
      view(line.options);
  }
  end_run(0);
}
