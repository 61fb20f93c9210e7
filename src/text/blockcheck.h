#pragma once
// A check of a block of a file, kept as it is loaded, to tell when the file changes under the
// table that reads its lines back from it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// A check of the bytes that a change to any of them changes, all but certainly, keyed for the
// run from the kernel's random source, so that no change can be made to keep it: where the
// processor has AES instructions four rounds of them per 16 bytes, in sixteen lanes, else SipHash.
// It differs between runs and between the two, so it is for comparing within one run.
uint64_t block_check(std::string_view bytes);

// The form that block_check takes where the processor has no AES instructions.
uint64_t portable_block_check(std::string_view bytes);

#if defined(__x86_64__)
// The AES form in its parts, for a loop that walks the bytes for other work too and checks them
// on the way; with these it gives what block_check gives. Each step of step_size bytes goes into
// the lanes 16 bytes a lane, as mixed says. The last step is padded with zeros, and is taken
// even when no bytes are left for it.
namespace aes_check {

constexpr int lane_count = 16;
constexpr size_t step_size = 16 * lane_count;
// The rounds between one 16 bytes of a lane and the next: with the state unknown, no difference
// survives four AES rounds in a way that bytes put after it could be chosen to cancel.
constexpr int rounds = 4;

struct Lanes {
  __m128i lane[lane_count];
  __m128i round_key;
};

// 16 bytes into a lane: xored in, then the rounds, each a permutation, so lanes that differ
// once differ on.
[[gnu::target("aes")]] inline __m128i mixed(__m128i lane, __m128i bytes, __m128i round_key) {
  lane = _mm_xor_si128(lane, bytes);
  for (int n = 0; n < rounds; ++n) lane = _mm_aesenc_si128(lane, round_key);
  return lane;
}

// The lanes as they start for a check of size bytes.
Lanes started(size_t size);
// The check, from the lanes once the last step is in.
uint64_t folded(const Lanes& lanes);

}  // namespace aes_check
#endif
