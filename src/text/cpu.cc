#include "text/cpu.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// A C header: C++ spells its _Bool bool, as GCC's own <stdbool.h> does for it.
#if !defined(_Bool)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#endif
#include <sys/platform/x86.h>
#endif

// The C library's own reading of the processor, made as it started, where it offers one: asking
// the processor again costs microseconds in a virtual machine.
#if defined(CPU_FEATURE_ACTIVE)
bool cpu_has_avx2() {
  return CPU_FEATURE_ACTIVE(AVX2);
}
bool cpu_has_aes() {
  return CPU_FEATURE_ACTIVE(AES);
}
bool cpu_has_vaes() {
  return CPU_FEATURE_ACTIVE(VAES);
}
#elif defined(__x86_64__)
bool cpu_has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
bool cpu_has_aes() {
  static const bool has = __builtin_cpu_supports("aes");
  return has;
}
bool cpu_has_vaes() {
  static const bool has = __builtin_cpu_supports("vaes");
  return has;
}
#else
bool cpu_has_avx2() {
  return false;
}
bool cpu_has_aes() {
  return false;
}
bool cpu_has_vaes() {
  return false;
}
#endif
