#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct KeyCase {
  const char* label;
  std::string bytes;
  bool final;
  bool utf8;
  std::vector<int> keys;
  size_t used;
};

const std::vector<KeyCase> kCases = {
    // xterm and xterm-256color, normal and application cursor modes.
    {"xterm Up", "\033[A", false, true, {key::up}, 3},
    {"xterm Down", "\033[B", false, true, {key::down}, 3},
    {"xterm Right, Left", "\033[C\033[D", false, true, {key::right, key::left}, 6},
    {"xterm app Up", "\033OA", false, true, {key::up}, 3},
    {"xterm app Down", "\033OB", false, true, {key::down}, 3},
    {"xterm app Right, Left", "\033OC\033OD", false, true, {key::right, key::left}, 6},
    {"xterm Home", "\033[H", false, true, {key::home}, 3},
    {"xterm End", "\033[F", false, true, {key::end}, 3},
    {"xterm app Home", "\033OH", false, true, {key::home}, 3},
    {"xterm app End", "\033OF", false, true, {key::end}, 3},
    {"xterm PgUp", "\033[5~", false, true, {key::pgup}, 4},
    {"xterm PgDn", "\033[6~", false, true, {key::pgdn}, 4},
    {"xterm Insert, Delete", "\033[2~\033[3~", false, true, {key::insert, key::del}, 8},
    {"xterm F1, F4", "\033OP\033OS", false, true, {key::f1, key::f1 + 3}, 6},
    {"xterm F5, F10", "\033[15~\033[21~", false, true, {key::f1 + 4, key::f1 + 9}, 10},
    {"xterm F11, F12", "\033[23~\033[24~", false, true, {key::f11, key::f12}, 10},
    {"xterm Ctrl-Up", "\033[1;5A", false, true, {key::up}, 6},
    {"xterm Shift-End", "\033[1;2F", false, true, {key::end}, 6},
    {"xterm Shift-PgUp", "\033[5;2~", false, true, {key::pgup}, 6},
    {"xterm Ctrl-Shift-PgDn, Ctrl held", "\033[6;6~", false, true, {key::ctrl_pgdn}, 6},
    {"xterm Ctrl-PgUp, Ctrl-PgDn",
     "\033[5;5~\033[6;5~",
     false,
     true,
     {key::ctrl_pgup, key::ctrl_pgdn},
     12},
    {"xterm Alt-F1, Alt-PgUp", "\033[1;3P\033[5;3~", false, true, {key::alt_f1, key::pgup}, 12},
    {"xterm Shift-F1", "\033[1;2P", false, true, {key::f1}, 6},
    {"Shift-Tab", "\033[Z", false, true, {key::shift_tab}, 3},
    {"keypad Enter, 0, 9 in application mode",
     "\033OM\033Op\033Oy",
     false,
     true,
     {key::enter, '0', '9'},
     9},
    // screen and tmux.
    {"screen Home", "\033[1~", false, true, {key::home}, 4},
    {"screen End", "\033[4~", false, true, {key::end}, 4},
    {"tmux Ctrl-Home", "\033[1;5H", false, true, {key::home}, 6},
    // rxvt and rxvt-unicode.
    {"rxvt Home", "\033[7~", false, true, {key::home}, 4},
    {"rxvt End", "\033[8~", false, true, {key::end}, 4},
    {"rxvt F1, F4", "\033[11~\033[14~", false, true, {key::f1, key::f1 + 3}, 10},
    {"rxvt Shift-Up, Shift-Down", "\033[a\033[b", false, true, {key::up, key::down}, 6},
    {"rxvt Ctrl-Up, Ctrl-Down", "\033Oa\033Ob", false, true, {key::up, key::down}, 6},
    {"rxvt Shift-Home, Ctrl-Home, Ctrl-Shift-Home",
     "\033[7$\033[7^\033[7@",
     false,
     true,
     {key::home, key::home, key::home},
     12},
    {"rxvt Shift-Insert", "\033[2$", false, true, {key::insert}, 4},
    {"rxvt Shift-PgDn", "\033[6$", false, true, {key::pgdn}, 4},
    {"rxvt Shift-F3", "\033[25~", false, true, {key::f1 + 2}, 5},
    {"rxvt Alt-Up", "\033\033[A", false, true, {key::up}, 4},
    {"rxvt Alt-End", "\033\033[8~", false, true, {key::end}, 5},
    {"rxvt Alt-F1", "\033\033[11~", false, true, {key::alt_f1}, 6},
    {"rxvt Ctrl-PgUp, Ctrl-PgDn",
     "\033[5^\033[6^",
     false,
     true,
     {key::ctrl_pgup, key::ctrl_pgdn},
     8},
    // The Linux console.
    {"linux Home, End", "\033[1~\033[4~", false, true, {key::home, key::end}, 8},
    {"linux F1, F5", "\033[[A\033[[E", false, true, {key::f1, key::f1 + 4}, 8},
    {"linux Up", "\033[A", false, true, {key::up}, 3},
    {"linux Shift-Tab", "\033\t", false, true, {key::shift_tab}, 2},
    // Esc, and sequences cut short by the end of the bytes.
    {"lone Esc waits", "\033", false, true, {}, 0},
    {"lone Esc, final", "\033", true, true, {key::esc}, 1},
    {"Esc Esc waits", "\033\033", false, true, {}, 0},
    {"Esc Esc, final", "\033\033", true, true, {key::esc, key::esc}, 2},
    {"Alt-Space is no key", "\033 ", false, true, {}, 2},
    {"Alt with Enter, Backspace, a dot, a bracket",
     "\033\r\033\x7f\033\b\033.\033]",
     false,
     true,
     {},
     10},
    {"Esc before another control byte", "\033\x03", false, true, {key::esc, 3}, 2},
    {"Esc before a UTF-8 letter", "\033\xc3\xa9", false, true, {key::esc, 130}, 3},
    {"Esc Esc before a letter", "\033\033x", false, true, {key::esc, extended(45)}, 3},
    {"ESC [ waits", "\033[", false, true, {}, 0},
    {"ESC [ final", "\033[", true, true, {key::esc, '['}, 2},
    {"ESC O final", "\033O", true, true, {key::esc, 'O'}, 2},
    {"ESC [ 1 waits after a key", "x\033[1", false, true, {'x'}, 1},
    {"ESC [ 1 ; 5 final", "\033[1;5", true, true, {key::esc, '[', '1', ';', '5'}, 5},
    {"ESC [ [ waits", "\033[[", false, true, {}, 0},
    {"rxvt Alt-Up cut short", "\033\033[", false, true, {}, 0},
    {"rxvt Alt-Up cut short, final", "\033\033[", true, true, {key::esc, key::esc, '['}, 3},
    {"ESC O broken by a control byte", "\033O\x01", false, true, {key::esc, 'O', 1}, 3},
    // Control bytes.
    {"Ctrl-C", "\x03", false, true, {3}, 1},
    {"Ctrl-\\ is break", "\x1c", false, true, {key_break}, 1},
    {"DEL and Ctrl-H are Backspace", "\x7f\x08", false, true, {key::backspace, key::backspace}, 2},
    {"Tab, CR, LF, Ctrl-Z", "\t\r\n\x1a", false, true, {9, key::enter, 10, 26}, 4},
    {"Ctrl-@ as the PC gives it", std::string(1, '\0'), false, true, {extended(3)}, 1},
    // Alt with a letter or digit.
    {"Alt-Q, Alt-P", "\033q\033p", false, true, {extended(16), extended(25)}, 4},
    {"Alt-A, Alt-L", "\033a\033l", false, true, {extended(30), extended(38)}, 4},
    {"Alt-Z, Alt-M", "\033z\033m", false, true, {extended(44), extended(50)}, 4},
    {"Alt-Shift-X is Alt-X", "\033X", false, true, {extended(45)}, 2},
    {"Alt-1, Alt-0", "\0331\0330", false, true, {extended(120), extended(129)}, 4},
    // Sequences of no DOS key are dropped whole.
    {"unknown ~ sequence", "\033[99~x", false, true, {'x'}, 6},
    {"huge parameter", "\033[99999999999~x", false, true, {'x'}, 15},
    {"keypad 5 (begin)", "\033[E\033OE", false, true, {}, 6},
    {"focus in and out", "\033[I\033[O", false, true, {}, 6},
    {"SGR mouse press and release", "\033[<0;10;5M\033[<0;10;5m", false, true, {}, 20},
    {"rxvt mouse", "\033[32;10;5M", false, true, {}, 10},
    {"X10 mouse report", "\033[M !!q", false, true, {'q'}, 7},
    {"X10 mouse report waits", "\033[M !", false, true, {}, 0},
    {"bracketed paste", "\033[200~hi\033[201~", false, true, {'h', 'i'}, 14},
    {"device attributes reply", "\033[?1;2c", false, true, {}, 7},
    // UTF-8 and plain bytes.
    {"UTF-8 e-acute", "\xc3\xa9", false, true, {130}, 2},
    {"UTF-8 light shade", "\xe2\x96\x91", false, true, {176}, 3},
    {"UTF-8 euro sign has no code", "\xe2\x82\xacx", false, true, {typed_char(0x20AC), 'x'}, 4},
    {"UTF-8 emoji has no code", "\xf0\x9f\x98\x80", false, true, {typed_char(0x1F600)}, 4},
    {"a typed arrow is no Esc", "\xe2\x86\x90", false, true, {typed_char(0x2190)}, 3},
    {"UTF-8 cut short waits", "a\xc3", false, true, {'a'}, 1},
    {"UTF-8 cut short, final", "a\xe2\x96", true, true, {'a'}, 3},
    {"invalid UTF-8 bytes", "\xff\x80x", false, true, {'x'}, 3},
    {"UTF-8 lead without its tail", "\xc3(", false, true, {'('}, 2},
    {"overlong UTF-8", "\xc0\xaf\xe0\x80\xaf", false, true, {}, 5},
    {"UTF-16 surrogate in UTF-8", "\xed\xa0\x80", false, true, {}, 3},
    {"bytes without UTF-8", "\xc3\xa9\xff", false, false, {0xc3, 0xa9, 0xff}, 3},
    // Several keys at once.
    {"mixed keys",
     "ab\033[A\033OB\033[6~c\x03\xc3\xa9",
     false,
     true,
     {'a', 'b', key::up, key::down, key::pgdn, 'c', 3, 130},
     16},
};

TEST(DecodeKeys, Table) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.label);
    std::vector<int> keys;
    EXPECT_EQ(decode_keys(c.bytes, c.final, c.utf8, keys), c.used);
    EXPECT_EQ(keys, c.keys);
  }
}

// Bytes arrive from the terminal in pieces of any size: decoding what has come so far, then the
// rest once it is all there, gives the same keys as decoding everything at once.
TEST(DecodeKeys, SplitAnywhere) {
  for (const KeyCase& c : kCases) {
    std::vector<int> whole;
    decode_keys(c.bytes, true, c.utf8, whole);
    for (size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(c.label) + ", split at " + std::to_string(split));
      std::vector<int> keys;
      size_t used = decode_keys(c.bytes.substr(0, split), false, c.utf8, keys);
      EXPECT_LE(used, split);
      EXPECT_EQ(decode_keys(c.bytes.substr(used), true, c.utf8, keys), c.bytes.size() - used);
      EXPECT_EQ(keys, whole);
    }
  }
}

}  // namespace
