#include "platform/randomness.h"

uint64_t random_bits() {
  uint64_t bits = 0;
  fill_random(&bits, sizeof bits);
  return bits;
}
