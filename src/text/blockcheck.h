#pragma once
// A check of a block of a file, kept as it is loaded, to tell when the file changes under the
// table that reads its lines back from it.

#include <cstdint>
#include <string_view>

// A check of the bytes that a change to any of them changes, all but certainly, keyed for the
// run from the kernel's random source, so that no change can be made to keep it: where the
// processor has AES instructions four rounds of them per 16 bytes, in eight lanes, else SipHash.
// It differs between runs and between the two, so it is for comparing within one run.
uint64_t block_check(std::string_view bytes);

// The form that block_check takes where the processor has no AES instructions.
uint64_t portable_block_check(std::string_view bytes);
