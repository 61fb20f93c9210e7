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

// Loads the file name ("-": standard input) into table, reading it once; a refused open or read,
// and running out of memory, end the run with the run-time error report. A regular file is read
// up to the size it had when opened; progress, told after each block of block_size bytes (or
// each wait for a stream), may stop the load.
LoadResult load_file(const std::string& name, LineTable& table, TextRules rules = {},
                     const LoadProgress& progress = {});

// load_file, and once the text is loaded what the user is told of how it was read
// (report_reading, notes.h): with rules.strict a text not kept as written ends the run, and a
// fault in its topic markup ends it always, with status 1 and FILE:LINE: reason on stderr.
LoadResult load_and_report(const std::string& name, LineTable& table, TextRules rules,
                           const LoadProgress& progress);

// What is read of a file at once; each block of it is split and told of on its own.
constexpr size_t block_size = 16 * 1024;
