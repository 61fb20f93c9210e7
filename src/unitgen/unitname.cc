#include "unitgen/unitname.h"

#include <algorithm>
#include <string_view>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/words.h"
#include "unitgen/unitsource.h"

namespace {

// The reserved words of the dialect, with those Free Pascal reserves in its mode for it.
// Separated by blanks, in lower case.
constexpr std::string_view reserved_words =
    "and array asm begin case const constructor destructor div do downto else end exports "
    "file for function goto if implementation in inherited inline interface label library mod "
    "nil not object of or otherwise packed procedure program record repeat resourcestring set "
    "shl shr string then threadvar to type unit until uses var while with xor";

// Units the generated unit uses, and those they need on the compilers it is built with: a
// unit file of such a name hides the real one from every compile in its directory.
// Separated by blanks, in lower case.
// fpintres and lineinfo are the compiler's own on every target: a program that uses a unit of
// either name gets the compiler's.
constexpr std::string_view needed_units =
    "crt dos printer system strings unix baseunix unixtype unixutil termio syscall fpintres "
    "lineinfo";
// And those the portable unit's compile needs besides, for Windows and go32v2, each found by
// compiling a portable unit of that name.
constexpr std::string_view portable_units = "windows go32 sysinit objpas";

bool identifier(std::string_view part) {
  return !part.empty() && word_letter(part[0]) &&
         std::all_of(part.begin(), part.end(),
                     [](char ch) { return word_letter(ch) || word_digit(ch); });
}

// Whether word, in any case, is one of the blank-separated words, read where they stand.
bool among(std::string_view words, std::string_view word) {
  for (size_t begin = 0; begin < words.size();) {
    size_t end = std::min(words.find(' ', begin), words.size());
    if (same_word(word, words.substr(begin, end - begin))) return true;
    begin = end + 1;
  }
  return false;
}

bool standard_unit(std::string_view name, UnitKind kind) {
  return among(needed_units, name) || (kind != UnitKind::dos && among(portable_units, name));
}

// What is wrong with a name: the part of its identifier at fault, the whole or one of its dotted
// parts, and the fault, as the end of a sentence that begins with that part; no fault when the
// name is taken.
struct Fault {
  std::string_view part;
  std::string_view what;
};

// Checks each dot-separated part of identifier until one is at fault; that fault, or none.
template <typename Check>
Fault each_part(std::string_view identifier, Check check) {
  for (size_t begin = 0;;) {
    size_t dot = identifier.find('.', begin);
    std::string_view part =
        identifier.substr(begin, dot == std::string_view::npos ? dot : dot - begin);
    if (part.empty()) return {identifier, "has an empty part"};
    if (std::string_view what = check(part); !what.empty()) return {part, what};
    if (dot == std::string_view::npos) return {};
    begin = dot + 1;
  }
}

// Whether word is the constant a unit of topics declares for one of their names.
bool topic_constant(std::string_view word, const Topics& topics) {
  if (word.size() < topic_constant_prefix.size() ||
      !same_word(word.substr(0, topic_constant_prefix.size()), topic_constant_prefix))
    return false;
  const std::string_view name = word.substr(topic_constant_prefix.size());
  return std::any_of(topics.list.begin(), topics.list.end(), [name](const Topic& topic) {
    return std::any_of(topic.names.begin(), topic.names.end(),
                       [name](const std::string& each) { return same_word(name, each); });
  });
}

Fault fault_of(std::string_view last, UnitKind kind, const Topics& topics = {}) {
  if (last.empty()) return {last, "names no unit"};
  Fault fault = each_part(last, [](std::string_view part) {
    return identifier(part) ? "" : "is no Pascal identifier";
  });
  if (fault.what.empty() && standard_unit(last, kind)) fault = {last, "names a standard unit"};
  if (fault.what.empty())
    fault = each_part(last, [](std::string_view part) {
      return among(reserved_words, part) ? "is a reserved word" : "";
    });
  // The unit's name, or the first part of a dotted one, names its file's device and hides any
  // word of its source.
  const std::string_view first = last.substr(0, last.find('.'));
  if (fault.what.empty() && !device_of(first).empty())
    fault = {first, "is a device on DOS and Windows"};
  if (fault.what.empty() && unit_uses_word(first, kind))
    fault = {first, "is a word the unit itself uses"};
  if (fault.what.empty() && topic_constant(first, topics))
    fault = {first, "is the constant of one of the text's topics"};
  return fault;
}

}  // namespace

UnitName parse_unitname(const std::string& name) {
  PathParts parts = split_path(name);
  return {parts.directory, parts.last, name + ".pas"};
}

UnitName default_unitname(const std::string& filein, UnitKind kind) {
  if (names_stdin(filein)) return parse_unitname("stdin");
  PathParts parts = split_path(filein);
  std::string_view last = parts.last;
  last.remove_prefix(std::min(last.find_first_not_of('.'), last.size()));
  last = last.substr(0, last.find('.'));
  std::string name;
  for (size_t at = 0; at < last.size(); ++at) {
    char ch = last[at];
    bool continuation = (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
    if (continuation) continue;  // one "_" for each UTF-8 character that is no letter
    name += word_letter(ch) || word_digit(ch) ? ch : '_';
  }
  if (name.empty()) name = "help";
  if (word_digit(name[0])) name.insert(0, "_");
  if (!fault_of(name, kind).what.empty()) name += '_';
  return parse_unitname(parts.directory + name);
}

std::string unitname_fault(const UnitName& name, UnitKind kind) {
  return std::string(fault_of(name.identifier, kind).what);
}

std::string unitname_refusal(const UnitName& name, UnitKind kind, const Topics& topics) {
  const Fault fault = fault_of(name.identifier, kind, topics);
  if (fault.what.empty()) return "";
  std::string part(fault.part.substr(0, fault.part.size() > 20 ? 17 : 20));
  if (part.size() < fault.part.size()) part += "...";
  return "\"" + part + "\" " + std::string(fault.what) + ".";
}
