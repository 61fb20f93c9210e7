#pragma once
// A check of a block of a file, kept as it is loaded, to tell when the file changes under the
// table that reads its lines back from it.

#include <cstdint>
#include <string_view>

// A check of the bytes that a change to any of them changes, all but certainly: where the
// processor has AES instructions one round of them per 16 bytes, in four lanes, else a multiply
// per 8. It differs between the two, so it is for comparing within one run.
uint64_t block_check(std::string_view bytes);
