#include "text/notes.h"

#include <cstdint>

#include "platform/run.h"
#include "platform/utf8.h"
#include "text/encodings.h"

namespace {

std::string page_name(CodePage page) {
  return "code page " + std::to_string(static_cast<int>(page));
}

std::string counted(int count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string line_ends_note(const std::string& name, const TextReading& reading) {
  return name + " mixes line ends (" + counted(reading.crs, "CR") + ", " +
         counted(reading.lone_lfs, "lone LF") +
         "): read by the DOS rules, each lone LF inside its line; --linux ends a line at each.";
}

// How a note names what a loss is of.
enum class Shown { byte, character, code, lines };

std::string hex(uint32_t value, int digits) {
  std::string text;
  for (; digits > 0 || value > 0; --digits, value >>= 4)
    text.insert(0, 1, "0123456789ABCDEF"[value & 15]);
  return text;
}

// The first characters (or lines) a loss is of, and how many more: "'€' (U+20AC) on line 3,
// ... and 12 more", "lines 2, 5 and 7".
std::string named(const Loss& lost, Shown shown) {
  std::vector<std::string> items;
  if (shown == Shown::lines) {
    for (size_t at = 0; at < lost.line_count; ++at) items.push_back(std::to_string(lost.lines[at]));
  } else {
    for (size_t at = 0; at < lost.chars.size; ++at) {
      const LostChars::Char lost_char = lost.chars.first[at];
      const std::string code = "U+" + hex(lost_char.ch, 4);
      std::string item = shown == Shown::byte ? "0x" + hex(lost_char.ch, 2)
                         : shown == Shown::character
                             ? "'" + utf8_encode(lost_char.ch) + "' (" + code + ")"
                             : code;
      items.push_back(item + " on line " + std::to_string(lost_char.line));
    }
  }
  const int more = lost.count - static_cast<int>(items.size());
  std::string text = shown == Shown::lines ? (lost.count == 1 ? "line " : "lines ") : "";
  for (size_t at = 0; at < items.size(); ++at) {
    if (at > 0) text += at + 1 == items.size() && more <= 0 ? " and " : ", ";
    text += items[at];
  }
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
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
  // "notes.txt: 2 characters that code page 437 lacks, stored as '?': '€' (U+20AC) on line 3
  // and 1 more."
  auto loss = [&](const Loss& lost, const std::string& what, const std::string& which,
                  const std::string& how, Shown shown, const std::string& after = "") {
    if (lost.count == 0) return;
    notes.push_back({name + ": " + counted(lost.count, what) + " " + which + ", " + how + ": " +
                         named(lost, shown) + after + ".",
                     true});
  };
  loss(reading.invalid, "byte", "of no UTF-8 character", "stored as '?'", Shown::byte);
  const std::string page = page_name(reading.page);
  loss(reading.replaced, "character", "that " + page + " lacks", "stored as '?'", Shown::character);
  loss(reading.dropped, "accent", "with no " + page + " letter", "dropped", Shown::code);
  loss(reading.plain, "typographic character", "that " + page + " lacks", "stored as plain forms",
       Shown::character);
  loss(reading.cut, "line", "longer than 80 characters", "cut there", Shown::lines,
       " (--wrap wraps them)");
  if (reading.unmarked_utf16) {
    notes.push_back({name + " has a NUL in every second byte and no byte-order mark: read as " +
                         (*reading.unmarked_utf16 == ByteOrder::little ? "little" : "big") +
                         "-endian UTF-16.",
                     false});
  }
  if (reading.looks_cp1252) {
    notes.push_back({name +
                         " holds bytes that are no UTF-8 and look like Windows' cp1252 (curly "
                         "quotes, dashes): read as " +
                         page +
                         "; --encoding cp1252 reads them "
                         "so, --encoding cp437 as they are.",
                     true});
  } else if (reading.guessed) {
    notes.push_back({name + " holds bytes that are no UTF-8: read as " + page +
                         "; --encoding names its encoding (" + encoding_names() + ").",
                     true});
  }
  return notes;
}

std::string title_note(int replaced, CodePage page) {
  if (replaced == 0) return "";
  return "the title: " + counted(replaced, "character") + " that " + page_name(page) +
         " lacks: became ?.";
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
