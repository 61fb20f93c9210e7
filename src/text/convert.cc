#include "text/convert.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "text/bytescan.h"

void Utf8Check::feed(std::string_view bytes) {
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = at + bytes.size();
  while (at < end) {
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
      if (byte >= low_ && byte <= high_) {
        ++held_;
        low_ = 0x80, high_ = 0xBF;
        if (--need_ == 0) {
          ++valid_;
          held_ = 0;
        }
        continue;
      }
      // The character is broken: each byte of it so far is part of none, and this one starts
      // afresh.
      invalid_ += static_cast<uint64_t>(held_);
      need_ = held_ = 0;
      low_ = 0x80, high_ = 0xBF;
    }
    const Utf8Lead lead = utf8_lead(byte);
    if (lead.size == 1) continue;
    if (lead.size == 0) {
      ++invalid_;
      continue;
    }
    need_ = lead.size - 1;
    low_ = lead.low, high_ = lead.high;
    held_ = 1;
  }
}

namespace {

// The plain form of a typographic character that code page 437 lacks, or null.
const char* plain_form(char32_t ch) {
  switch (ch) {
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

// A letter and a combining mark, and the code page 437 letter they make.
struct Composed {
  char letter;
  char32_t mark;
  uint8_t byte;
};

constexpr Composed kComposed[] = {
    {'C', 0x0327, 0x80}, {'u', 0x0308, 0x81}, {'e', 0x0301, 0x82}, {'a', 0x0302, 0x83},
    {'a', 0x0308, 0x84}, {'a', 0x0300, 0x85}, {'a', 0x030A, 0x86}, {'c', 0x0327, 0x87},
    {'e', 0x0302, 0x88}, {'e', 0x0308, 0x89}, {'e', 0x0300, 0x8A}, {'i', 0x0308, 0x8B},
    {'i', 0x0302, 0x8C}, {'i', 0x0300, 0x8D}, {'A', 0x0308, 0x8E}, {'A', 0x030A, 0x8F},
    {'E', 0x0301, 0x90}, {'o', 0x0302, 0x93}, {'o', 0x0308, 0x94}, {'o', 0x0300, 0x95},
    {'u', 0x0302, 0x96}, {'u', 0x0300, 0x97}, {'y', 0x0308, 0x98}, {'O', 0x0308, 0x99},
    {'U', 0x0308, 0x9A}, {'a', 0x0301, 0xA0}, {'i', 0x0301, 0xA1}, {'o', 0x0301, 0xA2},
    {'u', 0x0301, 0xA3}, {'n', 0x0303, 0xA4}, {'N', 0x0303, 0xA5},
};

bool combining_mark(char32_t ch) {
  return ch >= 0x0300 && ch <= 0x036F;
}

// The code page 437 letter for letter and mark, or -1.
int composed(char letter, char32_t mark) {
  auto it = std::find_if(std::begin(kComposed), std::end(kComposed),
                         [&](const Composed& c) { return c.letter == letter && c.mark == mark; });
  return it == std::end(kComposed) ? -1 : it->byte;
}

// Builds one line's stored form, character by character.
class LineWriter {
 public:
  LineWriter(std::string& out, bool tabs, size_t limit)
      : out_(out), start_(out.size()), tabs_(tabs), limit_(limit) {}

  bool full() const { return size() >= limit_; }
  Converted& counts() { return counts_; }

  // A byte of the code page as it is.
  void byte(char ch) {
    if (ch == '\t' && tabs_) return blanks(8 - size() % 8);
    letter_ = -1;
    out_.push_back(ch);
  }

  // A character of Unicode, in code page 437.
  void character(char32_t ch) {
    if (ch < 0x80) {
      const size_t at = size();
      byte(static_cast<char>(ch));
      if (ch != '\t') letter_ = static_cast<int>(at);
    } else if (combining_mark(ch)) {
      mark(ch);
    } else if (const char* plain = plain_form(ch)) {
      letter_ = -1;
      out_.append(plain, std::min(limit_ - size(), std::strlen(plain)));
    } else if (int code = text_byte(ch); code >= 0) {
      letter_ = -1;
      out_.push_back(static_cast<char>(code));
    } else {
      question_mark(counts_.replaced);
    }
  }

  void question_mark(int& count) {
    letter_ = -1;
    out_.push_back('?');
    ++count;
  }

 private:
  size_t size() const { return out_.size() - start_; }

  void blanks(size_t count) {
    letter_ = -1;
    out_.append(std::min(limit_ - size(), count), ' ');
  }

  // A mark after an ASCII letter may make it a letter of the code page; any other is dropped.
  void mark(char32_t ch) {
    const int code = letter_ >= 0 ? composed(out_[start_ + static_cast<size_t>(letter_)], ch) : -1;
    if (code >= 0)
      out_[start_ + static_cast<size_t>(letter_)] = static_cast<char>(code);
    else
      ++counts_.dropped;
    letter_ = -1;
  }

  std::string& out_;
  const size_t start_;
  const bool tabs_;
  const size_t limit_;
  int letter_ = -1;  // where the last character stored stands, while a mark may join it
  Converted counts_;
};

}  // namespace

Converted convert_line(std::string_view raw, Encoding encoding, bool tabs, size_t limit,
                       std::string& out) {
  LineWriter line(out, tabs, limit);
  size_t i = 0;
  for (; i < raw.size() && !line.full();) {
    if (encoding == Encoding::utf8) {
      const Utf8Char ch = utf8_char(raw, i);
      if (ch.kind == Utf8Char::Kind::character) {
        i += ch.size;
        line.character(ch.ch);
      } else {
        ++i;  // each byte of no character is one '?'
        line.question_mark(line.counts().invalid);
      }
    } else if (single_byte(encoding)) {
      line.character(single_byte_char(encoding, static_cast<uint8_t>(raw[i++])));
    } else {
      line.byte(raw[i++]);
    }
  }
  // Marks right after the last character stored still join it, or are dropped with it.
  for (size_t at = i; encoding == Encoding::utf8 && at < raw.size(); i = at) {
    const Utf8Char ch = utf8_char(raw, at);
    if (ch.kind != Utf8Char::Kind::character || !combining_mark(ch.ch)) break;
    at += ch.size;
    line.character(ch.ch);
  }
  line.counts().cut = i < raw.size();
  return line.counts();
}
