#pragma once
// DOS key codes, and the decoder that turns the bytes a terminal sends into them.

#include <cstddef>
#include <string_view>
#include <vector>

// A DOS key: 1-255 is a key with a character code; extended(scan) is a key without one, which
// readkey gives as 0 and then the scan code.
constexpr int extended(int scan) {
  return 0x100 | scan;
}
constexpr bool is_extended(int key) {
  return key >= 0 && (key & ~0xFF) == 0x100;
}
constexpr int scan_of(int key) {
  return key & 0xFF;
}

// The DOS keys by name. Character codes: 127 is what most terminals send for Backspace. The keys
// without one are extended(scan code); F2-F10 follow F1.
namespace key {
constexpr int backspace = 8, enter = 13, ctrl_u = 21, esc = 27, erase = 127;

constexpr int scan_shift_tab = 15, scan_f1 = 59, scan_home = 71, scan_up = 72, scan_pgup = 73,
              scan_left = 75, scan_right = 77, scan_end = 79, scan_down = 80, scan_pgdn = 81,
              scan_insert = 82, scan_delete = 83, scan_alt_f1 = 104, scan_ctrl_pgdn = 118,
              scan_ctrl_pgup = 132, scan_f11 = 133, scan_f12 = 134;

constexpr int shift_tab = extended(scan_shift_tab), f1 = extended(scan_f1),
              home = extended(scan_home), up = extended(scan_up), pgup = extended(scan_pgup),
              left = extended(scan_left), right = extended(scan_right), end = extended(scan_end),
              down = extended(scan_down), pgdn = extended(scan_pgdn),
              insert = extended(scan_insert), del = extended(scan_delete), f11 = extended(scan_f11),
              f12 = extended(scan_f12), alt_f1 = extended(scan_alt_f1),
              ctrl_pgdn = extended(scan_ctrl_pgdn), ctrl_pgup = extended(scan_ctrl_pgup);
}  // namespace key

// The key that key is with Alt or Ctrl held: the DOS keys of their own that the viewer reads
// (Alt-F1, Ctrl-PgUp, Ctrl-PgDn); any other is the key alone.
constexpr int with_modifiers(int key, bool alt, bool ctrl) {
  if (key == key::f1 && alt) return key::alt_f1;
  if (key == key::pgup && ctrl) return key::ctrl_pgup;
  if (key == key::pgdn && ctrl) return key::ctrl_pgdn;
  return key;
}

// A typed character that is no DOS key: one that code page 437 lacks, or one whose glyph sits at
// a control code (a typed arrow, which as that code would be Esc). readkey gives it as a key
// without a character code, 0 and then 0; a typed line takes the character itself.
constexpr int typed_char(char32_t ch) {
  return 0x200000 | static_cast<int>(ch);
}
constexpr bool is_typed_char(int key) {
  return key >= 0x200000;
}
constexpr char32_t char_of(int key) {
  return static_cast<char32_t>(key & 0x1FFFFF);
}

// The break key (Ctrl-\, or a terminal's Break key): acts as the PC's Ctrl-Break.
constexpr int key_break = -1;
// No key: the window took another size, in which the screen is to be laid out again.
constexpr int key_resize = -2;

// Decodes the keys at the front of bytes into keys and returns how many bytes they used.
// An escape sequence that is cut short stops the decoding there, unless final is set: then the
// bytes are taken as they stand (a lone ESC is the Esc key). With utf8 set, UTF-8 characters
// become their code page 437 codes, or typed_char where they have none; without it every byte
// is its own code. Sequences for keys
// that DOS does not know are dropped.
size_t decode_keys(std::string_view bytes, bool final, bool utf8, std::vector<int>& keys);
