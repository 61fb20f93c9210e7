// Fuzzes the unit writer on texts loaded by the line rules, for the DOS unit or, when the first
// byte is odd, the portable one: every row ends with CR LF and holds no other CR or LF, there is
// one case row per stored line, and each case row is "NNNNN : writeln(" + one well-formed
// literal + ");" (the portable unit's "NNNNN : helpline := " + literal + ";") whose decoding is the
// stored line, with no raw NUL in it (the compiler reads one as a blank).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "text/loader.h"
#include "unitgen/unitsource.h"

namespace {

constexpr std::string_view unitname = "FUZZ";

// The unit's rows without their CR LF; every row must have one.
std::vector<std::string_view> split_rows(std::string_view unit) {
  std::vector<std::string_view> rows;
  while (!unit.empty()) {
    const size_t end = unit.find_first_of("\r\n");
    require(end != unit.npos, "the last row ends with CR LF");
    require(unit.substr(end, 2) == "\r\n", "CR and LF come only as a row's CR LF");
    rows.push_back(unit.substr(0, end));
    unit.remove_prefix(end + 2);
  }
  return rows;
}

// n right-aligned in five columns.
std::string number5(int n) {
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
}

// Reads a literal of quoted parts joined by #10 or #0 from the front of text, '' standing for a
// quote; returns what it stands for and leaves text after it.
std::string decode_literal(std::string_view& text) {
  std::string decoded;
  while (true) {
    require(text.starts_with('\''), "a literal part opens with a quote");
    text.remove_prefix(1);
    while (true) {
      const size_t quote = text.find('\'');
      require(quote != text.npos, "a literal part is closed");
      require(text.substr(0, quote).find('\0') == text.npos, "a NUL is written by its code");
      decoded.append(text.substr(0, quote));
      text.remove_prefix(quote + 1);
      if (!text.starts_with('\'')) break;
      decoded += '\'';
      text.remove_prefix(1);
    }
    if (text.starts_with("#10")) {
      decoded += '\n';
      text.remove_prefix(3);
    } else if (text.starts_with("#0")) {
      decoded += '\0';
      text.remove_prefix(2);
    } else {
      return decoded;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const UnitKind kind = size > 0 && data[0] % 2 ? UnitKind::portable : UnitKind::dos;
  // The rows without a line, of each kind: every row but the case row, which comes once per line.
  static const std::string empty_units[] = {
      unit_source(unitname, LineTable(), default_title, UnitKind::dos),
      unit_source(unitname, LineTable(), default_title, UnitKind::portable)};
  const std::vector<std::string_view> fixed = split_rows(empty_units[kind == UnitKind::portable]);
  const bool portable = kind == UnitKind::portable;
  const size_t first_case_row =
      std::find(fixed.begin(), fixed.end(), portable ? "case n of" : "case writeline of") -
      fixed.begin() + 1;
  const size_t lines_row = static_cast<size_t>(
      std::find_if(fixed.begin(), fixed.end(),
                   [](std::string_view row) { return row.starts_with("const lines ="); }) -
      fixed.begin());
  const std::string call = portable ? " : helpline := " : " : writeln(";
  const std::string_view close = portable ? ";" : ");";
  const std::string_view case_end = portable ? "   else helpline := '';" : "   end;";

  LineTable table;
  load_text(std::string_view(reinterpret_cast<const char*>(data), size), table);
  const std::string unit = unit_source(unitname, table, default_title, kind);

  const std::vector<std::string_view> rows = split_rows(unit);
  const int lines = table.lines();
  require(rows.size() == fixed.size() + lines, "the rows without a line plus one per line");
  require(rows[3] == "UNIT " + std::string(unitname) + ";", "the unit row names the unit");
  require(rows[lines_row] == "const lines =" + number5(lines) + ";",
          "the lines row counts the lines");
  for (int n = 1; n <= lines; ++n) {
    std::string_view row = rows[first_case_row + n - 1];
    const std::string head = number5(n) + call;
    require(row.starts_with(head), "a case row opens with its number and its call");
    row.remove_prefix(head.size());
    require(decode_literal(row) == table.line(n), "the literal stands for the stored line");
    require(row == close, "the literal is followed by the call's end and nothing else");
  }
  require(rows[first_case_row + lines] == case_end, "the case rows end where the case does");
  return 0;
}
