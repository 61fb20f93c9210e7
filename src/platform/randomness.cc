#include "platform/randomness.h"

#include <sys/random.h>
#include <unistd.h>

#include <ctime>

uint64_t random_bits() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) == static_cast<ssize_t>(sizeof bits)) return bits;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
         static_cast<uint64_t>(now.tv_sec) << 32 ^ static_cast<uint64_t>(getpid());
}
