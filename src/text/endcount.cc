#include "text/endcount.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/bytescan.h"
#include "text/cpu.h"

namespace {

constexpr char ctrl_z = 26;

// The counts as they are summed, before a Ctrl-Z is looked for.
struct Sums {
  uint64_t crs = 0, lfs = 0, lone_lfs = 0;
  bool high = false, ctrl_z = false;
};

// Bytes from..to one at a time; the byte before from is a CR when after_cr.
void count_bytes(std::string_view bytes, size_t from, size_t to, bool after_cr, Sums& sums) {
  for (size_t i = from; i < to; ++i) {
    const char byte = bytes[i];
    const bool cr_before = i == 0 ? after_cr : bytes[i - 1] == '\r';
    sums.crs += byte == '\r';
    sums.lfs += byte == '\n';
    sums.lone_lfs += byte == '\n' && !cr_before;
    sums.high |= static_cast<unsigned char>(byte) >= 0x80;
    sums.ctrl_z |= byte == ctrl_z;
  }
}

#if defined(__x86_64__)
// A compare gives 0xFF in each byte where it holds, which subtracted from a sum adds one: each
// byte of a sum counts up to 255 before the sums are added up. Each vector of bytes from byte 1
// on is compared with the one a byte before it too, for the CRs that LFs follow; byte 0 and the
// last few are counted one at a time.
constexpr int rounds_per_sum = 255;

// The two 64-bit halves added.
uint64_t halves_added(__m128i halves) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(halves)) +
         static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
}

uint64_t sum_of(__m128i counts) {
  return halves_added(_mm_sad_epu8(counts, _mm_setzero_si128()));
}

Sums sums_sse2(std::string_view bytes, bool after_cr) {
  Sums sums;
  const size_t size = bytes.size();
  count_bytes(bytes, 0, std::min<size_t>(size, 1), after_cr, sums);
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), end = _mm_set1_epi8(ctrl_z);
  __m128i high = _mm_setzero_si128(), ends = _mm_setzero_si128();
  size_t at = 1;
  while (at + 16 <= size) {
    __m128i crs = _mm_setzero_si128(), lfs = crs, lone_lfs = crs;
    for (int round = 0; round < rounds_per_sum && at + 16 <= size; ++round, at += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
      const __m128i before =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at - 1));
      const __m128i lf_here = _mm_cmpeq_epi8(here, lf);
      crs = _mm_sub_epi8(crs, _mm_cmpeq_epi8(here, cr));
      lfs = _mm_sub_epi8(lfs, lf_here);
      lone_lfs = _mm_sub_epi8(lone_lfs, _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), lf_here));
      high = _mm_or_si128(high, here);
      ends = _mm_or_si128(ends, _mm_cmpeq_epi8(here, end));
    }
    sums.crs += sum_of(crs);
    sums.lfs += sum_of(lfs);
    sums.lone_lfs += sum_of(lone_lfs);
  }
  sums.high |= _mm_movemask_epi8(high) != 0;
  sums.ctrl_z |= _mm_movemask_epi8(ends) != 0;
  count_bytes(bytes, at, size, after_cr, sums);
  return sums;
}

[[gnu::target("avx2")]] uint64_t sum_of(__m256i counts) {
  const __m256i quarters = _mm256_sad_epu8(counts, _mm256_setzero_si256());
  return halves_added(
      _mm_add_epi64(_mm256_castsi256_si128(quarters), _mm256_extracti128_si256(quarters, 1)));
}

[[gnu::target("avx2")]] Sums sums_avx2(std::string_view bytes, bool after_cr) {
  Sums sums;
  const size_t size = bytes.size();
  count_bytes(bytes, 0, std::min<size_t>(size, 1), after_cr, sums);
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  const __m256i end = _mm256_set1_epi8(ctrl_z);
  __m256i high = _mm256_setzero_si256(), ends = _mm256_setzero_si256();
  size_t at = 1;
  while (at + 32 <= size) {
    __m256i crs = _mm256_setzero_si256(), lfs = crs, lone_lfs = crs;
    for (int round = 0; round < rounds_per_sum && at + 32 <= size; ++round, at += 32) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + at));
      const __m256i before =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data() + at - 1));
      const __m256i lf_here = _mm256_cmpeq_epi8(here, lf);
      crs = _mm256_sub_epi8(crs, _mm256_cmpeq_epi8(here, cr));
      lfs = _mm256_sub_epi8(lfs, lf_here);
      lone_lfs =
          _mm256_sub_epi8(lone_lfs, _mm256_andnot_si256(_mm256_cmpeq_epi8(before, cr), lf_here));
      high = _mm256_or_si256(high, here);
      ends = _mm256_or_si256(ends, _mm256_cmpeq_epi8(here, end));
    }
    sums.crs += sum_of(crs);
    sums.lfs += sum_of(lfs);
    sums.lone_lfs += sum_of(lone_lfs);
  }
  sums.high |= _mm256_movemask_epi8(high) != 0;
  sums.ctrl_z |= _mm256_movemask_epi8(ends) != 0;
  count_bytes(bytes, at, size, after_cr, sums);
  return sums;
}
#endif

Sums sums_of(std::string_view bytes, bool after_cr) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return sums_avx2(bytes, after_cr);
  return sums_sse2(bytes, after_cr);
#else
  Sums sums;
  count_bytes(bytes, 0, bytes.size(), after_cr, sums);
  return sums;
#endif
}

}  // namespace

LineEndCount count_line_ends(std::string_view bytes, bool after_cr) {
  Sums sums = sums_of(bytes, after_cr);
  LineEndCount got;
  if (sums.ctrl_z) {  // the text ends there: what comes before it is counted again
    bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(std::memchr(
                                                    bytes.data(), ctrl_z, bytes.size())) -
                                                bytes.data()));
    sums = sums_of(bytes, after_cr);
    got.ctrl_z = true;
  }
  got.size = bytes.size();
  got.crs = sums.crs;
  got.lone_lfs = sums.lone_lfs;
  got.beyond_ascii = sums.high;
  if (sums.crs > 0) got.past_last_cr = last_of('\r', bytes) + 1;
  if (sums.lfs > 0) got.past_last_lf = last_of('\n', bytes) + 1;
  return got;
}
