#include "console/winkeys.h"

#include "console/keys.h"
#include "platform/cp437.h"

namespace {

// The PC keyboard's F11 and F12, whose DOS scan codes differ from the keyboard's own.
constexpr uint16_t keyboard_f11 = 87, keyboard_f12 = 88;

// The DOS key of a key without a character, or 0 for one DOS does not know (Shift, Ctrl, Alt
// alone, the Windows keys).
int key_without_character(uint16_t scan) {
  if (scan >= key::scan_f1 && scan < key::scan_f1 + 10) return extended(scan);
  switch (scan) {
    case key::scan_home:
    case key::scan_up:
    case key::scan_pgup:
    case key::scan_left:
    case key::scan_right:
    case key::scan_end:
    case key::scan_down:
    case key::scan_pgdn:
    case key::scan_insert:
    case key::scan_delete:
      return extended(scan);
    case keyboard_f11:
      return key::f11;
    case keyboard_f12:
      return key::f12;
    default:
      return 0;
  }
}

// The DOS key of a typed UTF-16 code unit, or 0 for none.
int key_of_character(char16_t unit, uint32_t controls) {
  if (unit == '\t' && (controls & console_shift) != 0) return key::shift_tab;
  if (unit < 32) return unit;  // Enter, Esc, Backspace, Tab, Ctrl-C and the other controls
  if (unit == 127) return key::backspace;
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0;  // beyond U+FFFF: no code page 437 character
  // A typed character is text: one whose glyph sits at a control code is dropped, as the
  // terminal drops it.
  const int code = cp437_from_unicode(unit);
  return code < 32 || code == 127 ? 0 : code;
}

}  // namespace

void console_keys(const ConsoleKeyEvent& event, std::vector<int>& keys) {
  if (!event.down) return;
  int key = 0;
  if (event.virtual_key == console_cancel)
    key = key_break;
  else if (event.unit != 0)
    key = key_of_character(event.unit, event.controls);
  else
    key = with_modifiers(key_without_character(event.scan), (event.controls & console_alt) != 0,
                         (event.controls & console_ctrl) != 0);
  if (key == 0) return;
  for (int n = 0; n < (event.repeat == 0 ? 1 : event.repeat); ++n) keys.push_back(key);
}
