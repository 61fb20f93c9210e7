#pragma once
// Reading a text's topic markup (topics.h): from its lines as written, once they are loaded
// whole and converted, to the lines as shown, cut or wrapped as shown, and its topics.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "text/linetable.h"

// The text as shown: its stored lines back to back, where each begins (and where the last
// ends), its topics, and the lines cut at line_bytes.
struct ShownText {
  std::string bytes;
  std::vector<uint32_t> starts;
  Topics topics;
  Loss cut;
};

// How the lines as shown are laid out.
struct ShownRules {
  bool tabs = false;  // a tab moves to the next multiple of 8 columns (a Linux text)
  bool wrap = false;  // a line longer than wrap_width goes on over the next stored lines
};

// Reads the markup of written, whose line n is line n of the file, whole and with its tabs:
// the text as shown, or the first fault (by its line).
std::variant<ShownText, MarkupFault> read_markup(const LineTable& written, ShownRules rules);

// Whether name is a Pascal identifier: a letter or '_', then letters, digits and '_'.
bool is_identifier(std::string_view name);
