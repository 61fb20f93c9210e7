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
  long code_per_char_line;   // a one-character line is written as a character
  long code_per_empty_line;  // and an empty one as none
  // The fixed code is this much more where a line has two characters or more, or else where one
  // has one: so measured, exact for a text of one kind of line, a few bytes over for the others.
  long code_with_lines;
  long code_with_char_lines;
  long data_base;
};

// How complex Free Pascal on x86_64 (and i386) finds a unit's case of lines: each line of two
// characters or more counts per_line, a shorter one per_short_line; over most is "too complex".
struct Complexity {
  long base;
  long per_line;
  long per_short_line;
  long most;
};

// What each kind of unit takes. The DOS unit writes each line with writeln; the portable one
// copies its literal into a string, less code a line, beside a larger fixed part.
struct Limits {
  Complexity complexity;
  Model small;
  Model large;
};
constexpr Limits dos_limits{
    {0, 1, 1, 10919}, {18941, 48, 48, 48, 0, 0, 7160}, {1182, 76, 72, 76, 0, 0, 3174}};
constexpr Limits portable_limits{
    {20, 4, 1, 65535}, {21880, 24, 16, 15, 7, 1, 7740}, {4080, 34, 22, 21, 3, 0, 3750}};

// What the topics of a text add in a DOS model, measured with a program that calls each of the
// unit's routines (topicnumber's comparisons count only where it is called): the fixed code of
// the topics' scroll; topicnumber's row for each name, where the first in the small model also
// brings in the library's string comparison; firstname's row for each topic without a title; the
// fixed code where there are links; the fixed data. The tables take a topic's and a link's bytes
// each and the names their literals (literal_size), as the lines' literals do. The compilers
// align what they lay out, so a text of one-character lines alone may be a few bytes over.
struct TopicCosts {
  long code_base;
  long code_with_names;
  long code_per_name;
  long code_per_untitled;
  long code_with_links;
  long data_base;  // with the contents' entry and the links' entry 0
};
constexpr TopicCosts small_topics{2819, 142, 23, 23, 106, 30};
constexpr TopicCosts large_topics{2894, 0, 30, 33, 112, 32};
constexpr long topic_entry_bytes = 8;
constexpr long link_entry_bytes = 8;

// The most data the literals may take with each target's fixed data beside them.
constexpr long data_room =
    segment_bytes - std::max({dos_limits.small.data_base, dos_limits.large.data_base,
                              portable_limits.small.data_base + small_topics.data_base,
                              portable_limits.large.data_base + large_topics.data_base});

// A line's length fits the low bits of its key.
constexpr uint32_t length_bits = 127;
static_assert(line_bytes <= length_bits);

long literal_size(size_t length) {
  return length < 2 ? 0 : static_cast<long>((length + 3) & ~size_t{1});
}

// A hash of a line, eight bytes at a time.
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

