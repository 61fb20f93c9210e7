#pragma once
// Bits nobody can guess, from the kernel's random source.

#include <cstddef>
#include <cstdint>

// Fills size bytes at bytes with random ones; where the kernel refuses them, with bits from the
// clock and the process id.
void fill_random(void* bytes, size_t size);

// 64 random bits, as fill_random gives them.
uint64_t random_bits();
