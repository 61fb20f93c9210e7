#pragma once
// The program's own texts (its messages, notes, usage and run-time error reports) on their way
// out to standard output or standard error.

#include <cstdio>
#include <string_view>

// Writes text, UTF-8, to stream and flushes it. On Windows a console is written in UTF-16
// (WriteConsoleW), so that it shows every character whatever its code page, and a file or a
// pipe gets the UTF-8 bytes, each line end a CR LF as the C library's text mode writes it.
void write_text(FILE* stream, std::string_view text);
