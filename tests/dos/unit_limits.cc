// Test tool: prints the targets that the compile limits say will refuse the unit of a text file,
// one a line (x86_64, small, large, go32v2).
// Usage: unit_limits TEXT [portable | topics], topics reading the text's topic markup.

#include <cstdio>
#include <string_view>

#include "text/loader.h"
#include "unitgen/compilelimits.h"

int main(int argc, char** argv) {
  const std::string_view kind = argc == 3 ? argv[2] : "";
  if ((argc != 2 && argc != 3) || (argc == 3 && kind != "portable" && kind != "topics")) {
    std::fprintf(stderr, "usage: unit_limits TEXT [portable | topics]\n");
    return 2;
  }
  LineTable table;
  if (load_file(argv[1], table, {.topics = kind == "topics"}) != LoadResult::loaded) {
    std::fprintf(stderr, "unit_limits: %s: not loaded\n", argv[1]);
    return 1;
  }
  for (const Refusal& refusal :
       refusals(table, kind.empty() ? UnitKind::dos : UnitKind::portable)) {
    switch (refusal.target) {
      case Target::x86_64:
        std::puts("x86_64");
        break;
      case Target::msdos_small:
        std::puts("small");
        break;
      case Target::msdos_large:
        std::puts("large");
        break;
      case Target::go32v2:
        std::puts("go32v2");
        break;
    }
  }
}
