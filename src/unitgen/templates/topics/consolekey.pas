{ the keys of the topics: Shift-Tab, F1, Alt-F1, Ctrl-PgUp and Ctrl-PgDn }
with event.Event.KeyEvent do
  case wVirtualKeyCode of
    VK_TAB   : if dwControlKeyState and SHIFT_PRESSED <> 0 then ch := -15;
    VK_F1    : if dwControlKeyState and (LEFT_ALT_PRESSED or RIGHT_ALT_PRESSED) <> 0
               then ch := -104
               else ch := -59;
    VK_PRIOR : if dwControlKeyState and (LEFT_CTRL_PRESSED or RIGHT_CTRL_PRESSED) <> 0
               then ch := -132;
    VK_NEXT  : if dwControlKeyState and (LEFT_CTRL_PRESSED or RIGHT_CTRL_PRESSED) <> 0
               then ch := -118;
    end;
if ch < 0 then
  begin
  termkey := 256 - ch;
  exit;
  end;
