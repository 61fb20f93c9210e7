{ Writes every line the unit holds through its linhas, which on Windows writes into the console's
  screen, and copies what the screen's first row then shows to readback.txt, a line each. The row
  is filled with NULs first, so the cells the line leaves alone are known; the console shows code
  page 437, as scroll sets it, so that its cells are the line's bytes. }
program readback;

uses windows, crt, helptext;

var
  n, i, last: integer;
  shown: text;
  console: THandle;
  info: TConsoleScreenBufferInfo;
  row: array[0..79] of char;
  corner: TCoord;
  got: DWORD;

begin
  Assign(shown, 'readback.txt');
  Rewrite(shown);
  console := GetStdHandle(STD_OUTPUT_HANDLE);
  GetConsoleScreenBufferInfo(console, info);
  corner.X := info.srWindow.Left;
  corner.Y := info.srWindow.Top;
  SetUseACP(false);
  SetConsoleOutputCP(437);
  for n := 1 to lines do
  begin
    FillConsoleOutputCharacterA(console, #0, 80, corner, got);
    GotoXY(1, 1);
    linhas(n);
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
