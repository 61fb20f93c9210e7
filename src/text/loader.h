#pragma once
// Loading a text, from memory or from a file or standard input, into the line table.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/linesplitter.h"
#include "text/linetable.h"

// Told how far loading has got (bytes read, and the size, 0 when unknown); false stops it.
using LoadProgress = std::function<bool(uint64_t done, uint64_t size)>;

// Loads text into table.
LoadResult load_text(std::string_view text, LineTable& table, TextRules rules = {});
// Loads the file name ("-": standard input) into table; a refused open or read, and running out
// of memory, end the run with the run-time error report. A regular file is read up to the size
// it had when opened; progress, told after each block, may stop the load.
LoadResult load_file(const std::string& name, LineTable& table, TextRules rules = {},
                     const LoadProgress& progress = {});
