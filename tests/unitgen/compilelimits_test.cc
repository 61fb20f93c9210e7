#include "unitgen/compilelimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/run.h"
#include "text/loader.h"

namespace {

// The table of these lines, loaded from a DOS text that holds them.
LineTable table_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  LineTable table;
  load_text(text, table, {.lines = LineRules::dos});
  return table;
}

// count lines of length bytes each, numbered so that no two are equal unless same is set.
LineTable text_of(int count, size_t length, bool same = false) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    std::string line = same ? "" : std::to_string(n) + " ";
    line.resize(length, 'x');
    lines.push_back(line.substr(0, length));
  }
  return table_of(lines);
}

std::vector<Target> refused(const LineTable& table, UnitKind kind = UnitKind::dos) {
  std::vector<Target> targets;
  for (const Refusal& refusal : refusals(table, kind)) targets.push_back(refusal.target);
  return targets;
}

// The last size that Free Pascal 3.2.2 compiles and the first it refuses, on each side of every
// limit, as the compile-limit test finds them with the real compilers.
TEST(CompileLimits, AgreeWithTheMeasuredBoundaries) {
  using enum Target;
  struct Row {
    const char* label;
    int lines;
    size_t length;
    bool same;
    std::vector<Target> targets;
  } rows[] = {
      {"40-byte lines, large-model code fits", 846, 40, false, {}},
      {"40-byte lines, large-model code over", 847, 40, false, {msdos_large}},
      {"40-byte lines, small-model code fits", 970, 40, false, {msdos_large}},
      {"40-byte lines, small-model code over", 971, 40, false, {msdos_small, msdos_large}},
      {"one-byte lines take less code", 893, 1, false, {}},
      {"one-byte lines, large-model code over", 894, 1, false, {msdos_large}},
      {"empty lines cost the code of any other", 847, 0, false, {msdos_large}},
      {"80-byte literals fit the small model", 711, 80, false, {}},
      {"80-byte literals over in the small model", 712, 80, false, {msdos_small}},
      {"70-byte literals fit the small model", 810, 70, false, {}},
      {"70-byte literals over in the small model", 811, 70, false, {msdos_small}},
      {"80-byte literals fit the large model", 760, 80, false, {msdos_small}},
      {"80-byte literals over in the large model", 761, 80, false, {msdos_small, msdos_large}},
      {"equal literals are stored once", 846, 80, true, {}},
      {"x86_64 takes the most lines it can", 10919, 2, false, {msdos_small, msdos_large}},
      {"x86_64 over", 10920, 2, false, {x86_64, msdos_small, msdos_large}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(refused(text_of(row.lines, row.length, row.same)), row.targets);
  }
}

// The portable unit's lines take less code, the shorter ones less again; x86_64 and go32v2 find
// its case of lines too complex alike, four lines of one character or none counting as one.
TEST(CompileLimits, ThePortableUnitsBoundaries) {
  using enum Target;
  const std::vector<Target> both = {msdos_small, msdos_large};
  const struct {
    const char* label;
    int lines;
    size_t length;
    bool same;
    std::vector<Target> targets;
  } rows[] = {
      {"large-model code fits", 1807, 2, false, {}},
      {"large-model code over", 1808, 2, false, {msdos_large}},
      {"small-model code fits", 1818, 2, false, {msdos_large}},
      {"small-model code over", 1819, 2, false, both},
      {"one-byte lines, large-model code fits", 2793, 1, false, {msdos_small}},
      {"one-byte lines, large-model code over", 2794, 1, false, both},
      {"one-byte lines, small-model code fits", 2728, 1, false, {}},
      {"one-byte lines, small-model code over", 2729, 1, false, {msdos_small}},
      {"empty lines, large-model code fits", 2926, 0, false, {msdos_small}},
      {"empty lines, large-model code over", 2927, 0, false, both},
      {"empty lines, small-model code fits", 2910, 0, false, {}},
      {"empty lines, small-model code over", 2911, 0, false, {msdos_small}},
      {"40-byte literals fit the large model", 1471, 40, false, {msdos_small}},
      {"40-byte literals over in the large model", 1472, 40, false, both},
      {"40-byte literals fit the small model", 1376, 40, false, {}},
      {"40-byte literals over in the small model", 1377, 40, false, {msdos_small}},
      {"80-byte literals fit the small model", 704, 80, false, {}},
      {"80-byte literals over in the small model", 705, 80, false, {msdos_small}},
      {"70-byte literals fit the small model", 802, 70, false, {}},
      {"70-byte literals over in the small model", 803, 70, false, {msdos_small}},
      {"80-byte literals over in the large model", 754, 80, false, both},
      {"equal literals are stored once", 1807, 80, true, {}},
      {"x86_64 and go32v2 take the most lines they can", 16378, 2, false, both},
      {"x86_64 and go32v2 over", 16379, 2, false, {x86_64, msdos_small, msdos_large, go32v2}},
      {"empty lines count a quarter", 32766, 0, false, both},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(refused(text_of(row.lines, row.length, row.same), UnitKind::portable), row.targets);
  }
  // Longer lines and shorter ones together: 16,000 of two bytes leave room for 1,515 more.
  for (const int shorter : {1515, 1516}) {
    SCOPED_TRACE(shorter);
    std::vector<std::string> lines;
    for (int n = 1; n <= 16000; ++n)
      lines.push_back(std::to_string(n % 100).append("x").substr(0, 2));
    for (int n = 0; n < shorter; ++n) lines.push_back(n % 2 ? "" : "x");
    EXPECT_EQ(std::ranges::count(refused(table_of(lines), UnitKind::portable), x86_64),
              shorter == 1516);
  }
}

// The literals' data is counted as the lines go by; equal literals are told apart only once the
// literals, each counted, pass the room beside the fixed data, and then the lines before are
// counted again.
TEST(CompileLimits, EqualLiteralsAreCountedOnceOnlyWhereTheyCanOverflow) {
  const auto numbered = [](int n, size_t length) {
    std::string line = std::to_string(n) + " ";
    line.resize(length, 'x');
    return line;
  };
  const struct {
    const char* label;
    std::vector<std::string> lines;
    long data;
  } rows[] = {
      {"under the room, equal ones each counted",
       std::vector<std::string>(700, std::string(80, 'a')), 700 * 82},
      {"over it, one line repeated", std::vector<std::string>(1000, std::string(80, 'a')), 82},
      {"over it, each line twice",
       [&] {
         std::vector<std::string> lines;
         for (int n = 0; n < 2000; ++n) lines.push_back(numbered(n / 2, 80));
         return lines;
       }(),
       1000 * 82},
      {"equal but for their length",
       [&] {
         std::vector<std::string> lines;
         for (int n = 0; n < 2000; ++n) lines.push_back(std::string(2 + n % 79, 'a'));
         return lines;
       }(),
       [] {
         long data = 0;
         for (long length = 2; length <= 80; ++length) data += (length + 3) & ~1L;
         return data;
       }()},
      {"equal in their first and last eight bytes",
       [&] {
         std::vector<std::string> lines;
         for (int n = 0; n < 1000; ++n) {
           std::string line(80, 'a');
           line.replace(20, 4, std::to_string(1000 + n));
           lines.push_back(line);
         }
         return lines;
       }(),
       1000 * 82},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const LineTable table = table_of(row.lines);
    LineSizes sizes(table);
    for (int n = 1; n <= table.lines(); ++n) sizes.add(table.line(n));
    EXPECT_EQ(sizes.literal_data(), row.data);
    EXPECT_EQ(sizes.lines(), table.lines());
  }
}

// Keys only group the lines: two different lines of one key are both counted.
TEST(CompileLimits, DifferentLinesOfOneKeyAreBothCounted) {
  std::map<uint32_t, std::string> line_of_key;
  std::string first, second;
  for (int n = 0; second.empty(); ++n) {
    std::string line = std::to_string(n);
    line.resize(80, 'x');
    const auto [met, fresh] = line_of_key.try_emplace(literal_key(line), line);
    if (!fresh) {
      first = met->second;
      second = line;
    }
  }
  SCOPED_TRACE("\"" + first + "\" and \"" + second + "\"");
  // Each repeated, so that the literals pass the room where equal ones are told apart.
  std::vector<std::string> lines;
  for (int n = 0; n < 500; ++n) {
    lines.push_back(first);
    lines.push_back(second);
  }
  const LineTable table = table_of(lines);
  LineSizes sizes(table);
  for (int n = 1; n <= table.lines(); ++n) sizes.add(table.line(n));
  EXPECT_EQ(sizes.literal_data(), 2 * 82);
}

TEST(CompileLimits, ReportIsOneLineNamingEachTargetAndWhy) {
  EXPECT_EQ(refusal_note("HELP.pas", text_of(100, 40)), "") << "a small text gets no report";
  EXPECT_EQ(refusal_note("HELP.pas", text_of(1000, 80)),
            "qorvamel: warning: Free Pascal will not compile HELP.pas for DOS (i8086-msdos), small "
            "model: the program's code needs about 66,941 bytes and the string literals need "
            "about 89,160 bytes, over one 64 KB segment; DOS (i8086-msdos), large model: the "
            "unit's code needs about 77,182 bytes and the string literals need about 85,174 "
            "bytes, over one 64 KB segment.\n");
}

}  // namespace
