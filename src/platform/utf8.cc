#include "platform/utf8.h"

#include <array>

namespace {

constexpr std::array<Utf8Lead, 256> lead_table = [] {
  std::array<Utf8Lead, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    Utf8Lead& lead = table[byte];
    lead = {0, 0x80, 0xBF};
    if (byte < 0x80)
      lead.size = 1;
    else if (byte >= 0xC2 && byte <= 0xDF)
      lead.size = 2;
    else if (byte >= 0xE0 && byte <= 0xEF)
      lead.size = 3;
    else if (byte >= 0xF0 && byte <= 0xF4)
      lead.size = 4;
  }
  table[0xE0].low = 0xA0;   // no overlong three-byte forms
  table[0xED].high = 0x9F;  // no surrogates
  table[0xF0].low = 0x90;   // no overlong four-byte forms
  table[0xF4].high = 0x8F;  // nothing past U+10FFFF
  return table;
}();

}  // namespace

Utf8Lead utf8_lead(uint8_t byte) {
  return lead_table[byte];
}

Utf8Char utf8_char(std::string_view text, size_t at) {
  const auto first = static_cast<uint8_t>(text[at]);
  const Utf8Lead lead = lead_table[first];
  if (lead.size == 1) return {Utf8Char::Kind::character, 1, first};
  if (lead.size == 0) return {Utf8Char::Kind::invalid, 1, 0};
  char32_t ch = first & (0x7F >> lead.size);
  for (uint8_t k = 1; k < lead.size; ++k) {
    if (at + k == text.size()) return {Utf8Char::Kind::incomplete, k, 0};
    const auto next = static_cast<uint8_t>(text[at + k]);
    if (next < (k == 1 ? lead.low : 0x80) || next > (k == 1 ? lead.high : 0xBF))
      return {Utf8Char::Kind::invalid, k, 0};
    ch = ch << 6 | (next & 0x3F);
  }
  return {Utf8Char::Kind::character, lead.size, ch};
}

size_t utf8_encode(char32_t ch, char (&bytes)[4]) {
  auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (ch < 0x80) {
    bytes[0] = byte(ch);
    return 1;
  }
  if (ch < 0x800) {
    bytes[0] = byte(0xC0 | (ch >> 6));
    bytes[1] = byte(0x80 | (ch & 0x3F));
    return 2;
  }
  if (ch < 0x10000) {
    bytes[0] = byte(0xE0 | (ch >> 12));
    bytes[1] = byte(0x80 | ((ch >> 6) & 0x3F));
    bytes[2] = byte(0x80 | (ch & 0x3F));
    return 3;
  }
  bytes[0] = byte(0xF0 | (ch >> 18));
  bytes[1] = byte(0x80 | ((ch >> 12) & 0x3F));
  bytes[2] = byte(0x80 | ((ch >> 6) & 0x3F));
  bytes[3] = byte(0x80 | (ch & 0x3F));
  return 4;
}

std::string utf8_encode(char32_t ch) {
  char bytes[4];
  return std::string(bytes, utf8_encode(ch, bytes));
}
