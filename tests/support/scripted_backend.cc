#include "scripted_backend.h"

void ScriptedBackend::type(const std::string& text) {
  for (unsigned char ch : text) keys_.push_back(ch);
}

int ScriptedBackend::wait_key() {
  if (keys_.empty()) throw std::runtime_error("the key script ran out");
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string padded(std::string text) {
  text.resize(Screen::cols, ' ');
  return text;
}

std::string row_text(const Screen& screen, int row) {
  std::string text;
  for (int col = 1; col <= Screen::cols; ++col)
    text.push_back(static_cast<char>(screen.at(col, row).ch));
  return text;
}

std::string row_colours(const Screen& screen, int row) {
  static const char hex[] = "0123456789ABCDEF";
  std::string colours;
  for (int col = 1; col <= Screen::cols; ++col) {
    colours.push_back(hex[screen.at(col, row).fg]);
    colours.push_back(hex[screen.at(col, row).bg]);
  }
  return colours;
}
