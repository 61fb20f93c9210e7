// Test tool: loads a text file by the text-file rules and writes its unit source.
// Usage: make_unit TEXT UNITNAME OUTPUT

#include <cstdio>

#include "platform/files.h"
#include "text/loader.h"
#include "unitgen/unitsource.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_unit TEXT UNITNAME OUTPUT\n");
    return 2;
  }
  LineTable table;
  if (load_file(argv[1], table) != LoadResult::loaded) {
    std::fprintf(stderr, "make_unit: %s: not loaded\n", argv[1]);
    return 1;
  }
  replace_file(argv[3], unit_source(argv[2], table));
  return 0;
}
