#include "text/bytescan.h"

#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/cpu.h"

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

size_t ascii_run(std::string_view bytes) {
#if defined(__x86_64__)
  return cpu_has_avx2() ? ascii_run_avx2(bytes) : ascii_run_with<Sse2>(bytes);
#else
  return ascii_run_with<Bytes>(bytes);
#endif
}

LineStarts find_line_starts(char line_end, std::string_view bytes, uint64_t at, uint64_t line_start,
                            uint64_t* out, size_t room) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return find_line_starts_avx2(line_end, bytes, at, line_start, out, room);
  return line_end == '\r' ? find_line_starts_with<Sse2, '\r'>(bytes, at, line_start, out, room)
                          : find_line_starts_with<Sse2, '\n'>(bytes, at, line_start, out, room);
#else
  return line_end == '\r' ? find_line_starts_with<Bytes, '\r'>(bytes, at, line_start, out, room)
                          : find_line_starts_with<Bytes, '\n'>(bytes, at, line_start, out, room);
#endif
}
