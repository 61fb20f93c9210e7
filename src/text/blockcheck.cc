#include "text/blockcheck.h"

#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/randomness.h"
#include "text/cpu.h"

namespace {

#if defined(__x86_64__)
using aes_check::lane_count;
using aes_check::step_size;
#else
constexpr int lane_count = 16;
#endif

// The run's key, drawn once, at the first check: where the lanes start and the round key for
// the AES form, the two words of SipHash's key for the other.
struct Key {
  uint64_t lanes[2 * lane_count];
  uint64_t round[2];
  uint64_t sip[2];
  Key() { fill_random(this, sizeof *this); }
};

const Key& run_key() {
  static const Key key;
  return key;
}

#if defined(__x86_64__)
[[gnu::target("aes")]] __m128i key_part(const uint64_t* words) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}

[[gnu::target("aes")]] void aes_step(__m128i (&lanes)[lane_count], const char* bytes,
                                     __m128i round_key) {
  for (int i = 0; i < lane_count; ++i)
    lanes[i] = aes_check::mixed(
        lanes[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i)), round_key);
}

// Sixteen lanes of 16 bytes side by side, from the parts below.
[[gnu::target("aes")]] uint64_t aes_form(std::string_view bytes) {
  aes_check::Lanes lanes = aes_check::started(bytes.size());
  size_t at = 0;
  for (; at + step_size <= bytes.size(); at += step_size)
    aes_step(lanes.lane, bytes.data() + at, lanes.round_key);
  char rest[step_size] = {};
  bytes.substr(at).copy(rest, sizeof rest);
  aes_step(lanes.lane, rest, lanes.round_key);
  return aes_check::folded(lanes);
}
#endif

// SipHash-2-4 of the bytes under the run's key.
class SipHash {
 public:
  SipHash(uint64_t k0, uint64_t k1)
      : v_{k0 ^ 0x736f6d6570736575u, k1 ^ 0x646f72616e646f6du, k0 ^ 0x6c7967656e657261u,
           k1 ^ 0x7465646279746573u} {}

  uint64_t of(std::string_view bytes) {
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      take(word);
    }
    uint64_t last = static_cast<uint64_t>(bytes.size()) << 56;
    for (size_t n = 0; at + n < bytes.size(); ++n)
      last |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + n])) << (8 * n);
    take(last);
    v_[2] ^= 0xff;
    for (int n = 0; n < 4; ++n) round();
    return v_[0] ^ v_[1] ^ v_[2] ^ v_[3];
  }

 private:
  void take(uint64_t word) {
    v_[3] ^= word;
    round();
    round();
    v_[0] ^= word;
  }

  void round() {
    v_[0] += v_[1];
    v_[1] = std::rotl(v_[1], 13) ^ v_[0];
    v_[0] = std::rotl(v_[0], 32);
    v_[2] += v_[3];
    v_[3] = std::rotl(v_[3], 16) ^ v_[2];
    v_[0] += v_[3];
    v_[3] = std::rotl(v_[3], 21) ^ v_[0];
    v_[2] += v_[1];
    v_[1] = std::rotl(v_[1], 17) ^ v_[2];
    v_[2] = std::rotl(v_[2], 32);
  }

  uint64_t v_[4];
};

}  // namespace

#if defined(__x86_64__)
// The lanes start from the key, the size in the first: it tells padding from bytes.
aes_check::Lanes aes_check::started(size_t size) {
  Lanes lanes;
  lanes.round_key = key_part(run_key().round);
  for (int i = 0; i < lane_count; ++i) lanes.lane[i] = key_part(run_key().lanes + 2 * i);
  lanes.lane[0] = _mm_xor_si128(lanes.lane[0], _mm_cvtsi64_si128(static_cast<long long>(size)));
  return lanes;
}

// The lanes are folded into one, with the rounds after each.
[[gnu::target("aes")]] uint64_t aes_check::folded(const Lanes& lanes) {
  __m128i all = lanes.lane[0];
  for (int i = 1; i < lane_count; ++i) all = mixed(all, lanes.lane[i], lanes.round_key);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(all) ^
                               _mm_cvtsi128_si64(_mm_unpackhi_epi64(all, all)));
}
#endif

uint64_t portable_block_check(std::string_view bytes) {
  return SipHash(run_key().sip[0], run_key().sip[1]).of(bytes);
}

uint64_t block_check(std::string_view bytes) {
#if defined(__x86_64__)
  if (cpu_has_aes()) return aes_form(bytes);
#endif
  return portable_block_check(bytes);
}
