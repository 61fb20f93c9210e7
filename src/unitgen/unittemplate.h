#pragma once
// A unit's fixed text, row by row, and the rows where the input goes in. Shared by the writer of
// the unit source and the template of each kind of unit.

#include <span>
#include <string>
#include <string_view>

struct UnitTemplate {
  std::span<const std::string_view> rows;  // rows 1 to n, each without its line end
  int unitname_row;                        // + unitname + ";"
  int lines_row;                           // + lines in 5 columns + ";"
  int line_row;                            // once per stored line: number, this, literal, ");"
  int title_row;                           // + title, quotes doubled, + "');"
  int glyph_row;                           // the glyph table's rows; 0 where there is none
};

// The portable unit: its scroll runs on DOS as the DOS unit's does, on a Unix terminal and in a
// Windows console.
const UnitTemplate& portable_template();

// The rows of the portable unit's glyph table: the UTF-8 of each code page 437 glyph, 0 to 255,
// as Pascal character codes, eight to a row, each row ended by CR LF.
void append_glyph_rows(std::string& out);
