#include "text/convert.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/accents.h"
#include "platform/utf8.h"

void Utf8Check::feed(std::string_view bytes) {
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = at + bytes.size();
  while (at < end) {
    if (need_ == 0) {  // ASCII runs go eight bytes at a time
      uint64_t word;
      while (end - at >= 8 && (std::memcpy(&word, at, 8), (word & 0x8080808080808080) == 0))
        at += 8;
      if (at == end) return;
    }
    const uint8_t byte = *at++;
    if (byte >= 0x80 && byte < 0xA0) c1_ |= 1u << (byte - 0x80);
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

// The plain form of a typographic character that the code pages lack, or null.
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

// The byte of page for a character, if it is one a text may hold: a glyph at a control code that
// rings, moves the cursor or ends a line or the text does not count, nor one at the tab's where
// tabs are kept (tabs false), since the byte is read as a tab where the line is laid out.
int text_byte(CodePage page, char32_t ch, bool tabs) {
  int byte = code_page_from_unicode(page, ch);
  if (byte == 7 || byte == 8 || byte == 10 || byte == 13 || byte == 26) return -1;
  if (byte == '\t' && !tabs) return -1;
  return byte;
}

}  // namespace

void LineWriter::start(std::string_view kept, uint64_t seen, bool at_text_start) {
  out_.assign(kept);
  held_.clear();
  lost_ = {};
  letter_ = kept.empty() ? -1 : static_cast<int>(kept.size()) - 1;
  letter_char_ = kept.empty() ? 0 : static_cast<unsigned char>(kept.back());
  letter_lacked_ = false;
  done_ = false;
  at_mark_ = at_text_start && seen == 0;
  began_ = seen > 0;
  if (seen > kept.size()) cut();
}

void LineWriter::feed(std::string_view bytes) {
  if (done_ || bytes.empty()) return;
  if (encoding_ == Encoding::cp437) {
    began_ = true;
    for (size_t i = 0; i < bytes.size() && !done_; ++i) byte(bytes[i]);
  } else if (single_byte(encoding_)) {
    for (size_t i = 0; i < bytes.size() && !done_; ++i)
      character(single_byte_char(encoding_, static_cast<uint8_t>(bytes[i])));
  } else {
    // A character begun in the last piece is finished with the first bytes of this one.
    while (!held_.empty() && !bytes.empty()) {
      held_ += bytes.front();
      bytes.remove_prefix(1);
      held_.erase(0, decode(held_, false));
    }
    if (held_.empty()) held_.assign(bytes.substr(decode(bytes, false)));
  }
}

void LineWriter::end() {
  if (!held_.empty()) decode(held_, true);
  held_.clear();
}

size_t LineWriter::decode(std::string_view text, bool line_ends) {
  size_t i = 0;
  while (i < text.size() && !done_) {
    const Utf8Char ch = utf8_char(text, i);
    if (ch.kind == Utf8Char::Kind::character) {
      character(ch.ch);
      i += ch.size;
    } else if (ch.kind == Utf8Char::Kind::incomplete && !line_ends) {
      return i;
    } else {
      no_character(static_cast<uint8_t>(text[i]));  // each byte of no character is one '?'
      ++i;
    }
  }
  return text.size();
}

void LineWriter::byte(char ch) {
  if (full()) return cut();
  if (ch == '\t' && tabs_) return blanks(8 - out_.size() % 8);
  letter_ = -1;
  out_.push_back(ch);
}

void LineWriter::character(char32_t ch) {
  if (std::exchange(at_mark_, false) && ch == 0xFEFF) return;
  began_ = true;
  if (combining_mark(ch)) return mark(ch);
  if (full()) return cut();
  const auto at = static_cast<int>(out_.size());
  letter_char_ = ch;
  letter_lacked_ = false;
  if (ch < 0x80) {
    byte(static_cast<char>(ch));
    if (ch != '\t') letter_ = at;
  } else if (int code = text_byte(page_, ch, tabs_); code >= 0) {
    letter_ = at;
    out_.push_back(static_cast<char>(code));
  } else if (const char* plain = plain_form(ch)) {
    letter_ = -1;
    const size_t size = std::strlen(plain), room = limit_ - out_.size();
    out_.append(plain, std::min(room, size));
    ++lost_.plain;
    lost_.plain_chars.add(ch);
    if (size > room) cut();  // the plain form did not fit whole
  } else {
    letter_ = at;  // a mark may yet make a letter the page holds of it (І and ̈: Ї)
    letter_lacked_ = true;
    out_.push_back('?');
    ++lost_.replaced;
    const size_t named = lost_.replaced_chars.size;
    lost_.replaced_chars.add(ch);
    letter_named_ = lost_.replaced_chars.size > named;
  }
}

// A mark after a letter may make it another letter of the code page; any other is dropped.
void LineWriter::mark(char32_t ch) {
  const char32_t accented = letter_ >= 0 ? with_mark(letter_char_, ch) : 0;
  const int code = accented != 0 ? text_byte(page_, accented, tabs_) : -1;
  if (code >= 0) {
    out_[static_cast<size_t>(letter_)] = static_cast<char>(code);
    if (letter_lacked_) {  // the letter is no loss after all
      --lost_.replaced;
      if (letter_named_) --lost_.replaced_chars.size;
    }
  } else {
    ++lost_.dropped;
    lost_.dropped_marks.add(ch);
  }
  letter_ = -1;
}

void LineWriter::no_character(uint8_t byte) {
  at_mark_ = false;
  began_ = true;
  if (full()) return cut();
  letter_ = -1;
  out_.push_back('?');
  ++lost_.invalid;
  lost_.invalid_bytes.add(byte);
}

void LineWriter::blanks(size_t count) {
  letter_ = -1;
  out_.append(std::min(limit_ - out_.size(), count), ' ');
}

void LineWriter::cut() {
  lost_.cut = done_ = true;
  letter_ = -1;
}

Converted convert_line(std::string_view raw, Encoding encoding, CodePage page, bool tabs,
                       size_t limit, std::string& out) {
  LineWriter line(encoding, page, tabs, limit);
  line.start({}, 0);
  line.feed(raw);
  line.end();
  out.append(line.form());
  return line.lost();
}
