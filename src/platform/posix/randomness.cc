#include "platform/randomness.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

uint64_t clock_bits(uint64_t n) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<uint64_t>(now.tv_nsec) + n) * 0x9E3779B97F4A7C15u ^
         static_cast<uint64_t>(now.tv_sec) << 32 ^ static_cast<uint64_t>(getpid());
}

}  // namespace

void fill_random(void* bytes, size_t size) {
  auto* at = static_cast<char*>(bytes);
  while (size > 0) {
    ssize_t got = getrandom(at, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    at += got;
    size -= static_cast<size_t>(got);
  }
  for (uint64_t n = 0; size > 0; ++n) {
    uint64_t bits = clock_bits(n);
    size_t part = size < sizeof bits ? size : sizeof bits;
    std::memcpy(at, &bits, part);
    at += part;
    size -= part;
  }
}
