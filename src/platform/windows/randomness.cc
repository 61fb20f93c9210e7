// rand_s, the C library's door to the system's random source, is declared only when asked for.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier)
#include "platform/randomness.h"

#include <stdlib.h>  // NOLINT(modernize-deprecated-headers)

#include <cstring>

void fill_random(void* bytes, size_t size) {
  auto* at = static_cast<char*>(bytes);
  while (size > 0) {
    unsigned int bits = 0;
    rand_s(&bits);
    size_t part = size < sizeof bits ? size : sizeof bits;
    std::memcpy(at, &bits, part);
    at += part;
    size -= part;
  }
}
