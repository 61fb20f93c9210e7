#include "text/endcount.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/blockcheck.h"
#include "text/bytescan.h"
#include "text/cpu.h"

namespace {

constexpr char ctrl_z = 26;

// The counts as they are summed, before a Ctrl-Z is looked for.
struct Sums {
  uint64_t crs = 0, lone_lfs = 0;
  bool lf = false;  // some byte may be an LF: the last one is looked for
  bool high = false, ctrl_z = false;
  uint64_t check = 0;
};

// Bytes from..to one at a time; the byte before from is a CR when after_cr.
void count_bytes(std::string_view bytes, size_t from, size_t to, bool after_cr, Sums& sums) {
  for (size_t i = from; i < to; ++i) {
    const char byte = bytes[i];
    const bool cr_before = i == 0 ? after_cr : bytes[i - 1] == '\r';
    sums.crs += byte == '\r';
    sums.lf |= byte == '\n';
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
    sums.lf |= sum_of(lfs) > 0;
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

// With AVX2 the block check's lanes take the same 32-byte loads as the count, a step of 256
// bytes at a time: each load its 32 bytes' CRs and lone LFs added to byte-wide sums, its LFs,
// Ctrl-Zs and high bits ORed into flags, and its two halves mixed into two of the lanes.
using aes_check::step_size;
constexpr int loads_per_step = static_cast<int>(step_size / 32);
// A step adds at most loads_per_step to each byte of a sum.
constexpr int steps_per_sum = rounds_per_sum / loads_per_step;

// The bytes xored with Ctrl-Z are 0 for a Ctrl-Z and below 0 as signed bytes for a byte beyond
// ASCII: their least, as signed bytes, tells whether there is either, for two instructions a load.
struct Avx2Sums {
  __m256i crs, lone_lfs;  // counts, up to 255 a byte
  __m256i least;          // of the bytes xored with Ctrl-Z
};

[[gnu::target("avx2")]] void clear(Avx2Sums& sums) {
  sums.crs = sums.lone_lfs = _mm256_setzero_si256();
  sums.least = _mm256_set1_epi8(127);
}

// The 32 bytes at here counted, here[-1] the byte before them; returns them.
[[gnu::target("avx2")]] inline __m256i counted(Avx2Sums& sums, const char* here) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(here));
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(here - 1));
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf_here = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n'));
  sums.crs = _mm256_sub_epi8(sums.crs, _mm256_cmpeq_epi8(bytes, cr));
  sums.lone_lfs =
      _mm256_sub_epi8(sums.lone_lfs, _mm256_andnot_si256(_mm256_cmpeq_epi8(before, cr), lf_here));
  sums.least = _mm256_min_epi8(sums.least, _mm256_xor_si256(bytes, _mm256_set1_epi8(ctrl_z)));
  return bytes;
}

// The byte-wide counts added into sums, and cleared.
[[gnu::target("avx2")]] void fold(Avx2Sums& counts, Sums& sums) {
  sums.crs += sum_of(counts.crs);
  sums.lone_lfs += sum_of(counts.lone_lfs);
  counts.crs = counts.lone_lfs = _mm256_setzero_si256();
}

// The flags of bytes, from what was summed: a Ctrl-Z or a byte beyond ASCII is looked for only
// where one of them is; an LF only where a CR or a lone LF is, or first after a CR.
[[gnu::target("avx2")]] void flags(const Avx2Sums& counts, std::string_view bytes, bool after_cr,
                                   Sums& sums) {
  if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(1), counts.least)) != 0) {
    sums.ctrl_z = std::memchr(bytes.data(), ctrl_z, bytes.size()) != nullptr;
    sums.high = !sums.ctrl_z;  // with a Ctrl-Z, the bytes before it are counted again
  }
  sums.lf = sums.crs > 0 || sums.lone_lfs > 0 || (after_cr && bytes.starts_with('\n'));
}

// The lanes one by one, each half of a load mixed into its own.
struct AesLanes {
  aes_check::Lanes lanes;
  [[gnu::target("avx2,aes")]] void step(Avx2Sums& sums, const char* here) {
    for (int pair = 0; pair < loads_per_step; ++pair) {
      const __m256i bytes = counted(sums, here + 32 * pair);
      __m128i* lane = lanes.lane + 2 * pair;
      lane[0] = aes_check::mixed(lane[0], _mm256_castsi256_si128(bytes), lanes.round_key);
      lane[1] = aes_check::mixed(lane[1], _mm256_extracti128_si256(bytes, 1), lanes.round_key);
    }
  }
  uint64_t check() const { return aes_check::folded(lanes); }
};

