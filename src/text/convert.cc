#include "text/convert.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "text/bytescan.h"

void Utf8Check::feed(std::string_view bytes) {
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = at + bytes.size();
  while (valid_ && at < end) {
    if (need_ == 0) {  // ASCII runs go 64 bytes at a time, then eight
      at += ascii_run(
          std::string_view(reinterpret_cast<const char*>(at), static_cast<size_t>(end - at)));
      uint64_t word;
      while (end - at >= 8 && (std::memcpy(&word, at, 8), (word & 0x8080808080808080) == 0))
        at += 8;
      if (at == end) return;
    }
    const uint8_t byte = *at++;
    if (need_ > 0) {
      valid_ = byte >= low_ && byte <= high_;
      --need_;
      low_ = 0x80, high_ = 0xBF;
      continue;
    }
    if (byte < 0x80) continue;
    non_ascii_ = true;
    if (byte >= 0xC2 && byte <= 0xDF) {
      need_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      need_ = 2;
      if (byte == 0xE0) low_ = 0xA0;   // no overlong forms
      if (byte == 0xED) high_ = 0x9F;  // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      need_ = 3;
      if (byte == 0xF0) low_ = 0x90;
      if (byte == 0xF4) high_ = 0x8F;  // nothing beyond U+10FFFF
    } else {
      valid_ = false;
    }
  }
}

namespace {

// The plain form of a typographic character that code page 437 lacks, or null.
const char* plain_form(char32_t ch) {
  switch (ch) {
    case 0x00A0:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x202F:
      return " ";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2043:
    case 0x2212:
      return "-";
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
      return "\"";
    case 0x2039:
      return "<";
    case 0x203A:
      return ">";
    case 0x2022:
    case 0x2023:
    case 0x2219:
      return "*";
    case 0x2026:
      return "...";
    default:
      return nullptr;
  }
}

// The code page 437 byte for a character, if it is one a text may hold: a glyph at a control
// code that rings, moves the cursor or ends a line or the text does not count.
int text_byte(char32_t ch) {
  int byte = cp437_from_unicode(ch);
  if (byte == 7 || byte == 8 || byte == 10 || byte == 13 || byte == 26) return -1;
  return byte;
}

// Takes the character of valid UTF-8 at raw[i] into ch, advancing i; false when the bytes end
// inside it.
bool next_char(std::string_view raw, size_t& i, char32_t& ch) {
  const auto lead = static_cast<uint8_t>(raw[i++]);
  const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (raw.size() - i < static_cast<size_t>(more)) return false;
  ch = more ? lead & (0x3F >> more) : lead;
  for (int k = 0; k < more; ++k) ch = ch << 6 | (static_cast<uint8_t>(raw[i++]) & 0x3F);
  return true;
}

}  // namespace

int convert_line(std::string_view raw, bool utf8, bool tabs, size_t limit, std::string& out) {
  const size_t start = out.size();
  int replaced = 0;
  for (size_t i = 0; i < raw.size() && out.size() - start < limit;) {
    const size_t room = limit - (out.size() - start);
    char32_t ch = static_cast<uint8_t>(raw[i]);
    if (!utf8) {
      ++i;
    } else if (!next_char(raw, i, ch)) {
      break;
    }
    if (ch == '\t' && tabs) {
      out.append(std::min(room, 8 - (out.size() - start) % 8), ' ');
    } else if (ch < 0x80 || !utf8) {
      out.push_back(static_cast<char>(ch));
    } else if (const char* plain = plain_form(ch)) {
      out.append(plain, std::min(room, std::strlen(plain)));
    } else if (int byte = text_byte(ch); byte >= 0) {
      out.push_back(static_cast<char>(byte));
    } else {
      out.push_back('?');
      ++replaced;
    }
  }
  return replaced;
}
