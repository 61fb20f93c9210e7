#pragma once
// The Windows console's key events as DOS keys. An event is given as plain fields, so that the
// translation builds, and is tested, on every system.

#include <cstdint>
#include <vector>

// A key event as ReadConsoleInputW reports it.
struct ConsoleKeyEvent {
  bool down = true;     // pressed; a release gives no key
  uint16_t repeat = 1;  // how many times the key repeated
  uint16_t virtual_key = 0;
  uint16_t scan = 0;      // the PC keyboard's scan code, the one DOS gives
  char16_t unit = 0;      // the UTF-16 code unit typed; 0 for a key without a character
  uint32_t controls = 0;  // the state of Shift, Ctrl, Alt and the locks
};

// The control state's bits of Shift, of either Alt and of either Ctrl, as the console sets them.
constexpr uint32_t console_shift = 0x0010, console_alt = 0x0003, console_ctrl = 0x000C;
// The virtual key of Ctrl-Break.
constexpr uint16_t console_cancel = 0x03;

// Appends the DOS keys that event gives, once for each repeat: a character as its code page 437
// code (one the code page lacks, or whose glyph sits at a control code, gives none), Enter, Esc,
// Backspace and the control characters as their codes, a key without a character that DOS
// knows as extended(scan code) (Alt-F1, Ctrl-PgUp and Ctrl-PgDn as their own), Ctrl-Break as
// key_break. Keys DOS does not know give none.
void console_keys(const ConsoleKeyEvent& event, std::vector<int>& keys);