// Eight lanes, from lane `first` on, in pairs: one load's two halves mixed by the same
// instructions. The pairs are named one by one, so that the compiler keeps each in a register.
struct VaesEight {
  __m256i pair0, pair1, pair2, pair3;
  [[gnu::target("avx2,aes,vaes")]] VaesEight(const aes_check::Lanes& lanes, int first)
      : pair0(_mm256_loadu2_m128i(&lanes.lane[first + 1], &lanes.lane[first])),
        pair1(_mm256_loadu2_m128i(&lanes.lane[first + 3], &lanes.lane[first + 2])),
        pair2(_mm256_loadu2_m128i(&lanes.lane[first + 5], &lanes.lane[first + 4])),
        pair3(_mm256_loadu2_m128i(&lanes.lane[first + 7], &lanes.lane[first + 6])) {}
  [[gnu::target("avx2,aes,vaes")]] static void mix(__m256i& pair, __m256i bytes, __m256i key) {
    pair = _mm256_xor_si256(pair, bytes);
    for (int n = 0; n < aes_check::rounds; ++n) pair = _mm256_aesenc_epi128(pair, key);
  }
  [[gnu::target("avx2,aes,vaes")]] void step(Avx2Sums& sums, const char* here, __m256i key) {
    mix(pair0, counted(sums, here), key);
    mix(pair1, counted(sums, here + 32), key);
    mix(pair2, counted(sums, here + 64), key);
    mix(pair3, counted(sums, here + 96), key);
  }
  [[gnu::target("avx2,aes,vaes")]] void put(aes_check::Lanes& lanes, int first) const {
    _mm256_storeu2_m128i(&lanes.lane[first + 1], &lanes.lane[first], pair0);
    _mm256_storeu2_m128i(&lanes.lane[first + 3], &lanes.lane[first + 2], pair1);
    _mm256_storeu2_m128i(&lanes.lane[first + 5], &lanes.lane[first + 4], pair2);
    _mm256_storeu2_m128i(&lanes.lane[first + 7], &lanes.lane[first + 6], pair3);
  }
};

static_assert(aes_check::lane_count == 16, "the lanes taken as two sets of eight");

struct VaesLanes {
  VaesEight low, high;
  __m256i round_key;
  [[gnu::target("avx2,aes,vaes")]] explicit VaesLanes(const aes_check::Lanes& lanes)
      : low(lanes, 0), high(lanes, 8), round_key(_mm256_broadcastsi128_si256(lanes.round_key)) {}
  [[gnu::target("avx2,aes,vaes")]] void step(Avx2Sums& sums, const char* here) {
    low.step(sums, here, round_key);
    high.step(sums, here + 128, round_key);
  }
  [[gnu::target("avx2,aes,vaes")]] uint64_t check() const {
    aes_check::Lanes lanes;
    low.put(lanes, 0);
    high.put(lanes, 8);
    lanes.round_key = _mm256_castsi256_si128(round_key);
    return aes_check::folded(lanes);
  }
};

// A step staged with the byte before it and zeros after its bytes, for the first step, whose
// byte before is not in the block, and the last, which is padded.
struct Staged {
  char bytes[1 + step_size];
  Staged(char before, std::string_view part) : bytes{} {
    bytes[0] = before;
    part.copy(bytes + 1, step_size);
  }
  const char* step() const { return bytes + 1; }
};

template <typename Lanes>
[[gnu::always_inline]] inline Sums fused(std::string_view bytes, bool after_cr, Lanes lanes) {
  Avx2Sums counts;
  clear(counts);
  Sums sums;
  const size_t steps = bytes.size() / step_size;
  const char before_first = after_cr ? '\r' : '\0';
  if (steps > 0) lanes.step(counts, Staged(before_first, bytes).step());
  for (size_t at = 1; at < steps; ++at) {
    if (at % steps_per_sum == 0) fold(counts, sums);
    lanes.step(counts, bytes.data() + at * step_size);
  }
  const size_t rest = steps * step_size;
  lanes.step(counts, Staged(steps > 0 ? bytes[rest - 1] : before_first, bytes.substr(rest)).step());
  fold(counts, sums);
  flags(counts, bytes, after_cr, sums);
  sums.check = lanes.check();
  return sums;
}

[[gnu::target("avx2,aes"), gnu::flatten]] Sums fused_aes(std::string_view bytes, bool after_cr) {
  return fused(bytes, after_cr, AesLanes{aes_check::started(bytes.size())});
}

[[gnu::target("avx2,aes,vaes"), gnu::flatten]] Sums fused_vaes(std::string_view bytes,
                                                               bool after_cr) {
  return fused(bytes, after_cr, VaesLanes(aes_check::started(bytes.size())));
}
#endif

// The counts, and the block check of the bytes where the processor can make it in the same pass.
Sums sums_of(std::string_view bytes, bool after_cr, bool with_vaes) {
#if defined(__x86_64__)
  if (cpu_has_avx2() && cpu_has_aes())
    return with_vaes && cpu_has_vaes() ? fused_vaes(bytes, after_cr) : fused_aes(bytes, after_cr);
  Sums sums = sums_sse2(bytes, after_cr);
#else
  (void)with_vaes;
  Sums sums;
  count_bytes(bytes, 0, bytes.size(), after_cr, sums);
#endif
  sums.check = block_check(bytes);
  return sums;
}

}  // namespace

LineEndCount count_line_ends(std::string_view bytes, bool after_cr, bool with_vaes) {
  Sums sums = sums_of(bytes, after_cr, with_vaes);
  LineEndCount got;
  if (sums.ctrl_z) {  // the text ends there: what comes before it is counted again
    bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(std::memchr(
                                                    bytes.data(), ctrl_z, bytes.size())) -
                                                bytes.data()));
    sums = sums_of(bytes, after_cr, with_vaes);
    got.ctrl_z = true;
  }
  got.size = bytes.size();
  got.crs = sums.crs;
  got.lone_lfs = sums.lone_lfs;
  got.beyond_ascii = sums.high;
  got.check = sums.check;
  if (sums.crs > 0) got.past_last_cr = last_of('\r', bytes) + 1;
  if (sums.lf) got.past_last_lf = last_of('\n', bytes) + 1;
  return got;
}
