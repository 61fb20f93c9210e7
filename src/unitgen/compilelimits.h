#pragma once
// Which compilers will refuse a unit because of its size, as measured with Free Pascal 3.2.2.

#include <string>
#include <string_view>
#include <vector>

#include "text/linetable.h"
#include "unitgen/unitsource.h"

// The targets whose limits are known.
enum class Target { x86_64, msdos_small, msdos_large, go32v2 };

// A target that will refuse the unit, and why, in words.
struct Refusal {
  Target target;
  std::string reason;
};

// The name of target as users know it.
std::string target_name(Target target);

// What a unit's lines come to, counted as they go by: how many there are and are one character
// long, and the data their literals take (length byte, the bytes, a terminating zero, to an
// even size; none for empty and one-character lines), each literal counted.
struct LineSizes {
  long lines = 0;
  long one_char_lines = 0;
  long literal_bytes = 0;
  bool literals_distinct = false;  // literal_bytes counts equal literals once where that matters
  void add(std::string_view line);
};

// Whether table's lines are counted before its unit is written rather than as it is: the keys
// that find its equal literals may take more memory than the unit's buffer, and are then given
// back before the buffer is taken.
bool counted_before_writing(const LineTable& table);

// The targets that will refuse the unit of kind for table, in the order of Target.
std::vector<Refusal> refusals(const LineTable& table, UnitKind kind = UnitKind::dos);
// The same for the lines of table counted in sizes: those are read again only where equal
// literals, which the compilers store once, may decide a refusal.
std::vector<Refusal> refusals(const LineTable& table, LineSizes sizes, UnitKind kind);

// The line to say after the run naming the targets that will refuse outname, or "" when every one
// takes it, for the lines of table counted in sizes. Worked out before the unit is in place:
// running out of memory for it is report 008 of the conversion, and the old unit stays.
std::string refusal_note(const std::string& outname, const LineTable& table, const LineSizes& sizes,
                         UnitKind kind);
// The same, the lines counted first.
std::string refusal_note(const std::string& outname, const LineTable& table,
                         UnitKind kind = UnitKind::dos);
