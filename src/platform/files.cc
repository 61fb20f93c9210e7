#include "platform/files.h"

bool names_stdin(const std::string& name) {
  return name == "-";
}

std::string input_name(const std::string& name) {
  return names_stdin(name) ? "standard input" : name;
}

Replaced replace_file(const std::string& name, std::string_view contents, Existing existing) {
  return replace_file(
      name, [contents](const PutPiece& put) { put(contents); }, existing);
}
