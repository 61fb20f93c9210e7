#include "scripted_backend.h"

#include <cstdio>

void ScriptedBackend::type(const std::string& text) {
  for (unsigned char ch : text) keys_.push_back(ch);
}

void ScriptedBackend::resize(WindowSize size) {
  keys_.push_back(key_resize);
  sizes_.push_back(size);
}

int ScriptedBackend::wait_key() {
  if (keys_.empty()) throw std::runtime_error("the key script ran out");
  int key = keys_.front();
  keys_.pop_front();
  if (key == key_resize) {
    window_ = sizes_.front();
    sizes_.pop_front();
  }
  return key;
}

WindowSize size_named(const std::string& name) {
  int cols = 0, rows = 0;
  if (std::sscanf(name.c_str(), "%dx%d", &cols, &rows) != 2)
    throw std::invalid_argument("not a size: " + name);
  return {rows, cols};
}

std::string padded(std::string text, int cols) {
  text.resize(static_cast<size_t>(cols), ' ');
  return text;
}

std::string row_text(const Screen& screen, int row) {
  std::string text;
  for (const Cell& cell : screen.row(row)) text.push_back(static_cast<char>(cell.ch));
  return text;
}

std::string row_colours(const Screen& screen, int row) {
  static const char hex[] = "0123456789ABCDEF";
  std::string colours;
  for (const Cell& cell : screen.row(row)) {
    colours.push_back(hex[cell.fg]);
    colours.push_back(hex[cell.bg]);
  }
  return colours;
}
