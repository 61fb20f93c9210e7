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

// Where the last of the targets (one, or two) in bytes is, 64 bytes at a time from the end.
template <typename Masks>
size_t last_of_with(char target, char other, bool both, std::string_view bytes) {
  for (size_t end = bytes.size(); end > 0;) {
    const size_t chunk = end >= 64 ? end - 64 : 0;
    const std::string_view piece = bytes.substr(chunk, end - chunk);
    auto mask_in = [&](char wanted) {
      return piece.size() == 64 ? Masks::equal(wanted, piece.data()) : tail_mask(wanted, piece);
    };
    const uint64_t mask = mask_in(target) | (both ? mask_in(other) : 0);
    if (mask != 0) return chunk + 63 - static_cast<size_t>(std::countl_zero(mask));
    end = chunk;
  }
  return std::string_view::npos;
}

// Counts a line of length bytes, the found'th, if it is long.
void note_length(LineStarts& got, size_t found, uint64_t length, uint64_t longest) {
  if (length <= longest) return;
  if (got.long_lines++ == 0) got.first_long = found;
}

// The DOS rules: a CR ends a line, and an LF right after it goes with it.
template <typename Masks>
LineStarts find_cr_line_starts(std::string_view bytes, uint64_t at, uint64_t line_start,
                               LineStartsOut out) {
  const size_t size = bytes.size();
  LineStarts got;
  size_t found = 0;
  for (size_t chunk = 0; chunk < size; chunk += 64) {
    uint64_t mask = chunk + 64 <= size ? Masks::equal('\r', bytes.data() + chunk)
                                       : tail_mask('\r', bytes.substr(chunk));
    for (; mask != 0; mask &= mask - 1) {
      const size_t end = chunk + static_cast<size_t>(std::countr_zero(mask));
      if (found == out.room) {
        got.full = true;
        got.scanned = end;
        got.found = found;
        got.line_start = line_start;
        return got;
      }
      note_length(got, found, at + end - line_start, out.longest);
      out.starts[found++] = line_start;
      size_t next = end + 1;
      if (next < size)
        next += bytes[next] == '\n';
      else
        got.ends_in_cr = true;
      line_start = at + next;
    }
  }
  got.scanned = size;
  got.found = found;
  got.line_start = line_start;
  return got;
}

// Any of CR, LF and CR LF ends a line. Per 64 bytes: an LF ends one, and so does a CR that no
// LF follows.
template <typename Masks>
LineStarts find_any_line_starts(std::string_view bytes, uint64_t at, uint64_t line_start,
                                bool after_cr, LineStartsOut out) {
  const size_t size = bytes.size();
  LineStarts got;
  size_t found = 0;
  for (size_t chunk = 0; chunk < size; chunk += 64) {
    const bool whole = chunk + 64 <= size;
    const uint64_t crs =
        whole ? Masks::equal('\r', bytes.data() + chunk) : tail_mask('\r', bytes.substr(chunk));
    const uint64_t lfs =
        whole ? Masks::equal('\n', bytes.data() + chunk) : tail_mask('\n', bytes.substr(chunk));
    const bool cr_before = chunk > 0 ? bytes[chunk - 1] == '\r' : after_cr;
    const uint64_t cr_lfs = lfs & (crs << 1 | cr_before);
    const uint64_t lf_after = chunk + 64 < size && bytes[chunk + 64] == '\n';
    for (uint64_t mask = lfs | (crs & ~(lfs >> 1 | lf_after << 63)); mask != 0; mask &= mask - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(mask));
      if (found == out.room) {
        got.full = true;
        got.scanned = chunk + bit;
        got.found = found;
        got.line_start = line_start;
        return got;
      }
      const bool cr_lf = (cr_lfs >> bit & 1) != 0;
      note_length(got, found, at + chunk + bit - cr_lf - line_start, out.longest);
      out.starts[found++] = line_start;
      line_start = at + chunk + bit + 1;
    }
  }
  got.ends_in_cr = size > 0 && bytes.back() == '\r';
  got.scanned = size;
  got.found = found;
  got.line_start = line_start;
  return got;
}

template <typename Masks>
LineStarts find_line_starts_with(LineEnds ends, std::string_view bytes, uint64_t at,
                                 uint64_t line_start, bool after_cr, LineStartsOut out) {
  return ends == LineEnds::cr ? find_cr_line_starts<Masks>(bytes, at, line_start, out)
                              : find_any_line_starts<Masks>(bytes, at, line_start, after_cr, out);
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] size_t ascii_run_avx2(std::string_view bytes) {
  return ascii_run_with<Avx2>(bytes);
}

[[gnu::target("avx2"), gnu::flatten]] LineStarts find_line_starts_avx2(
    LineEnds ends, std::string_view bytes, uint64_t at, uint64_t line_start, bool after_cr,
    LineStartsOut out) {
  return find_line_starts_with<Avx2>(ends, bytes, at, line_start, after_cr, out);
}
#endif

// The backward searches, which mostly stop within a line of where they begin.
#if defined(__x86_64__)
using Searches = Sse2;
#else
using Searches = Bytes;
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

LineStarts find_line_starts(LineEnds ends, std::string_view bytes, uint64_t at, uint64_t line_start,
                            bool after_cr, LineStartsOut out) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return find_line_starts_avx2(ends, bytes, at, line_start, after_cr, out);
  return find_line_starts_with<Sse2>(ends, bytes, at, line_start, after_cr, out);
#else
  return find_line_starts_with<Bytes>(ends, bytes, at, line_start, after_cr, out);
#endif
}

size_t last_of(char target, std::string_view bytes) {
  return last_of_with<Searches>(target, target, false, bytes);
}

size_t last_line_end_byte(LineEnds ends, std::string_view bytes) {
  return last_of_with<Searches>('\r', '\n', ends == LineEnds::any, bytes);
}
