#include "unitgen/unitname.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/paths.h"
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
constexpr std::string_view needed_units =
    "crt dos printer system strings unix baseunix unixtype unixutil termio syscall";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

bool letter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
}
bool digit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool identifier(std::string_view part) {
  return !part.empty() && letter(part[0]) &&
         std::all_of(part.begin(), part.end(), [](char ch) { return letter(ch) || digit(ch); });
}

bool among(std::string_view words, std::string_view word) {
  std::string blank = " ", padded = blank + std::string(words) + blank;
  return padded.find(blank + lower(word) + blank) != std::string::npos;
}

}  // namespace

std::string default_unitname(const std::string& filein) {
  if (filein == "-") return "stdin";
  PathParts parts = split_path(filein);
  std::string_view last = parts.last;
  last.remove_prefix(std::min(last.find_first_not_of('.'), last.size()));
  last = last.substr(0, last.find('.'));
  std::string name;
  for (size_t at = 0; at < last.size(); ++at) {
    char ch = last[at];
    bool continuation = (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
    if (continuation) continue;  // one "_" for each UTF-8 character that is no letter
    name += letter(ch) || digit(ch) ? ch : '_';
  }
  if (name.empty()) name = "help";
  if (digit(name[0])) name.insert(0, "_");
  if (among(reserved_words, name) || among(needed_units, name) || unit_uses_word(name)) name += '_';
  return parts.directory + name;
}

std::string unitname_fault(const std::string& name) {
  std::string_view last = split_path(name).last;
  if (last.empty()) return "names no unit";
  std::vector<std::string_view> parts;
  for (size_t begin = 0;;) {
    size_t dot = last.find('.', begin);
    parts.push_back(last.substr(begin, dot == std::string_view::npos ? dot : dot - begin));
    if (!identifier(parts.back())) return "is no Pascal identifier";
    if (dot == std::string_view::npos) break;
    begin = dot + 1;
  }
  if (among(needed_units, last)) return "names a standard unit";
  for (std::string_view part : parts) {
    if (among(reserved_words, part)) return "is a reserved word";
  }
  // The unit's name, or the first part of a dotted one, hides any word of its source.
  if (unit_uses_word(parts.front())) return "is a word the unit itself uses";
  return "";
}

std::string unit_identifier(const std::string& name) {
  return split_path(name).last;
}
