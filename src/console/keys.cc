#include "console/keys.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

constexpr char esc = '\x1b';
constexpr int no_key = 0;  // bytes that were read but make no key

// Keys by the final byte of "ESC [ params X" and "ESC O params X", before their modifiers (see
// modified). Lower-case a-d are rxvt's Shift (after "[") and Ctrl (after "O") arrows.
struct FinalKey {
  char final;
  int key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', key::up},     {'B', key::down},   {'C', key::right},     {'D', key::left},
    {'H', key::home},   {'F', key::end},    {'P', key::f1},        {'Q', key::f1 + 1},
    {'R', key::f1 + 2}, {'S', key::f1 + 3}, {'Z', key::shift_tab}, {'a', key::up},
    {'b', key::down},   {'c', key::right},  {'d', key::left},
};

// Keys by the number of "ESC [ n ~", and of rxvt's "ESC [ n ^" (Ctrl), "ESC [ n $" (Shift) and
// "ESC [ n @" (Ctrl-Shift). 1/4 are Home/End on screen, tmux and the Linux console, 7/8 on rxvt;
// 11-14 are rxvt's F1-F4; 25-34 are rxvt's Shift-F3 to Shift-F10.
struct NumberKey {
  int number;
  int key;
};
constexpr NumberKey kNumberKeys[] = {
    {1, key::home},    {2, key::insert},  {3, key::del},     {4, key::end},     {5, key::pgup},
    {6, key::pgdn},    {7, key::home},    {8, key::end},     {11, key::f1},     {12, key::f1 + 1},
    {13, key::f1 + 2}, {14, key::f1 + 3}, {15, key::f1 + 4}, {17, key::f1 + 5}, {18, key::f1 + 6},
    {19, key::f1 + 7}, {20, key::f1 + 8}, {21, key::f1 + 9}, {23, key::f11},    {24, key::f12},
    {25, key::f1 + 2}, {26, key::f1 + 3}, {28, key::f1 + 4}, {29, key::f1 + 5}, {31, key::f1 + 6},
    {32, key::f1 + 7}, {33, key::f1 + 8}, {34, key::f1 + 9},
};

// How the bytes at the front of the input read: a key (or bytes making none) of `used` bytes,
// bytes that end too soon to tell, or bytes that are not an escape sequence after all.
struct Step {
  enum Kind { done, cut_short, not_sequence } kind;
  size_t used = 0;
  int key = no_key;
};
constexpr Step done(size_t used, int key) {
  return {Step::done, used, key};
}
constexpr Step cut_short{Step::cut_short};
constexpr Step not_sequence{Step::not_sequence};

bool is_param(char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool is_final(char c) {
  return c >= 0x40 && c <= 0x7E;
}

int final_key(char final) {
  for (const FinalKey& entry : kFinalKeys) {
    if (entry.final == final) return entry.key;
  }
  return no_key;
}

int number_key(int number) {
  for (const NumberKey& entry : kNumberKeys) {
    if (entry.number == number) return entry.key;
  }
  return no_key;
}

// The number the digits at the front of text make, at most 1000.
int leading_number(std::string_view text) {
  int number = 0;
  for (size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    number = std::min(number * 10 + (text[i] - '0'), 1000);
  return number;
}

// A key with the modifiers of its sequence's second parameter, xterm's 1 + Shift 1, Alt 2 and
// Ctrl 4.
int modified(int key, std::string_view params) {
  const size_t semicolon = params.find(';');
  if (semicolon == params.npos) return key;
  const int held = leading_number(params.substr(semicolon + 1)) - 1;
  if (held < 0) return key;
  return with_modifiers(key, (held & 2) != 0, (held & 4) != 0);
}

// The key of "ESC [ params final"; private forms (mouse and other reports) make none.
int csi_key(std::string_view params, char final) {
  if (params.find_first_not_of("0123456789;:") != params.npos) return no_key;
  if (final != '~' && final != '^' && final != '$' && final != '@')
    return modified(final_key(final), params);
  // The first parameter names the key; rxvt's ^ and @ are Ctrl held.
  const int key = number_key(leading_number(params));
  if (final == '^' || final == '@') return with_modifiers(key, false, true);
  return modified(key, params);
}

// The key of "ESC O params final": cursor and F1-F4 keys, and the keypad in application mode,
// whose j-y are the characters * + , - . / 0-9, M is Enter and X is =.
int ss3_key(std::string_view params, char final) {
  if (final >= 'j' && final <= 'y') return final - 'j' + '*';
  if (final == 'M') return '\r';
  if (final == 'X') return '=';
  return modified(final_key(final), params);
}

// Reads "ESC [ ...": s starts after the "[". The final byte may also be rxvt's "$".
Step csi(std::string_view s) {
  if (s.starts_with('[')) {  // the Linux console's F1-F5: ESC [ [ A to ESC [ [ E
    if (s.size() < 2) return cut_short;
    if (!is_final(s[1])) return not_sequence;
    return done(2, s[1] >= 'A' && s[1] <= 'E' ? key::f1 + (s[1] - 'A') : no_key);
  }
  size_t n = 0;
  while (n < s.size() && is_param(s[n])) ++n;
  if (n == s.size()) return cut_short;
  if (!is_final(s[n]) && s[n] != '$') return not_sequence;
  if (n == 0 && s[n] == 'M') {  // a mouse report: three raw bytes follow
    return s.size() < 4 ? cut_short : done(4, no_key);
  }
  return done(n + 1, csi_key(s.substr(0, n), s[n]));
}

// Reads "ESC O ...": s starts after the "O".
Step ss3(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && is_param(s[n])) ++n;
  if (n == s.size()) return cut_short;
  if (!is_final(s[n])) return not_sequence;
  return done(n + 1, ss3_key(s.substr(0, n), s[n]));
}

// Alt with a letter or digit, as the PC gives it (Alt-Q to Alt-P are scan codes 16-25, and so
// on), or no_key for other characters.
int alt_key(char c) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
  constexpr int first_scan[] = {16, 30, 44, 120};
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int row = 0; row < 4; ++row) {
    size_t at = rows[row].find(lower);
    if (at != rows[row].npos) return extended(first_scan[row] + static_cast<int>(at));
  }
  return no_key;
}

