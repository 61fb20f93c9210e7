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

// Which bytes end a line: CR, and an LF right after it with it (the DOS rules); or any of CR,
// LF and CR LF (a Linux text, which may mix them).
enum class LineEnds { cr, any };

// What find_line_starts found.
struct LineStarts {
  size_t scanned = 0;       // the bytes looked at: all of them, unless full
  size_t found = 0;         // the starts written
  uint64_t line_start = 0;  // where the line still open began
  bool ends_in_cr = false;  // the bytes end with a CR, so an LF that comes next is its own
  bool full = false;        // stopped at a line end (bytes[scanned]) with no room for its start
  size_t long_lines = 0;    // the lines whose start was written that hold more than longest bytes
  size_t first_long = 0;    // the place in starts of the first of them
};

// Where find_line_starts writes the start of each line whose end it finds.
struct LineStartsOut {
  uint64_t* starts;
  size_t room;       // the most starts it may write
  uint64_t longest;  // the bytes a line may hold before it counts as long
};

// The start of the line after each line end in bytes, which begin at offset `at` of the text:
// past each CR, and past an LF right after it; with LineEnds::any past each other LF too.
// line_start is where the line open before bytes began; after_cr, whether the byte before
// bytes was a CR.
LineStarts find_line_starts(LineEnds ends, std::string_view bytes, uint64_t at, uint64_t line_start,
                            bool after_cr, LineStartsOut out);

// Where the last target in bytes is, or npos.
size_t last_of(char target, std::string_view bytes);

// Where the last byte in bytes that may end a line is (a CR, or with LineEnds::any a CR or an
// LF), or npos.
size_t last_line_end_byte(LineEnds ends, std::string_view bytes);
