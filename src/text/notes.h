#pragma once
// What the user is told, after the run, of how a text was read: only what was not kept as it
// was written, or what the text's bytes left to a guess.

#include <string>
#include <vector>

#include "text/linetable.h"

// One thing to tell.
struct TextNote {
  std::string words;  // one line, without the program's prefix or a line end
  bool loss;          // the text is not stored as it was written: --strict refuses it
};

// The notes on a text read as reading says; name is the input as messages name it.
std::vector<TextNote> reading_notes(const std::string& name, const TextReading& reading);

// The note on a title of which replaced characters, lacking in page, became '?', or empty.
std::string title_note(int replaced, CodePage page);

// Queues the notes for after the run, unless rules say quiet. With rules strict, a text that
// lost anything ends the run with status 1 instead, each loss on standard error.
void report_reading(const std::string& name, const TextReading& reading, TextRules rules);
