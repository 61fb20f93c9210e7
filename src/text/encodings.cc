#include "text/encodings.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

constexpr char32_t kNoChar = 0xFFFD;

// cp1252's 0x80-0x9F; the rest is latin1.
constexpr char32_t kCp1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98
};

// Where iso-8859-15 differs from latin1.
constexpr std::pair<uint8_t, char32_t> kLatin9[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// cp850's 0x80-0xFF.
constexpr char32_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Named {
  std::string_view name;  // as the notes spell it
  Encoding encoding;
  std::string_view also;  // another name it goes by, or empty
};

constexpr Named kNames[] = {
    {"cp437", Encoding::cp437, "ibm437"},
    {"utf-8", Encoding::utf8, ""},
    {"utf-16", Encoding::utf16, ""},
    {"latin1", Encoding::latin1, "iso-8859-1"},
    {"cp1252", Encoding::cp1252, "windows-1252"},
    {"iso-8859-15", Encoding::iso8859_15, "latin9"},
    {"cp850", Encoding::cp850, "ibm850"},
};

// A name without its case, '-' and '_': "UTF_8" and "utf8" alike.
std::string folded(std::string_view name) {
  std::string out;
  for (char ch : name) {
    if (ch != '-' && ch != '_')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return out;
}

}  // namespace

std::optional<Encoding> encoding_named(std::string_view name) {
  const std::string wanted = folded(name);
  for (const Named& named : kNames) {
    if (wanted == folded(named.name) || (!named.also.empty() && wanted == folded(named.also)))
      return named.encoding;
  }
  return std::nullopt;
}

std::string encoding_names() {
  std::string names;
  for (const Named& named : kNames) names += (names.empty() ? "" : ", ") + std::string(named.name);
  return names;
}

std::string_view encoding_name(Encoding encoding) {
  for (const Named& named : kNames) {
    if (named.encoding == encoding) return named.name;
  }
  return "its own encoding";
}

bool single_byte(Encoding encoding) {
  return encoding == Encoding::latin1 || encoding == Encoding::cp1252 ||
         encoding == Encoding::iso8859_15 || encoding == Encoding::cp850;
}

char32_t single_byte_char(Encoding encoding, uint8_t byte) {
  if (byte < 0x80) return byte;
  switch (encoding) {
    case Encoding::cp1252:
      return byte < 0xA0 ? kCp1252[byte - 0x80] : byte;
    case Encoding::iso8859_15: {
      auto it = std::find_if(std::begin(kLatin9), std::end(kLatin9),
                             [&](const auto& pair) { return pair.first == byte; });
      return it == std::end(kLatin9) ? byte : it->second;
    }
    case Encoding::cp850:
      return kCp850[byte - 0x80];
    case Encoding::latin1:
      return byte;
    default:
      return kNoChar;
  }
}

bool utf16_marked(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::optional<ByteOrder> utf16_by_nuls(std::string_view head) {
  // Where a unit's high byte stands: first in the big-endian order, second in the little.
  auto all_nul_at = [&](size_t first) {
    bool nul = true, other = false;
    for (size_t at = 0; at + 1 < head.size(); at += 2) {
      nul = nul && head[at + first] == '\0';
      other = other || head[at + 1 - first] != '\0';
    }
    return head.size() >= 2 && nul && other;
  };
  if (all_nul_at(1)) return ByteOrder::little;
  if (all_nul_at(0)) return ByteOrder::big;
  return std::nullopt;
}

void Utf16Decoder::feed(std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    if (held_ < 0) {
      held_ = byte;
      continue;
    }
    const auto first = static_cast<uint16_t>(held_);
    held_ = -1;
    if (!started_) {
      started_ = true;
      if ((first == 0xFF && byte == 0xFE) || (first == 0xFE && byte == 0xFF)) {
        big_endian_ = first == 0xFE;
        continue;
      }
    }
    unit(static_cast<uint16_t>(big_endian_ ? first << 8 | byte : byte << 8 | first), out);
  }
}

void Utf16Decoder::unit(uint16_t unit, std::string& out) {
  if (high_ != 0) {
    const uint16_t high = high_;
    high_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += utf8_encode(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    out += utf8_encode(kNoChar);
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    out += utf8_encode(kNoChar);
  } else {
    out += utf8_encode(unit);
  }
}

void Utf16Decoder::finish(std::string& out) {
  if (high_ != 0 || held_ >= 0) out += utf8_encode(kNoChar);
  high_ = 0;
  held_ = -1;
}