// The data of the literals of the first count lines of table, equal ones counted once. Each
// literal is keyed, its key in the high half and its line's number in the low one, and sorted, so
// that the lines of one key stand together; of those, each that differs from the ones before it
// counts.
long distinct_literal_bytes(const LineTable& table, long count) {
  std::vector<uint64_t> keyed;
  keyed.reserve(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) {
    const std::string_view line = table.line(n);
    if (literal_size(line.size()) > 0)
      keyed.push_back(uint64_t{literal_key(line)} << 32 | static_cast<uint32_t>(n));
  }
  std::sort(keyed.begin(), keyed.end());
  long bytes = 0;
  for (size_t begin = 0, end = 0; begin < keyed.size(); begin = end) {
    const auto key = static_cast<uint32_t>(keyed[begin] >> 32);
    for (end = begin + 1; end < keyed.size() && keyed[end] >> 32 == key;) ++end;
    if (end - begin == 1) {
      bytes += literal_size(key & length_bits);
      continue;
    }
    std::vector<std::string> seen;  // copies: a line read from the table lasts until the next
    for (size_t at = begin; at < end; ++at) {
      const std::string_view line = table.line(static_cast<int>(static_cast<uint32_t>(keyed[at])));
      if (std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
      seen.emplace_back(line);
      bytes += literal_size(line.size());
    }
  }
  return bytes;
}

long code_bytes(const LineSizes& sizes, const Model& model) {
  const long longer = sizes.lines() - sizes.one_char_lines() - sizes.empty_lines();
  const long fixed = longer > 0                   ? model.code_with_lines
                     : sizes.one_char_lines() > 0 ? model.code_with_char_lines
                                                  : 0;
  return model.code_base + fixed + longer * model.code_per_line +
         sizes.one_char_lines() * model.code_per_char_line +
         sizes.empty_lines() * model.code_per_empty_line;
}

// The code and the data the topics of a text add to its unit in a DOS model.
struct TopicSizes {
  long code = 0;
  long data = 0;
};

TopicSizes topic_sizes(const Topics& topics, const TopicCosts& costs) {
  TopicSizes sizes;
  if (topics.list.empty()) return sizes;
  long names = 0;
  long untitled = 0;
  long name_data = 0;
  for (const Topic& topic : topics.list) {
    for (const std::string& name : topic.names) name_data += literal_size(name.size());
    names += static_cast<long>(topic.names.size());
    if (topic.title_line == 0 && !topic.names.empty()) {
      ++untitled;
      name_data += literal_size(topic.names.front().size());
    }
  }
  const auto links = static_cast<long>(topics.links.size());
  sizes.code = costs.code_base + (names > 0 ? costs.code_with_names : 0) +
               names * costs.code_per_name + untitled * costs.code_per_untitled +
               (links > 0 ? costs.code_with_links : 0);
  sizes.data = costs.data_base + (static_cast<long>(topics.list.size()) - 1) * topic_entry_bytes +
               links * link_entry_bytes + name_data;
  return sizes;
}

long complexity(const LineSizes& sizes, const Complexity& limit) {
  const long shorter = sizes.one_char_lines() + sizes.empty_lines();
  return limit.base + (sizes.lines() - shorter) * limit.per_line + shorter * limit.per_short_line;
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
  empty_lines_ += line.empty();
  literal_bytes_ += literal_size(line.size());
}

// Most texts need no look at equal literals: their literals fit beside the largest fixed data.
long LineSizes::literal_data() const {
  return literal_bytes_ > data_room ? distinct_literal_bytes(*table_, lines_) : literal_bytes_;
}

uint32_t literal_key(std::string_view line) {
  return (static_cast<uint32_t>(line_hash(line)) & ~length_bits) |
         static_cast<uint32_t>(line.size());
}

std::vector<Refusal> refusals(const LineTable& table, UnitKind kind) {
  return refusals(sizes_of(table), kind);
}

std::vector<Refusal> refusals(const LineSizes& sizes, UnitKind kind) {
  // A text with topics has the portable unit, whatever kind is asked for.
  const bool portable = kind != UnitKind::dos || !sizes.topics().list.empty();
  const Limits& limits = portable ? portable_limits : dos_limits;
  std::vector<Refusal> found;
  // The DOS unit counts every line alike; the portable one each line of two characters or more,
  // with four shorter ones as one.
  const long most_lines =
      (limits.complexity.most - limits.complexity.base) / limits.complexity.per_line;
  const std::string too_complex = "more than " + with_thousands(most_lines) +
                                  " lines make linhas too complex" +
                                  (portable ? " (four of one character or none count as one)" : "");
  const bool complex = complexity(sizes, limits.complexity) > limits.complexity.most;
  if (complex) found.push_back({Target::x86_64, too_complex});
  const long data = sizes.literal_data();
  const Topics& topics = sizes.topics();
  const TopicSizes small_topic = topic_sizes(topics, small_topics);
  const TopicSizes large_topic = topic_sizes(topics, large_topics);
  std::string small = dos_reason(code_bytes(sizes, limits.small) + small_topic.code,
                                 limits.small.data_base + data + small_topic.data, "the program's");
  if (!small.empty()) found.push_back({Target::msdos_small, small});
  std::string large = dos_reason(code_bytes(sizes, limits.large) + large_topic.code,
                                 limits.large.data_base + data + large_topic.data, "the unit's");
  if (!large.empty()) found.push_back({Target::msdos_large, large});
  // The portable unit is for 32-bit DOS too, whose compiler finds the same case too complex.
  if (portable && complex) found.push_back({Target::go32v2, too_complex});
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