// Whether Alt with the key that sends c is no DOS key: the PC gives none for Alt with a printable
// key other than a letter or a digit, with Enter or with Backspace, which a terminal sends as ESC
// and the key's byte.
bool alt_makes_none(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= ' ' && byte <= 0x7F) || c == '\b' || c == '\r' || c == '\n';
}

// Reads the key that starts with ESC: a sequence, or Alt with the key whose byte follows. What is
// neither, and with final set what is cut short, is taken as it stands: ESC is the Esc key and
// the bytes after it are read on their own.
Step escape_key(std::string_view s, bool final) {
  if (s.size() < 2) return final ? done(1, key::esc) : cut_short;
  const char c = s[1];
  if (c == '[' || c == 'O') {
    Step seq = c == '[' ? csi(s.substr(2)) : ss3(s.substr(2));
    if (seq.kind == Step::done) return done(seq.used + 2, seq.key);
    if (seq.kind == Step::cut_short && !final) return cut_short;
    return done(1, key::esc);
  }
  if (c == esc) {  // rxvt sends Alt with a cursor or function key as ESC before its sequence
    if (s.size() < 3) return final ? done(1, key::esc) : cut_short;
    if (s[2] != '[' && s[2] != 'O') return done(1, key::esc);
    Step inner = escape_key(s.substr(1), final);
    if (inner.kind == Step::cut_short) return inner;
    return inner.used > 1 ? done(inner.used + 1, with_modifiers(inner.key, true, false))
                          : done(1, key::esc);
  }
  if (c == '\t') return done(2, key::shift_tab);  // the Linux console's Shift-Tab
  if (int key = alt_key(c)) return done(2, key);
  if (alt_makes_none(c)) return done(2, no_key);
  return done(1, key::esc);
}

// Reads one UTF-8 character as its code page 437 code, or as typed_char. Invalid bytes make no
// key; with final set, neither does a character cut short.
Step utf8_key(std::string_view s, bool final) {
  const Utf8Char ch = utf8_char(s, 0);
  if (ch.kind == Utf8Char::Kind::incomplete && !final) return cut_short;
  if (ch.kind != Utf8Char::Kind::character) return done(ch.size, no_key);
  // A typed character is text: one whose glyph sits at a control code, or that the code page
  // lacks, is no DOS key.
  const int code = cp437_from_unicode(ch.ch);
  return done(ch.size, code < 32 || code == 127 ? typed_char(ch.ch) : code);
}

// A byte that is a key by itself. NUL is Ctrl-@, which the PC gives as 0 and then 3.
int byte_key(unsigned char byte) {
  switch (byte) {
    case 0x00:
      return extended(3);
    case 0x08:
    case 0x7F:
      return key::backspace;
    case 0x1C:
      return key_break;
    default:
      return byte;
  }
}

Step next_key(std::string_view s, bool final, bool utf8) {
  const auto byte = static_cast<unsigned char>(s[0]);
  if (byte == esc) return escape_key(s, final);
  if (utf8 && byte >= 0x80) return utf8_key(s, final);
  return done(1, byte_key(byte));
}

}  // namespace

size_t decode_keys(std::string_view bytes, bool final, bool utf8, std::vector<int>& keys) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const Step step = next_key(bytes.substr(pos), final, utf8);
    if (step.kind == Step::cut_short) break;
    if (step.key != no_key) keys.push_back(step.key);
    pos += step.used;
  }
  return pos;
}
