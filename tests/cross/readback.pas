{ Writes every line the unit holds through its linhas, into the program's Output, which is the
  console, and copies what the console's first row then shows to readback.txt in UTF-8, a line
  each: the characters the console holds, whatever its code page, so that a glyph shown as
  another is seen. The row is filled with NULs first, so the cells the line leaves alone are
  known. The console is at code page 850 when linhas is called, and must be again after it:
  linhas shows its line in the unit's code page and puts the console's own back. }
program readback;

uses windows, helptext;

var
  n, i, last: integer;
  shown: text;
  console: THandle;
  info: TConsoleScreenBufferInfo;
  row: array[0..79] of WideChar;
  corner: TCoord;
  got: DWORD;
  ch: longint;

procedure put(b: longint);
begin
  write(shown, chr(b));
end;

begin
  Assign(shown, 'readback.txt');
  Rewrite(shown);
  console := GetStdHandle(STD_OUTPUT_HANDLE);
  GetConsoleScreenBufferInfo(console, info);
  corner.X := info.srWindow.Left;
  corner.Y := info.srWindow.Top;
  for n := 1 to lines do
  begin
    SetConsoleOutputCP(850);
    FillConsoleOutputCharacterA(console, #0, 80, corner, got);
    SetConsoleCursorPosition(console, corner);
    linhas(n);
    if GetConsoleOutputCP <> 850 then
      write(shown, 'linhas left code page ', GetConsoleOutputCP, ': ');
    ReadConsoleOutputCharacterW(console, @row, 80, corner, got);
    last := 80;
    while (last > 0) and (row[last - 1] = #0) do
      dec(last);
    for i := 0 to last - 1 do
    begin
      ch := ord(row[i]);
      if ch < $80 then
        put(ch)
      else if ch < $800 then
      begin
        put($C0 or (ch shr 6));
        put($80 or (ch and $3F));
      end
      else
      begin
        put($E0 or (ch shr 12));
        put($80 or ((ch shr 6) and $3F));
        put($80 or (ch and $3F));
      end;
    end;
    writeln(shown);
  end;
  Close(shown);
end.
