{ Writes every line the unit holds through its linhas, which on Windows writes into the console's
  screen, and copies what the screen's first row then shows to readback.txt, a line each. The row
  is filled with NULs first, so the cells the line leaves alone are known. The console is at code
  page 850 when linhas is called, and must be again after it: linhas shows its line in the unit's
  code page, the first argument (437 unless given), in which the row is read back so that its
  cells are the line's bytes. }
program readback;

uses windows, crt, helptext;

var
  n, i, last, page, fault: integer;
  shown: text;
  console: THandle;
  info: TConsoleScreenBufferInfo;
  row: array[0..79] of char;
  corner: TCoord;
  got: DWORD;

begin
  page := 437;
  if ParamCount >= 1 then Val(ParamStr(1), page, fault);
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
    GotoXY(1, 1);
    linhas(n);
    if GetConsoleOutputCP <> 850 then
      write(shown, 'linhas left code page ', GetConsoleOutputCP, ': ');
    SetConsoleOutputCP(page);
    ReadConsoleOutputCharacterA(console, @row, 80, corner, got);
    last := 80;
    while (last > 0) and (row[last - 1] = #0) do
      dec(last);
    for i := 0 to last - 1 do
      write(shown, row[i]);
    writeln(shown);
  end;
  Close(shown);
end.
