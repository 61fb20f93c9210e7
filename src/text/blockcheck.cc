#include "text/blockcheck.h"

#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/cpu.h"

namespace {

#if defined(__x86_64__)
// 16 bytes into a lane: xored in, then one AES round, which is a permutation, so lanes that
// differ once differ on.
// The round key and the lanes' starts: digits of pi, as good as any fixed bytes.
alignas(16) constexpr uint64_t aes_constants[5][2] = {{0xD1310BA698DFB5AC, 0x9216D5D98979FB1B},
                                                      {0x13198A2E03707344, 0x243F6A8885A308D3},
                                                      {0x082EFA98EC4E6C89, 0xA4093822299F31D0},
                                                      {0xBE5466CF34E90C6C, 0x452821E638D01377},
                                                      {0x3F84D5B5B5470917, 0xC0AC29B7C97C50DD}};

[[gnu::target("aes")]] __m128i aes_constant(int n) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(aes_constants[n]));
}

[[gnu::target("aes")]] __m128i aes_mix(__m128i lane, __m128i bytes) {
  return _mm_aesenc_si128(_mm_xor_si128(lane, bytes), aes_constant(0));
}

[[gnu::target("aes")]] void aes_round(__m128i (&lanes)[4], const char* bytes) {
  for (int i = 0; i < 4; ++i)
    lanes[i] = aes_mix(lanes[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i)));
}

// Four lanes of 16 bytes side by side. The last 64 bytes are padded with zeros; the size, in the
// first lane's start, tells padding from bytes. The lanes are folded into one, and two more
// rounds spread each byte over all 16.
[[gnu::target("aes")]] uint64_t aes_check(std::string_view bytes) {
  const __m128i size = _mm_cvtsi64_si128(static_cast<long long>(bytes.size()));
  __m128i lanes[4] = {_mm_xor_si128(aes_constant(1), size), aes_constant(2), aes_constant(3),
                      aes_constant(4)};
  size_t at = 0;
  for (; at + 64 <= bytes.size(); at += 64) aes_round(lanes, bytes.data() + at);
  char rest[64] = {};
  bytes.substr(at).copy(rest, sizeof rest);
  aes_round(lanes, rest);
  __m128i all = lanes[0];
  for (int i = 1; i < 4; ++i) all = aes_mix(all, lanes[i]);
  all = aes_mix(aes_mix(all, _mm_setzero_si128()), _mm_setzero_si128());
  return static_cast<uint64_t>(_mm_cvtsi128_si64(all) ^
                               _mm_cvtsi128_si64(_mm_unpackhi_epi64(all, all)));
}
#endif

// Four lanes of 8 bytes a step, each a multiply, so that they run side by side.
uint64_t multiply_check(std::string_view bytes) {
  constexpr uint64_t mul = 0x9E3779B97F4A7C15u;
  uint64_t lanes[4] = {bytes.size() ^ 0xC4CEB9FE1A85EC53u, 0xFF51AFD7ED558CCDu, 0x2545F4914F6CDD1Du,
                       0x94D049BB133111EBu};
  auto step = [&](const char* at) {
    for (int i = 0; i < 4; ++i) {
      uint64_t word;
      std::memcpy(&word, at + 8 * i, 8);
      lanes[i] = std::rotl((lanes[i] ^ word) * mul, 29);
    }
  };
  size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) step(bytes.data() + at);
  char rest[32] = {};
  bytes.substr(at).copy(rest, sizeof rest);
  step(rest);
  uint64_t check = 0;
  for (uint64_t lane : lanes) check = (check ^ lane) * mul;
  return check ^ check >> 31;
}

}  // namespace

uint64_t block_check(std::string_view bytes) {
#if defined(__x86_64__)
  if (cpu_has_aes()) return aes_check(bytes);
#endif
  return multiply_check(bytes);
}
