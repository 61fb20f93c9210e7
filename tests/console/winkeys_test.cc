#include "console/winkeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/keys.h"

// Key events as the Windows console reports them, each with the DOS keys it gives.
TEST(ConsoleKeys, EventsGiveTheDosKeys) {
  constexpr uint16_t vk_up = 0x26, vk_shift = 0x10, vk_f1 = 0x70, vk_f11 = 0x7A, vk_a = 0x41;
  const struct {
    const char* label;
    ConsoleKeyEvent event;
    std::vector<int> keys;
  } cases[] = {
      {"a letter", {true, 1, vk_a, 30, u'a', 0}, {'a'}},
      {"a letter released", {false, 1, vk_a, 30, u'a', 0}, {}},
      {"a letter repeated", {true, 3, vk_a, 30, u'A', console_shift}, {'A', 'A', 'A'}},
      {"Enter", {true, 1, 0x0D, 28, u'\r', 0}, {key::enter}},
      {"Esc", {true, 1, 0x1B, 1, 0x1B, 0}, {key::esc}},
      {"Backspace", {true, 1, 0x08, 14, 0x08, 0}, {key::backspace}},
      {"Ctrl-C, an ordinary key", {true, 1, 0x43, 46, 0x03, 0x0008}, {3}},
      {"Ctrl-U", {true, 1, 0x55, 22, 0x15, 0x0008}, {key::ctrl_u}},
      {"Tab", {true, 1, 0x09, 15, u'\t', 0}, {'\t'}},
      {"Shift-Tab", {true, 1, 0x09, 15, u'\t', console_shift}, {key::shift_tab}},
      {"Up", {true, 1, vk_up, 72, 0, 0x0100}, {key::up}},
      {"Up on the keypad", {true, 1, vk_up, 72, 0, 0}, {key::up}},
      {"Down", {true, 1, 0x28, 80, 0, 0}, {key::down}},
      {"PgUp", {true, 1, 0x21, 73, 0, 0}, {key::pgup}},
      {"PgDn", {true, 1, 0x22, 81, 0, 0}, {key::pgdn}},
      {"Home", {true, 1, 0x24, 71, 0, 0}, {key::home}},
      {"End", {true, 1, 0x23, 79, 0, 0}, {key::end}},
      {"Ctrl-Up", {true, 1, vk_up, 72, 0, 0x0008}, {key::up}},
      {"F1", {true, 1, vk_f1, 59, 0, 0}, {key::f1}},
      {"F10", {true, 1, vk_f1 + 9, 68, 0, 0}, {key::f1 + 9}},
      {"Alt-F1", {true, 1, vk_f1, 59, 0, 0x0002}, {key::alt_f1}},
      {"Ctrl-PgUp", {true, 1, 0x21, 73, 0, 0x0008}, {key::ctrl_pgup}},
      {"right Ctrl-PgDn", {true, 1, 0x22, 81, 0, 0x0004}, {key::ctrl_pgdn}},
      {"Alt-PgDn", {true, 1, 0x22, 81, 0, 0x0001}, {key::pgdn}},
      {"F11, whose DOS scan code is not the keyboard's", {true, 1, vk_f11, 87, 0, 0}, {key::f11}},
      {"F12", {true, 1, vk_f11 + 1, 88, 0, 0}, {key::f12}},
      {"Shift alone", {true, 1, vk_shift, 42, 0, console_shift}, {}},
      {"Ctrl-Break", {true, 1, console_cancel, 70, 0, 0x0008}, {key_break}},
      {"\u00e9, in code page 437", {true, 1, 0, 0, u'\u00e9', 0}, {0x82}},
      {"a box-drawing character", {true, 1, 0, 0, u'\u2500', 0}, {0xC4}},
      {"a character the code page lacks", {true, 1, 0, 0, u'\u20ac', 0}, {}},
      {"a glyph at a control code, which is not text", {true, 1, 0, 0, u'\u263a', 0}, {}},
      {"half of a character beyond U+FFFF", {true, 1, 0, 0, 0xD83D, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<int> keys;
    console_keys(c.event, keys);
    EXPECT_EQ(keys, c.keys);
  }
}
