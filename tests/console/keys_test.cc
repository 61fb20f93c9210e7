#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int home = extended(scan_home), end = extended(scan_end), up = extended(scan_up),
              down = extended(scan_down), pgup = extended(scan_pgup), pgdn = extended(scan_pgdn);
constexpr int left = extended(75), right = extended(77), ins = extended(82), del = extended(83);
constexpr int f1 = extended(59), f4 = extended(62), f5 = extended(63), f10 = extended(68),
              f11 = extended(133), f12 = extended(134);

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
    {"xterm Up", "\e[A", false, true, {up}, 3},
    {"xterm Down", "\e[B", false, true, {down}, 3},
    {"xterm Right, Left", "\e[C\e[D", false, true, {right, left}, 6},
    {"xterm app Up", "\eOA", false, true, {up}, 3},
    {"xterm app Down", "\eOB", false, true, {down}, 3},
    {"xterm app Right, Left", "\eOC\eOD", false, true, {right, left}, 6},
    {"xterm Home", "\e[H", false, true, {home}, 3},
    {"xterm End", "\e[F", false, true, {end}, 3},
    {"xterm app Home", "\eOH", false, true, {home}, 3},
    {"xterm app End", "\eOF", false, true, {end}, 3},
    {"xterm PgUp", "\e[5~", false, true, {pgup}, 4},
    {"xterm PgDn", "\e[6~", false, true, {pgdn}, 4},
    {"xterm Insert, Delete", "\e[2~\e[3~", false, true, {ins, del}, 8},
    {"xterm F1, F4", "\eOP\eOS", false, true, {f1, f4}, 6},
    {"xterm F5, F10", "\e[15~\e[21~", false, true, {f5, f10}, 10},
    {"xterm F11, F12", "\e[23~\e[24~", false, true, {f11, f12}, 10},
    {"xterm Ctrl-Up", "\e[1;5A", false, true, {up}, 6},
    {"xterm Shift-End", "\e[1;2F", false, true, {end}, 6},
    {"xterm Shift-PgUp", "\e[5;2~", false, true, {pgup}, 6},
    {"xterm Ctrl-Shift-PgDn", "\e[6;6~", false, true, {pgdn}, 6},
    {"xterm Shift-F1", "\e[1;2P", false, true, {f1}, 6},
    {"Shift-Tab", "\e[Z", false, true, {extended(15)}, 3},
    {"keypad Enter, 0, 9 in application mode", "\eOM\eOp\eOy", false, true, {13, '0', '9'}, 9},
    // screen and tmux.
    {"screen Home", "\e[1~", false, true, {home}, 4},
    {"screen End", "\e[4~", false, true, {end}, 4},
    {"tmux Ctrl-Home", "\e[1;5H", false, true, {home}, 6},
    // rxvt and rxvt-unicode.
    {"rxvt Home", "\e[7~", false, true, {home}, 4},
    {"rxvt End", "\e[8~", false, true, {end}, 4},
    {"rxvt F1, F4", "\e[11~\e[14~", false, true, {f1, f4}, 10},
    {"rxvt Shift-Up, Shift-Down", "\e[a\e[b", false, true, {up, down}, 6},
    {"rxvt Ctrl-Up, Ctrl-Down", "\eOa\eOb", false, true, {up, down}, 6},
    {"rxvt Shift-Home, Ctrl-Home, Ctrl-Shift-Home", "\e[7$\e[7^\e[7@", false, true,
     {home, home, home}, 12},
    {"rxvt Shift-Insert", "\e[2$", false, true, {ins}, 4},
    {"rxvt Shift-PgDn", "\e[6$", false, true, {pgdn}, 4},
    {"rxvt Shift-F3", "\e[25~", false, true, {extended(61)}, 5},
    {"rxvt Alt-Up", "\e\e[A", false, true, {up}, 4},
    {"rxvt Alt-End", "\e\e[8~", false, true, {end}, 5},
    // The Linux console.
    {"linux Home, End", "\e[1~\e[4~", false, true, {home, end}, 8},
    {"linux F1, F5", "\e[[A\e[[E", false, true, {f1, f5}, 8},
    {"linux Up", "\e[A", false, true, {up}, 3},
    // Esc, and sequences cut short by the end of the bytes.
    {"lone Esc waits", "\e", false, true, {}, 0},
    {"lone Esc, final", "\e", true, true, {27}, 1},
    {"Esc Esc waits", "\e\e", false, true, {}, 0},
    {"Esc Esc, final", "\e\e", true, true, {27, 27}, 2},
    {"Esc before a space", "\e ", false, true, {27, ' '}, 2},
    {"Esc Esc before a letter", "\e\ex", false, true, {27, extended(45)}, 3},
    {"ESC [ waits", "\e[", false, true, {}, 0},
    {"ESC [ final", "\e[", true, true, {27, '['}, 2},
    {"ESC O final", "\eO", true, true, {27, 'O'}, 2},
    {"ESC [ 1 waits after a key", "x\e[1", false, true, {'x'}, 1},
    {"ESC [ 1 ; 5 final", "\e[1;5", true, true, {27, '[', '1', ';', '5'}, 5},
    {"ESC [ [ waits", "\e[[", false, true, {}, 0},
    {"rxvt Alt-Up cut short", "\e\e[", false, true, {}, 0},
    {"rxvt Alt-Up cut short, final", "\e\e[", true, true, {27, 27, '['}, 3},
    {"ESC O broken by a control byte", "\eO\x01", false, true, {27, 'O', 1}, 3},
    // Control bytes.
    {"Ctrl-C", "\x03", false, true, {3}, 1},
    {"Ctrl-\\ is break", "\x1c", false, true, {key_break}, 1},
    {"DEL and Ctrl-H are Backspace", "\x7f\x08", false, true, {8, 8}, 2},
    {"Tab, CR, LF, Ctrl-Z", "\t\r\n\x1a", false, true, {9, 13, 10, 26}, 4},
    {"Ctrl-@ as the PC gives it", std::string(1, '\0'), false, true, {extended(3)}, 1},
    // Alt with a letter or digit.
    {"Alt-Q, Alt-P", "\eq\ep", false, true, {extended(16), extended(25)}, 4},
    {"Alt-A, Alt-L", "\ea\el", false, true, {extended(30), extended(38)}, 4},
    {"Alt-Z, Alt-M", "\ez\em", false, true, {extended(44), extended(50)}, 4},
    {"Alt-Shift-X is Alt-X", "\eX", false, true, {extended(45)}, 2},
    {"Alt-1, Alt-0", "\e1\e0", false, true, {extended(120), extended(129)}, 4},
    // Sequences of no DOS key are dropped whole.
    {"unknown ~ sequence", "\e[99~x", false, true, {'x'}, 6},
    {"huge parameter", "\e[99999999999~x", false, true, {'x'}, 15},
    {"keypad 5 (begin)", "\e[E\eOE", false, true, {}, 6},
    {"focus in and out", "\e[I\e[O", false, true, {}, 6},
    {"SGR mouse press and release", "\e[<0;10;5M\e[<0;10;5m", false, true, {}, 20},
    {"rxvt mouse", "\e[32;10;5M", false, true, {}, 10},
    {"X10 mouse report", "\e[M !!q", false, true, {'q'}, 7},
    {"X10 mouse report waits", "\e[M !", false, true, {}, 0},
    {"bracketed paste", "\e[200~hi\e[201~", false, true, {'h', 'i'}, 14},
    {"device attributes reply", "\e[?1;2c", false, true, {}, 7},
    // UTF-8 and plain bytes.
    {"UTF-8 e-acute", "\xc3\xa9", false, true, {130}, 2},
    {"UTF-8 light shade", "\xe2\x96\x91", false, true, {176}, 3},
    {"UTF-8 euro sign has no code", "\xe2\x82\xac" "a", false, true, {'a'}, 4},
    {"UTF-8 emoji has no code", "\xf0\x9f\x98\x80", false, true, {}, 4},
    {"UTF-8 cut short waits", "a\xc3", false, true, {'a'}, 1},
    {"UTF-8 cut short, final", "a\xe2\x96", true, true, {'a'}, 3},
    {"invalid UTF-8 bytes", "\xff\x80" "a", false, true, {'a'}, 3},
    {"UTF-8 lead without its tail", "\xc3(", false, true, {'('}, 2},
    {"overlong UTF-8", "\xc0\xaf\xe0\x80\xaf", false, true, {}, 5},
    {"UTF-16 surrogate in UTF-8", "\xed\xa0\x80", false, true, {}, 3},
    {"bytes without UTF-8", "\xc3\xa9\xff", false, false, {0xc3, 0xa9, 0xff}, 3},
    // Several keys at once.
    {"mixed keys", "ab\e[A\eOB\e[6~c\x03\xc3\xa9", false, true,
     {'a', 'b', up, down, pgdn, 'c', 3, 130}, 18},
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
