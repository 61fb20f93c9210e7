#pragma once
// The existence probe: does an ordinary file of this name exist?

#include <string>

// True when a regular file (after following symbolic links) matches name. '?' and '*' are
// patterns in the last component only; names that begin with a dot count like any other.
bool probe(const std::string& name);

// True when the last component of name holds '?' or '*' and no regular file has that very name:
// a pattern, which may match files but names none that can be opened.
bool is_pattern(const std::string& name);

// Whether name matches pattern, where '?' is any one byte and '*' any run of bytes.
bool wildcard_match(const std::string& pattern, const std::string& name);
