#include "unitgen/compilelimits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/run.h"

namespace {

// A DOS segment: the code of a unit (large model) or of the whole program (small model), and in
// both models every initialised datum, the string literals among them.
constexpr long segment_bytes = 65536;

// The code and data of the unit's fixed part and what a line adds, in bytes, measured with a
// program that only calls scroll. In the small model the program's other code counts too.
struct Model {
  long code_base;
  long code_per_line;
  long code_per_char_line;  // a one-character line is written as a character
  long data_base;
};

// What each kind of unit takes. linhas is one case statement, which Free Pascal on x86_64 finds
// "too complex" beyond x86_64_most_lines. The portable unit writes its lines into a file of its
// own, a call that takes less code than one to the program's output: more lines fit, beside a
// larger fixed part.
struct Limits {
  int x86_64_most_lines;
  Model small;
  Model large;
};
constexpr Limits dos_limits{10919, {18941, 48, 48, 7160}, {1182, 76, 72, 3174}};
constexpr Limits portable_limits{16379, {19067, 41, 41, 7152}, {1333, 55, 51, 3174}};

// 32-bit DOS (go32v2), which only the portable unit is for: its COFF objects count a section's
// relocations in 16 bits, and each line of linhas takes 7 of them, a one-character line 6.
constexpr long coff_most_relocations = 65535;
constexpr long relocations_per_line = 7;
constexpr long relocations_per_char_line = 6;

// The most data the literals may take with each target's fixed data beside them.
constexpr long data_room =
    segment_bytes - std::max({dos_limits.small.data_base, dos_limits.large.data_base,
                              portable_limits.small.data_base, portable_limits.large.data_base});

// A line's literal is known by a hash of its bytes with its length in the low bits: lines of one
// key are taken to be equal.
constexpr uint64_t length_bits = 127;
static_assert(line_bytes <= length_bits, "a line's length fits the low bits of its key");

long literal_size(size_t length) {
  return length < 2 ? 0 : static_cast<long>((length + 3) & ~size_t{1});
}

// A hash of a line, eight bytes at a time: enough to tell lines of one length apart.
uint64_t line_hash(std::string_view line) {
  constexpr uint64_t mix = 0x9e3779b97f4a7c15;
  uint64_t hash = line.size();
  for (size_t at = 0; at + 8 < line.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, line.data() + at, 8);
    hash = std::rotl((hash ^ word) * mix, 29);
  }
  // The last bytes: the last eight, which may overlap the ones before, or all of a shorter line.
  uint64_t tail = 0;
  if (line.size() >= 8) {
    std::memcpy(&tail, line.data() + line.size() - 8, 8);
  } else {
    for (char ch : line) tail = tail << 8 | static_cast<unsigned char>(ch);
  }
  hash = (hash ^ tail) * mix;
  return hash ^ hash >> 32;
}

uint64_t literal_key(std::string_view line) {
  return (line_hash(line) & ~length_bits) | line.size();
}

// Whether key is met for the first time in the set seen, which then keeps it. Its high half picks
// the first slot to look at, and the slots after it are looked at in turn; a slot keeps its low
// half, which holds the length and so is never 0, the mark of a free slot.
bool first_seen(std::vector<uint32_t>& seen, uint64_t key) {
  const auto kept = static_cast<uint32_t>(key);
  size_t slot = static_cast<size_t>(((key >> 32) * seen.size()) >> 32);
  for (;; slot = slot + 1 == seen.size() ? 0 : slot + 1) {
    if (seen[slot] == kept) return false;
    if (seen[slot] == 0) {
      seen[slot] = kept;
      return true;
    }
  }
}

long code_bytes(const LineSizes& sizes, const Model& model) {
  return model.code_base + sizes.one_char_lines() * model.code_per_char_line +
         (sizes.lines() - sizes.one_char_lines()) * model.code_per_line;
}

LineSizes sizes_of(const LineTable& table) {
  LineSizes sizes(table);
  for (int n = 1; n <= table.lines(); ++n) sizes.add(table.line(n));
  return sizes;
}

