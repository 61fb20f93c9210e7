#pragma once
// The unit source: the Pascal unit that carries the text and its viewer, byte for byte.

#include <string>
#include <string_view>

#include "text/linetable.h"

// The whole unit source for unitname and the stored lines of table, CR LF after every row.
std::string unit_source(std::string_view unitname, const LineTable& table);

// A stored line as one Pascal string literal: quotes doubled, each line feed as '#10'.
std::string pascal_literal(std::string_view line);
