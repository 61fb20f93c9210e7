#include "text/textscan.h"

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The line ends and the odd bytes of 64 bytes: bit i for bytes[i].
struct Masks {
  uint64_t ends = 0, odd = 0;
};

#if defined(__SSE2__)
Masks masks_of(const char* text, Stops stops) {
  Masks masks;
  auto bits = [](__m128i v) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(v))}; };
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * part));
    __m128i ends =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8(26)));
    if (stops.lf) ends = _mm_or_si128(ends, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    masks.ends |= bits(ends) << 16 * part;
    // A byte beyond ASCII has its top bit set, which the mask takes as it is.
    if (stops.odd)
      masks.odd |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), v)) << 16 * part;
  }
  return masks;
}
#endif

Masks masks_of(std::string_view bytes, Stops stops) {
  Masks masks;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const char ch = bytes[at];
    const bool ends = ch == '\r' || ch == 26 || (stops.lf && ch == '\n');
    const bool odd = ch == '\t' || static_cast<unsigned char>(ch) >= 0x80;
    masks.ends |= uint64_t{ends} << at;
    masks.odd |= uint64_t{stops.odd && odd} << at;
  }
  return masks;
}

}  // namespace

void BlockScan::scan(std::string_view bytes, Stops stops) {
  size_ = bytes.size();
  uint16_t* out = ends_.get();
  for (size_t base = 0; base < bytes.size(); base += 64) {
#if defined(__SSE2__)
    const Masks masks = bytes.size() - base >= 64 ? masks_of(bytes.data() + base, stops)
                                                  : masks_of(bytes.substr(base), stops);
#else
    const Masks masks = masks_of(bytes.substr(base, 64), stops);
#endif
    odd_[base / 64] = masks.odd;
    // Four places go out each step, without a branch on how many of them the 64 bytes hold
    // (in a text, seldom more); the rest go one by one.
    uint64_t ends = masks.ends;
    unsigned count = 0;
    for (int n = 0; n < 4; ++n) {
      out[n] = static_cast<uint16_t>(base + static_cast<size_t>(std::countr_zero(ends) & 63));
      count += ends != 0;
      ends &= ends - 1;
    }
    for (; ends != 0; ends &= ends - 1)
      out[count++] = static_cast<uint16_t>(base + static_cast<size_t>(std::countr_zero(ends)));
    out += count;
  }
  end_count_ = static_cast<size_t>(out - ends_.get());
}

size_t BlockScan::next_odd(size_t from) const {
  for (size_t window = from / 64; window * 64 < size_; ++window) {
    uint64_t odd = odd_[window];
    if (window == from / 64) odd &= ~uint64_t{0} << from % 64;
    if (odd != 0) return window * 64 + static_cast<size_t>(std::countr_zero(odd));
  }
  return size_;
}
