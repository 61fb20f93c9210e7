/* The least a viewer that counts its text's lines before its first frame can do, as the bench
 * measures it: read the named file in 16 KB blocks, count its CRs and LFs (16 bytes at a time),
 * then, in raw mode, write a frame of 25 rows of 80 characters that begins with the text's first
 * mark, and end at the first key. Built static, as qorvamel is; it starts no terminal library. */
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/* The count goes into 16 byte lanes, one a byte of the 16 looked at each step, and the lanes are
 * summed every 255 steps, before one can overflow: no call into the compiler's library (a
 * popcount per step is one where the build has no POPCNT instruction) and no branch per byte. */
static unsigned long count_line_ends(const unsigned char *bytes, long size) {
  unsigned long count = 0;
  long at = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  while (at + 16 <= size) {
    __m128i lanes = zero;
    for (int step = 0; step < 255 && at + 16 <= size; ++step, at += 16) {
      const __m128i v = _mm_loadu_si128((const __m128i *)(bytes + at));
      /* Each lane that holds a CR or an LF is all ones, -1: subtracting it adds one. */
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += (unsigned long)_mm_cvtsi128_si32(sums) +
             (unsigned long)_mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
#endif
  for (; at < size; ++at) count += bytes[at] == '\r' || bytes[at] == '\n';
  return count;
}

/* The count is kept here, so that the compiler cannot leave the pass out. */
static volatile unsigned long line_ends;

int main(int argc, char **argv) {
  static unsigned char block[16384];
  static char frame[25 * 82 + 16];
  long got;
  int fd = argc > 1 ? open(argv[1], O_RDONLY) : -1;
  if (fd < 0) return 1;
  while ((got = read(fd, block, sizeof block)) > 0) line_ends += count_line_ends(block, got);
  struct termios saved, raw;
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  size_t size = 0;
  memcpy(frame, "\033[H\033[2J", 7);
  size = 7;
  for (int row = 0; row < 25; ++row) {
    memset(frame + size, row == 0 ? ' ' : 'a' + row % 26, 80);
    if (row == 0) memcpy(frame + size, "[begin]", 7);
    size += 80;
    if (row < 24) frame[size++] = '\r', frame[size++] = '\n';
  }
  if (write(0, frame, size) < 0) return 1;
  char key;
  while (read(0, &key, 1) == 1 && key != '\033') {
  }
  tcsetattr(0, TCSANOW, &saved);
  return 0;
}
