#pragma once
// Searches through a block of text 64 bytes at a time: with SSE2 on every x86-64, with AVX2 where
// the processor has it, and byte by byte elsewhere.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where target is in the 64 bytes at bytes: bit i for bytes[i].
uint64_t mask_of(char target, const char* bytes);

// How many of the first bytes are ASCII (below 0x80), counted in whole 64s.
size_t ascii_run(std::string_view bytes);

// What find_line_starts found.
struct LineStarts {
  size_t scanned = 0;       // the bytes looked at: all of them, unless full
  size_t found = 0;         // the starts written
  uint64_t line_start = 0;  // where the line still open began
  bool ends_in_cr = false;  // the bytes end with a CR, so an LF that comes next is its own
  bool full = false;        // stopped at a line end (bytes[scanned]) with no room for its start
};

// The start of the line after each line end in bytes, which begin at offset `at` of the text:
// past each LF by the LF rules (line_end '\n'); past each CR by the CR rules, and past an LF
// right after it. line_start is where the line open before bytes began. Writes at most room
// starts to out.
LineStarts find_line_starts(char line_end, std::string_view bytes, uint64_t at, uint64_t line_start,
                            uint64_t* out, size_t room);
