#pragma once
// Counting the line ends in a block of text, and checking it, as a file is loaded: with SSE2 on
// every x86-64, with AVX2 where the processor has it, and byte by byte elsewhere.

#include <cstddef>
#include <cstdint>
#include <string_view>

// What count_line_ends found in a block of text.
struct LineEndCount {
  size_t size = 0;          // the bytes of text: all of them, or those before a Ctrl-Z
  bool ctrl_z = false;      // a Ctrl-Z ended the text
  uint64_t crs = 0;         // the CRs among them,
  uint64_t lone_lfs = 0;    // and the LFs that follow no CR
  size_t past_last_cr = 0;  // one past the last CR, and past the last LF; 0 for none
  size_t past_last_lf = 0;
  bool beyond_ascii = false;  // some byte is 0x80 or above
  uint64_t check = 0;         // block_check of the bytes of text
};

// Counts the line ends in bytes up to a Ctrl-Z, if one ends them, and checks those bytes, in one
// pass where the processor has AVX2 and AES; after_cr: the byte before them was a CR. With_vaes
// false checks them 16 bytes an instruction even where the processor has VAES, as without it.
LineEndCount count_line_ends(std::string_view bytes, bool after_cr, bool with_vaes = true);
