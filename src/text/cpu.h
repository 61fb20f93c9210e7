#pragma once
// What the processor offers the text searches and the block check, as the C library read it.

// AVX2: 32-byte compares. False off x86-64.
bool cpu_has_avx2();
// The AES round instructions. False off x86-64.
bool cpu_has_aes();
// VAES: the AES rounds on 32 bytes, two blocks of 16 at once. False off x86-64.
bool cpu_has_vaes();
