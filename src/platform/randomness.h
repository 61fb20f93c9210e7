#pragma once
// Bits nobody can guess, from the kernel's random source.

#include <cstdint>

// 64 random bits; where the kernel refuses them, bits from the clock and the process id.
uint64_t random_bits();
