#include "viewer/indicator.h"

#include <bit>
#include <cassert>

namespace {

using u128 = unsigned __int128;

// value / 2^shift rounded to nearest, ties to even.
u128 round_shift(u128 value, int shift) {
  if (shift <= 0) return value << -shift;
  u128 kept = value >> shift;
  u128 rest = value & ((u128(1) << shift) - 1);
  u128 half = u128(1) << (shift - 1);
  if (rest > half || (rest == half && (kept & 1))) ++kept;
  return kept;
}

int bit_length(u128 value) {
  auto high = static_cast<unsigned long long>(value >> 64);
  if (high) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<unsigned long long>(value));
}

// A positive number as significand * 2^-scale, the significand of exactly 64 bits.
struct Extended {
  u128 significand;
  int scale;
};

Extended normalise(u128 significand, int scale) {
  int excess = bit_length(significand) - 64;
  if (excess <= 0) return {significand << -excess, scale - excess};
  significand = round_shift(significand, excess);
  scale -= excess;
  if (bit_length(significand) > 64) significand >>= 1, --scale;  // rounding carried over
  return {significand, scale};
}

// a / b rounded to 64 bits, for 0 < a, b < 2^16: the quotient's 64 bits and the 80-bit shift
// below hold only for operands of at most 16 bits.
Extended divide(unsigned a, unsigned b) {
  assert(a > 0 && a < 0x10000 && b > 0 && b < 0x10000);
  // 2^80 * a / b has at least 65 bits; its remainder decides the rounding exactly.
  u128 numerator = u128(a) << 80;
  u128 quotient = numerator / b;
  bool inexact = numerator % b != 0;
  int excess = bit_length(quotient) - 64;
  u128 rest_bits = quotient & ((u128(1) << excess) - 1);
  u128 half = u128(1) << (excess - 1);
  u128 kept = quotient >> excess;
  if (rest_bits > half || (rest_bits == half && (inexact || (kept & 1)))) ++kept;
  return normalise(kept, 80 - excess);
}

}  // namespace

int indicator(int currline, int lines, int totrows) {
  if (lines <= 0) return 100;
  Extended quotient =
      divide(static_cast<unsigned>(currline + totrows - 1), static_cast<unsigned>(lines));
  Extended product = normalise(quotient.significand * 100, quotient.scale);
  u128 whole = product.scale >= 0 ? product.significand >> product.scale
                                  : product.significand << -product.scale;
  return whole > 100 ? 100 : static_cast<int>(whole);
}
