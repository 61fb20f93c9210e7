#pragma once
// The unit source: the Pascal unit that carries the text and its viewer, byte for byte.

#include <functional>
#include <string>
#include <string_view>

#include "text/linetable.h"

// The program name the unit's viewer shows on its top row unless another is given.
constexpr std::string_view default_title = "YOUR PROGRAM";

// The kinds of unit: the DOS one, whose scroll calls the video BIOS, the portable one, whose
// scroll also runs on a Unix terminal and in a Windows console, and the portable one that reads
// a text's topics (scrollat, topicnumber, helpcontext: its own words, taken from unit names).
enum class UnitKind { dos, portable, topics };

// What a unit of topics puts before each of their names to make the name's constant (hcKeys).
constexpr std::string_view topic_constant_prefix = "hc";

// The most bytes the unit source is handed on in at once, plus at most one row.
constexpr size_t piece_bytes = 64 * 1024;

// The unit source for unitname and the stored lines of table, CR LF after every row, handed to
// put in pieces of about piece_bytes, so that the whole unit is never held in memory; title
// (in the table's code page, no control bytes) is shown in red on the unit viewer's top row. The
// portable unit shows the table's code page (TextReading::page) on every target; the DOS unit
// shows the bytes in whatever code page DOS has. Each stored
// line is also shown to each_line, if given, once its row is written; each_line may read the
// table's lines again.
void unit_source(std::string_view unitname, const LineTable& table, std::string_view title,
                 const std::function<void(std::string_view piece)>& put,
                 UnitKind kind = UnitKind::dos,
                 const std::function<void(std::string_view line)>& each_line = {});

// The whole unit source as one text.
std::string unit_source(std::string_view unitname, const LineTable& table,
                        std::string_view title = default_title, UnitKind kind = UnitKind::dos);

// True when word, in any case, is an identifier the unit's own source uses (its routines,
// variables, the units it uses, the types and routines it calls): a unit of that name would hide
// it.
bool unit_uses_word(std::string_view word, UnitKind kind = UnitKind::dos);

// A stored line as one Pascal string literal: quotes doubled, each line feed as '#10' and each
// NUL as '#0'.
std::string pascal_literal(std::string_view line);
