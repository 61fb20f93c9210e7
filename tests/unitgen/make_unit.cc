// Test tool: loads a text file by the text-file rules and writes its unit source.
// Usage: make_unit TEXT UNITNAME OUTPUT [portable]

#include <cstdio>
#include <string_view>

#include "platform/files.h"
#include "text/loader.h"
#include "unitgen/unitsource.h"

int main(int argc, char** argv) {
  const bool portable = argc == 5 && std::string_view(argv[4]) == "portable";
  if (argc != 4 && !portable) {
    std::fprintf(stderr, "usage: make_unit TEXT UNITNAME OUTPUT [portable]\n");
    return 2;
  }
  LineTable table;
  if (load_file(argv[1], table) != LoadResult::loaded) {
    std::fprintf(stderr, "make_unit: %s: not loaded\n", argv[1]);
    return 1;
  }
  replace_file(argv[3], unit_source(argv[2], table, default_title,
                                    portable ? UnitKind::portable : UnitKind::dos));
  return 0;
}
