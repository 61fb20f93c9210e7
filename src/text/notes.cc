#include "text/notes.h"

#include "platform/run.h"

namespace {

std::string counted(int count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string line_ends_note(const std::string& name, const TextReading& reading) {
  if (reading.lf_line_ends) {
    return name + " mixes line ends (" + counted(reading.lone_lfs, "lone LF") + ", " +
           counted(reading.crs, "CR") +
           "): read as a Linux text, each of them ending a line; --dos keeps lone LFs inside "
           "their lines.";
  }
  return name + " mixes line ends (" + counted(reading.crs, "CR") + ", " +
         counted(reading.lone_lfs, "lone LF") +
         "): read by the DOS rules, each lone LF inside its line; --linux ends a line at each.";
}

}  // namespace

std::vector<TextNote> reading_notes(const std::string& name, const TextReading& reading) {
  std::vector<TextNote> notes;
  if (reading.mixed_line_ends()) notes.push_back({line_ends_note(name, reading), true});
  if (reading.replaced) {
    notes.push_back({name + ": " + counted(reading.replaced, "character") +
                         " that code page 437 lacks became ?, the first on line " +
                         std::to_string(reading.first_replaced) + ".",
                     true});
  }
  return notes;
}

void report_reading(const std::string& name, const TextReading& reading, TextRules rules) {
  const std::vector<TextNote> notes = reading_notes(name, reading);
  if (rules.strict) {
    std::string losses;
    for (const TextNote& note : notes) {
      if (note.loss) losses += own_line(note.words);
    }
    if (!losses.empty()) {
      complain_after_run(losses);
      fail_run("--strict: " + name + " would not be kept as it is written; nothing was written.");
    }
  }
  if (rules.quiet) return;
  for (const TextNote& note : notes) complain_after_run(own_line(note.words));
}
