{ A plain stand-in for the crt unit: the screen calls do nothing, so that what writeln writes
  reaches standard output byte for byte. }
unit crt;

interface

const
  Black = 0;
  Blue = 1;
  Green = 2;
  Cyan = 3;
  Red = 4;
  Magenta = 5;
  Brown = 6;
  LightGray = 7;
  DarkGray = 8;
  LightBlue = 9;
  LightGreen = 10;
  LightCyan = 11;
  LightRed = 12;
  LightMagenta = 13;
  Yellow = 14;
  White = 15;
  Blink = 128;

procedure TextColor(color: byte);
procedure TextBackground(color: byte);
procedure GotoXY(x, y: byte);
procedure ClrEol;
procedure ClrScr;
function ReadKey: char;
function KeyPressed: boolean;

implementation

procedure TextColor(color: byte);
begin
end;

procedure TextBackground(color: byte);
begin
end;

procedure GotoXY(x, y: byte);
begin
end;

procedure ClrEol;
begin
end;

procedure ClrScr;
begin
end;

{ Esc, the key that ends a viewer. }
function ReadKey: char;
begin
  ReadKey := #27;
end;

function KeyPressed: boolean;
begin
  KeyPressed := false;
end;

end.
