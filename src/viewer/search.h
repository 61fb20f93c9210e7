#pragma once
// Finding a typed text in the stored lines, a letter in either case.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepages.h"
#include "text/linetable.h"

// Where a text stands: in line (1-based), at byte at, size bytes.
struct Match {
  int line = 0;  // 0: nowhere
  size_t at = 0, size = 0;
};

// The bytes of page that spell typed (UTF-8), or none where the page lacks one of its
// characters (which can then match nothing).
std::optional<std::string> in_code_page(std::string_view typed, CodePage page);

// The first match of text (bytes of page, not empty), each letter matching either case, in the
// first line that holds it after line `after`: on to the last line, then from the first round to
// `after` itself. None where no line holds it.
std::optional<Match> find_text(const LineTable& table, std::string_view text, int after,
                               CodePage page);
