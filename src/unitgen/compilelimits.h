#pragma once
// Which compilers will refuse a unit because of its size, as measured with Free Pascal 3.2.2.

#include <string>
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

// The targets that will refuse the unit of kind for table, in the order of Target.
std::vector<Refusal> refusals(const LineTable& table, UnitKind kind = UnitKind::dos);

// The line to say after the run naming the targets that will refuse outname, or "" when every one
// takes it. Worked out before the unit is written: running out of memory for it is report 008 of
// the conversion, and the old unit stays.
std::string refusal_note(const std::string& outname, const LineTable& table,
                         UnitKind kind = UnitKind::dos);
