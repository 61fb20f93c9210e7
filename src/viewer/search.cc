#include "viewer/search.h"

#include <array>
#include <cstdint>

#include "platform/utf8.h"

std::optional<std::string> in_code_page(std::string_view typed, CodePage page) {
  std::string bytes;
  for (size_t at = 0; at < typed.size();) {
    const Utf8Char ch = utf8_char(typed, at);
    const int byte =
        ch.kind == Utf8Char::Kind::character ? code_page_from_unicode(page, ch.ch) : -1;
    if (byte < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(byte));
    at += ch.size;
  }
  return bytes;
}

std::optional<Match> find_text(const LineTable& table, std::string_view text, int after,
                               CodePage page) {
  std::array<char, 256> lower{};
  for (int byte = 0; byte < 256; ++byte)
    lower[byte] = static_cast<char>(code_page_lower(page, static_cast<uint8_t>(byte)));
  auto lowered = [&lower](std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) c = lower[static_cast<uint8_t>(c)];
    return out;
  };
  const std::string sought = lowered(text);
  const int lines = table.lines();
  for (int step = 1; step <= lines; ++step) {
    const int line = (after - 1 + step) % lines + 1;
    const size_t at = lowered(table.line(line)).find(sought);
    if (at != std::string::npos) return Match{line, at, sought.size()};
  }
  return std::nullopt;
}
