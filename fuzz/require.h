#pragma once
// A check for the fuzz targets: a broken property aborts, so the fuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}
