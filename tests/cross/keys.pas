{ Puts the keys named on the command line (up, down, pgup, pgdn, home, end, esc) into the
  console's input as a keyboard's presses, then calls scroll, which reads them one by one. The
  console is set to code page 850 first; what it is after scroll is written to keys.txt, and
  whether the console's input mode is as it was before (Ctrl-C a break, lines and echo). }
program keys;

uses windows, helptext;

procedure press(virtualkey, scancode: word; ascii: char);
var
  event: TInputRecord;
  written: DWORD;
begin
  FillChar(event, SizeOf(event), 0);
  event.EventType := KEY_EVENT;
  with event.Event.KeyEvent do
  begin
    bKeyDown := True;
    wRepeatCount := 1;
    wVirtualKeyCode := virtualkey;
    wVirtualScanCode := scancode;
    AsciiChar := ascii;
    if ascii = #0 then
      dwControlKeyState := ENHANCED_KEY;  { the grey keys beside the letters }
  end;
  WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), event, 1, written);
end;

var
  n: integer;
  name: string;
  shown: text;
  before, after: DWORD;

begin
  SetConsoleOutputCP(850);
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), before);
  for n := 1 to ParamCount do
  begin
    name := ParamStr(n);
    if name = 'up' then press(VK_UP, 72, #0)
    else if name = 'down' then press(VK_DOWN, 80, #0)
    else if name = 'pgup' then press(VK_PRIOR, 73, #0)
    else if name = 'pgdn' then press(VK_NEXT, 81, #0)
    else if name = 'home' then press(VK_HOME, 71, #0)
    else if name = 'end' then press(VK_END, 79, #0)
    else if name = 'esc' then press(VK_ESCAPE, 1, #27)
    else Halt(2);
  end;
  scroll;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), after);
  Assign(shown, 'keys.txt');
  Rewrite(shown);
  write(shown, GetConsoleOutputCP);
  if (after = before) and (after and ENABLE_PROCESSED_INPUT <> 0) then
    writeln(shown, ' input mode as before')
  else
    writeln(shown, ' input mode ', before, ' became ', after);
  Close(shown);
end.
