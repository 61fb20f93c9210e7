#include "text/bytescan.h"

#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// A C header: C++ spells its _Bool bool, as GCC's own <stdbool.h> does for it.
#if !defined(_Bool)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#endif
#include <sys/platform/x86.h>
#endif
#endif

namespace {

#if defined(__x86_64__)
struct Sse2 {
  static uint64_t equal(char target, const char* bytes) {
    const __m128i wanted = _mm_set1_epi8(target);
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
      const auto hits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
      mask |= static_cast<uint64_t>(hits) << (16 * i);
    }
    return mask;
  }
  static bool ascii(const char* bytes) {
    __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    for (int i = 1; i < 4; ++i)
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i)));
    return _mm_movemask_epi8(any) == 0;
  }
};

struct Avx2 {
  [[gnu::target("avx2")]] static uint64_t equal(char target, const char* bytes) {
    const __m256i wanted = _mm256_set1_epi8(target);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    const auto low_hits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto high_hits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return static_cast<uint64_t>(high_hits) << 32 | low_hits;
  }
  [[gnu::target("avx2")]] static bool ascii(const char* bytes) {
    const __m256i any =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32)));
    return _mm256_movemask_epi8(any) == 0;
  }
};

// The C library's own reading of the processor, made as it started, where it offers one: asking
// the processor again costs microseconds in a virtual machine.
#if defined(CPU_FEATURE_ACTIVE)
bool has_avx2() {
  return CPU_FEATURE_ACTIVE(AVX2);
}
bool has_aes() {
  return CPU_FEATURE_ACTIVE(AES);
}
#else
bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
bool has_aes() {
  static const bool has = __builtin_cpu_supports("aes");
  return has;
}
#endif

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
#else
// Byte by byte, where there is no vector unit to ask.
struct Bytes {
  static uint64_t equal(char target, const char* bytes) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(bytes[i] == target) << i;
    return mask;
  }
  static bool ascii(const char* bytes) {
    unsigned char any = 0;
    for (int i = 0; i < 64; ++i) any |= static_cast<unsigned char>(bytes[i]);
    return any < 0x80;
  }
};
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

template <typename Masks>
size_t ascii_run_with(std::string_view bytes) {
  size_t at = 0;
  while (at + 64 <= bytes.size() && Masks::ascii(bytes.data() + at)) at += 64;
  return at;
}

// Where target is in the last bytes, fewer than 64.
uint64_t tail_mask(char target, std::string_view bytes) {
  uint64_t mask = 0;
  for (size_t i = 0; i < bytes.size(); ++i) mask |= static_cast<uint64_t>(bytes[i] == target) << i;
  return mask;
}

template <typename Masks, char line_end>
LineStarts find_line_starts_with(std::string_view bytes, uint64_t at, uint64_t line_start,
                                 uint64_t* out, size_t room) {
  const size_t size = bytes.size();
  LineStarts got;
  size_t found = 0;
  for (size_t chunk = 0; chunk < size; chunk += 64) {
    uint64_t mask = chunk + 64 <= size ? Masks::equal(line_end, bytes.data() + chunk)
                                       : tail_mask(line_end, bytes.substr(chunk));
    for (; mask != 0; mask &= mask - 1) {
      const size_t end = chunk + static_cast<size_t>(std::countr_zero(mask));
      if (found == room) {
        got.full = true;
        got.scanned = end;
        got.found = found;
        got.line_start = line_start;
        return got;
      }
      out[found++] = line_start;
      size_t next = end + 1;
      if constexpr (line_end == '\r') {
        if (next < size)
          next += bytes[next] == '\n';
        else
          got.ends_in_cr = true;
      }
      line_start = at + next;
    }
  }
  got.scanned = size;
  got.found = found;
  got.line_start = line_start;
  return got;
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] size_t ascii_run_avx2(std::string_view bytes) {
  return ascii_run_with<Avx2>(bytes);
}

[[gnu::target("avx2"), gnu::flatten]] LineStarts find_line_starts_avx2(char line_end,
                                                                       std::string_view bytes,
                                                                       uint64_t at,
                                                                       uint64_t line_start,
                                                                       uint64_t* out, size_t room) {
  return line_end == '\r' ? find_line_starts_with<Avx2, '\r'>(bytes, at, line_start, out, room)
                          : find_line_starts_with<Avx2, '\n'>(bytes, at, line_start, out, room);
}
#endif

}  // namespace

uint64_t mask_of(char target, const char* bytes) {
#if defined(__x86_64__)
  return Sse2::equal(target, bytes);
#else
  return Bytes::equal(target, bytes);
#endif
}

uint64_t block_check(std::string_view bytes) {
#if defined(__x86_64__)
  if (has_aes()) return aes_check(bytes);
#endif
  return multiply_check(bytes);
}

size_t ascii_run(std::string_view bytes) {
#if defined(__x86_64__)
  return has_avx2() ? ascii_run_avx2(bytes) : ascii_run_with<Sse2>(bytes);
#else
  return ascii_run_with<Bytes>(bytes);
#endif
}

LineStarts find_line_starts(char line_end, std::string_view bytes, uint64_t at, uint64_t line_start,
                            uint64_t* out, size_t room) {
#if defined(__x86_64__)
  if (has_avx2()) return find_line_starts_avx2(line_end, bytes, at, line_start, out, room);
  return line_end == '\r' ? find_line_starts_with<Sse2, '\r'>(bytes, at, line_start, out, room)
                          : find_line_starts_with<Sse2, '\n'>(bytes, at, line_start, out, room);
#else
  return line_end == '\r' ? find_line_starts_with<Bytes, '\r'>(bytes, at, line_start, out, room)
                          : find_line_starts_with<Bytes, '\n'>(bytes, at, line_start, out, room);
#endif
}
