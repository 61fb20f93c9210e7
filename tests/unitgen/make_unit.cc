// Test tool: loads a text file by the text-file rules and writes its unit source.
// Usage: make_unit TEXT UNITNAME OUTPUT [portable | topics], topics reading the text's topic markup
// (whose unit is the portable one with topics).

#include <cstdio>
#include <string_view>

#include "platform/files.h"
#include "text/loader.h"
#include "unitgen/unitsource.h"

int main(int argc, char** argv) {
  const std::string_view kind = argc == 5 ? argv[4] : "";
  if ((argc != 4 && argc != 5) || (argc == 5 && kind != "portable" && kind != "topics")) {
    std::fprintf(stderr, "usage: make_unit TEXT UNITNAME OUTPUT [portable | topics]\n");
    return 2;
  }
  LineTable table;
  if (load_file(argv[1], table, {.topics = kind == "topics"}) != LoadResult::loaded) {
    std::fprintf(stderr, "make_unit: %s: not loaded\n", argv[1]);
    return 1;
  }
  replace_file(argv[3], unit_source(argv[2], table, default_title,
                                    kind.empty() ? UnitKind::dos : UnitKind::portable));
  return 0;
}
