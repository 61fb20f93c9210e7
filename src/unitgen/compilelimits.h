#pragma once
// Which compilers will refuse a unit because of its size, as measured with Free Pascal 3.2.2.

#include <string>
#include <vector>

#include "text/linetable.h"

// The targets whose limits are known.
enum class Target { x86_64, msdos_small, msdos_large };

// A target that will refuse the unit, and why, in words.
struct Refusal {
  Target target;
  std::string reason;
};

// The name of target as users know it.
std::string target_name(Target target);

// The targets that will refuse the unit of table, in the order of Target.
std::vector<Refusal> refusals(const LineTable& table);

// After a unit is written: queues one line for after the run naming the targets that will refuse
// outname, or nothing when every one takes it.
void report_refusals(const std::string& outname, const LineTable& table);
