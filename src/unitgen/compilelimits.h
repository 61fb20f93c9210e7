#pragma once
// Which compilers will refuse a unit because of its size, as measured with Free Pascal 3.2.2.

#include <cstdint>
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

// What a unit's lines come to, counted as they go by: how many there are, are one character long
// and are empty, and the data their literals take (length byte, the bytes, a terminating zero, to
// an even size; none for empty and one-character lines), each literal counted and equal ones
// counted once, as the compilers store them.
class LineSizes {
 public:
  // For the lines of table, each added in turn.
  explicit LineSizes(const LineTable& table) : table_(&table) {}
  void add(std::string_view line);

  long lines() const { return lines_; }
  // The topics of the table, which a unit with topics carries beside the lines.
  const Topics& topics() const { return table_->topics(); }
  long one_char_lines() const { return one_char_lines_; }
  long empty_lines() const { return empty_lines_; }
  // The data of the literals as the compilers store them: equal ones once where that can decide
  // a refusal (the lines added are then read from the table again), else each counted.
  long literal_data() const;

 private:
  const LineTable* table_;
  long lines_ = 0;
  long one_char_lines_ = 0;
  long empty_lines_ = 0;
  long literal_bytes_ = 0;  // each literal counted
};

// The key equal literals are found by: a hash of the line's bytes, its length in the low bits.
// Lines of one key are compared byte for byte, so that two different ones are never taken for one.
uint32_t literal_key(std::string_view line);

// The targets that will refuse the unit of kind for table, in the order of Target.
std::vector<Refusal> refusals(const LineTable& table, UnitKind kind = UnitKind::dos);
// The same for lines counted in sizes.
std::vector<Refusal> refusals(const LineSizes& sizes, UnitKind kind);

// The line to say after the run naming the targets that will refuse outname, or "" when every one
// takes it, for lines counted in sizes. Worked out before the unit is in place: running out of
// memory for it is report 008 of the conversion, and the old unit stays.
std::string refusal_note(const std::string& outname, const LineSizes& sizes, UnitKind kind);
// The same, the lines of table counted first.
std::string refusal_note(const std::string& outname, const LineTable& table,
                         UnitKind kind = UnitKind::dos);
