{ Loaded before a program's own units (fpc -Fakeys): puts the keys named on the program's
  command line into the console's input as a keyboard's presses, before the program starts;
  its scroll then reads them one by one, and a readln the text of the keys after them up to an
  Enter. A key with Shift, Ctrl or Alt comes after that key's own press, as a keyboard gives
  them. The console is set to code page 850 first; what it is when the program ends is written
  to keys.txt, and whether the console's modes are as they were before (Ctrl-C a break, lines
  and echo). }
unit keys;

interface

implementation

uses windows;

procedure press(virtualkey, scancode: word; ascii: char; state: DWORD);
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
    dwControlKeyState := state;
  end;
  WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), event, 1, written);
end;

{ A grey key beside the letters. }
procedure grey(virtualkey, scancode: word);
begin
  press(virtualkey, scancode, #0, ENHANCED_KEY);
end;

{ A key with a modifier: the modifier's press, then the key's. }
procedure held(modifier, modscan, virtualkey, scancode: word; ascii: char; state: DWORD);
begin
  press(modifier, modscan, #0, state);
  press(virtualkey, scancode, ascii, state);
end;

var
  inbefore, outbefore: DWORD;
  oldexit: pointer;

procedure report;
var
  inafter, outafter: DWORD;
  shown: text;
begin
  ExitProc := oldexit;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), inafter);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), outafter);
  Assign(shown, 'keys.txt');
  Rewrite(shown);
  write(shown, GetConsoleOutputCP);
  if (inafter = inbefore) and (outafter = outbefore) and
     (inafter and ENABLE_PROCESSED_INPUT <> 0) then
    writeln(shown, ' modes as before')
  else
    writeln(shown, ' input mode ', inbefore, ' became ', inafter, ', output mode ', outbefore,
      ' became ', outafter);
  Close(shown);
end;

var
  n: integer;
  name: string;

begin
  SetConsoleOutputCP(850);
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), inbefore);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), outbefore);
  for n := 1 to ParamCount do
  begin
    name := ParamStr(n);
    if name = 'up' then grey(VK_UP, 72)
    else if name = 'down' then grey(VK_DOWN, 80)
    else if name = 'pgup' then grey(VK_PRIOR, 73)
    else if name = 'pgdn' then grey(VK_NEXT, 81)
    else if name = 'home' then grey(VK_HOME, 71)
    else if name = 'end' then grey(VK_END, 79)
    else if name = 'esc' then press(VK_ESCAPE, 1, #27, 0)
    else if name = 'tab' then press(VK_TAB, 15, #9, 0)
    else if name = 'enter' then press(VK_RETURN, 28, #13, 0)
    else if name = 'backspace' then press(VK_BACK, 14, #8, 0)
    else if name = 'f1' then press(VK_F1, 59, #0, 0)
    else if name = 'shifttab' then held(VK_SHIFT, 42, VK_TAB, 15, #9, SHIFT_PRESSED)
    else if name = 'altf1' then held(VK_MENU, 56, VK_F1, 59, #0, LEFT_ALT_PRESSED)
    else Halt(2);
  end;
  oldexit := ExitProc;
  ExitProc := @report;
end.
