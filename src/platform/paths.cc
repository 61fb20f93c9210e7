#include "platform/paths.h"

#include <cstdio>

#include "platform/utf8.h"

namespace {

// A byte as ls -b shows one it does not print: a letter where C has one, else octal.
void escape(unsigned char byte, std::string& out) {
  static constexpr char letters[] = "abtnvfr";  // 7 to 13
  if (byte >= 7 && byte <= 13) {
    out += '\\';
    out += letters[byte - 7];
    return;
  }
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  out += octal;
}

bool is_control(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

}  // namespace

std::string printable_name(std::string_view name) {
  std::string out;
  for (size_t at = 0; at < name.size();) {
    const size_t start = at;
    const Utf8Char ch = utf8_char(name, at);
    const bool whole = ch.kind == Utf8Char::Kind::character;
    at += whole ? ch.size : 1;  // a byte that begins no character is escaped alone
    if (whole && ch.ch == '\\' && path_separators().find('\\') == std::string_view::npos) {
      out += "\\\\";
    } else if (whole && !is_control(ch.ch)) {
      out += name.substr(start, at - start);
    } else {
      for (size_t n = start; n < at; ++n) escape(static_cast<unsigned char>(name[n]), out);
    }
  }
  return out;
}