// Why a DOS model refuses the unit, or "" when it takes it.
std::string dos_reason(long code, long data, const char* code_owner) {
  std::string reason;
  if (code > segment_bytes)
    reason = std::string(code_owner) + " code needs about " + with_thousands(code) + " bytes";
  if (data > segment_bytes) {
    if (!reason.empty()) reason += " and ";
    reason += "the string literals need about " + with_thousands(data) + " bytes";
  }
  return reason.empty() ? reason : reason + ", over one 64 KB segment";
}

}  // namespace

std::string target_name(Target target) {
  switch (target) {
    case Target::x86_64:
      return "x86_64";
    case Target::msdos_small:
      return "DOS (i8086-msdos), small model";
    case Target::msdos_large:
      return "DOS (i8086-msdos), large model";
    case Target::go32v2:
      return "32-bit DOS (go32v2)";
  }
  return "";
}

void LineSizes::add(std::string_view line) {
  ++lines_;
  one_char_lines_ += line.size() == 1;
  const long size = literal_size(line.size());
  literal_bytes_ += size;
  if (size == 0) return;
  if (!seen_.empty()) {
    if (first_seen(seen_, literal_key(line))) distinct_literal_bytes_ += size;
  } else if (literal_bytes_ > data_room) {
    tell_equal_ones_apart();
  }
}

// The set has a slot for every line and half as many again, so that a look-up meets few taken
// ones. Most texts never need it: their literals fit beside the largest fixed data.
void LineSizes::tell_equal_ones_apart() {
  const auto lines = static_cast<size_t>(table_->lines());
  seen_.resize(lines + lines / 2 + 1);
  for (int n = 1; n <= lines_; ++n) {
    const std::string_view line = table_->line(n);
    if (line.size() >= 2 && first_seen(seen_, literal_key(line)))
      distinct_literal_bytes_ += literal_size(line.size());
  }
}

long LineSizes::literal_data() const {
  return seen_.empty() ? literal_bytes_ : distinct_literal_bytes_;
}

std::vector<Refusal> refusals(const LineTable& table, UnitKind kind) {
  return refusals(sizes_of(table), kind);
}

std::vector<Refusal> refusals(const LineSizes& sizes, UnitKind kind) {
  const Limits& limits = kind == UnitKind::portable ? portable_limits : dos_limits;
  std::vector<Refusal> found;
  if (sizes.lines() > limits.x86_64_most_lines)
    found.push_back({Target::x86_64, "more than " + with_thousands(limits.x86_64_most_lines) +
                                         " lines make linhas too complex"});
  const long lines = sizes.lines();
  const long data = sizes.literal_data();
  std::string small =
      dos_reason(code_bytes(sizes, limits.small), limits.small.data_base + data, "the program's");
  if (!small.empty()) found.push_back({Target::msdos_small, small});
  std::string large =
      dos_reason(code_bytes(sizes, limits.large), limits.large.data_base + data, "the unit's");
  if (!large.empty()) found.push_back({Target::msdos_large, large});
  const long relocations = sizes.one_char_lines() * relocations_per_char_line +
                           (lines - sizes.one_char_lines()) * relocations_per_line;
  if (kind == UnitKind::portable && relocations > coff_most_relocations)
    found.push_back(
        {Target::go32v2, "linhas needs " + with_thousands(relocations) + " relocations, over the " +
                             with_thousands(coff_most_relocations) + " of one COFF section"});
  return found;
}

std::string refusal_note(const std::string& outname, const LineSizes& sizes, UnitKind kind) {
  try {
    std::string text;
    for (const Refusal& refusal : refusals(sizes, kind))
      text += (text.empty() ? "" : "; ") + target_name(refusal.target) + ": " + refusal.reason;
    if (text.empty()) return "";
    return own_line("warning: Free Pascal will not compile " + outname + " for " + text + ".");
  } catch (const std::bad_alloc&) {
    out_of_memory(Place::build_output, outname);
  }
}

std::string refusal_note(const std::string& outname, const LineTable& table, UnitKind kind) {
  try {
    return refusal_note(outname, sizes_of(table), kind);
  } catch (const std::bad_alloc&) {
    out_of_memory(Place::build_output, outname);
  }
}
