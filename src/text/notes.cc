#include "text/notes.h"

#include "platform/run.h"
#include "text/encodings.h"

namespace {

std::string counted(int count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string line_ends_note(const std::string& name, const TextReading& reading) {
  return name + " mixes line ends (" + counted(reading.crs, "CR") + ", " +
         counted(reading.lone_lfs, "lone LF") +
         "): read by the DOS rules, each lone LF inside its line; --linux ends a line at each.";
}

}  // namespace

std::vector<TextNote> reading_notes(const std::string& name, const TextReading& reading) {
  std::vector<TextNote> notes;
  if (reading.lone_lfs_kept()) notes.push_back({line_ends_note(name, reading), true});
  if (reading.ctrl_z_line > 0) {
    notes.push_back({name + ": a Ctrl-Z on line " + std::to_string(reading.ctrl_z_line) +
                         " ends the text; " + counted(reading.lines_after_end, "line") +
                         " after it " + (reading.lines_after_end == 1 ? "was" : "were") +
                         " not read.",
                     true});
  }
  // "notes.txt: 2 lines longer than 80 characters: cut there, the first on line 7 (...)."
  auto loss = [&](const Loss& lost, const std::string& what, const std::string& which,
                  const std::string& how, const std::string& after = "") {
    if (lost.count == 0) return;
    notes.push_back({name + ": " + counted(lost.count, what) + " " + which + ": " + how +
                         ", the first on line " + std::to_string(lost.first_line) + after + ".",
                     true});
  };
  loss(reading.invalid, "byte", "of no UTF-8 character", "became ?");
  loss(reading.replaced, "character", "that code page 437 lacks", "became ?");
  loss(reading.dropped, "accent", "with no code page 437 letter", "dropped");
  loss(reading.plain, "typographic character", "that code page 437 lacks",
       "stored as plain forms (- ' \" ... *)");
  loss(reading.cut, "line", "longer than 80 characters", "cut there", " (--wrap wraps them)");
  if (reading.unmarked_utf16) {
    notes.push_back({name + " has a NUL in every second byte and no byte-order mark: read as " +
                         (*reading.unmarked_utf16 == ByteOrder::little ? "little" : "big") +
                         "-endian UTF-16.",
                     false});
  }
  if (reading.looks_cp1252) {
    notes.push_back({name + " holds bytes that are no UTF-8 and look like Windows' cp1252 (curly "
                            "quotes, dashes): read as code page 437; --encoding cp1252 reads them "
                            "so, --encoding cp437 as they are.",
                     true});
  } else if (reading.guessed) {
    notes.push_back({name +
                         " holds bytes that are no UTF-8: read as code page 437; --encoding "
                         "names its encoding (" +
                         encoding_names() + ").",
                     true});
  }
  return notes;
}

std::string title_note(int replaced) {
  if (replaced == 0) return "";
  return "the title: " + counted(replaced, "character") + " that code page 437 lacks: became ?.";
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
  for (const TextNote& note : notes) note_after_run(own_line(note.words));
}
