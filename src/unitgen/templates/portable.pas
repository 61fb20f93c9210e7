(* Txt converted using qorvamel V 1.0 *)


UNIT {@unitname};

INTERFACE

const lines ={@lines};

type string12 = string[12];

var linha    : integer;

var helpwords : record helpfor, commands, toosmall, find, notfound, nocontext : string[60] end;
    helpcolors : record text, bars, accent, link, selected, match : byte end;

function PrinterOnLine : boolean;
procedure cursoron;
procedure cursoroff;
procedure linhas(writeline : integer);
procedure scroll;
{@topics interface}

 IMPLEMENTATION

{ The same unit builds for DOS, Linux and Windows. Where the BIOS is there
  (real-mode DOS, and DOS extenders through the dos unit) it is asked as
  on DOS and crt draws the DOS screen. On a Unix terminal and in a Windows
  console scroll keeps a screen of its own, as large as the window, by the
  DOS text rules, and shows what changes on it; crt is not used there, so
  that nothing asks the terminal anything and the program's Output stays
  its own. }
{$IFDEF MSDOS} {$DEFINE BIOS} {$ENDIF}
{$IFDEF GO32V2} {$DEFINE BIOS} {$ENDIF}
{$IFDEF UNIX} {$DEFINE OWNSCREEN} {$ENDIF}
{$IFDEF WINDOWS} {$DEFINE OWNSCREEN} {$ENDIF}
{$IFDEF UNIX} uses baseunix, termio; {$ENDIF}
{$IFDEF WINDOWS} uses windows; {$ENDIF}
{$IFNDEF OWNSCREEN} uses crt {$IFDEF BIOS}, dos {$ENDIF}; {$ENDIF}

type linetext = string[80];

{ The text's letters in either case: each capital of the text's code page
  and its small letter. }
const casepairs = {@casepairs};

{----------------------------------------------------------------
 ---                    Printer Online                        ---
 ---   By: Morlukwatt (Quib package)                          ---
 ----------------------------------------------------------------}
 Function PrinterOnLine : Boolean;
{$IFDEF BIOS}
{@include shared/printer_bios.pas}
{$ELSE}
 Begin
 PrinterOnLine := False;    { no printer port to ask }
 End;
{$ENDIF}

{ Stored line n; '' outside 1 to lines. }
function helpline(n : integer) : linetext;
begin
case n of
{@number} : helpline := {@line};
   else helpline := '';
   end;
end;

{$IFDEF OWNSCREEN}
{ The screen of its own: cells of a byte of the text's code page and a DOS
  attribute, as many as the window has, up to the most kept. }
const maxcols = 400;
      maxrows = 200;
      resized = #255;   { the scan code scrkey gives for a new window size }
      glyphs : array[0..255] of string[3] = (
{@glyphs}

type cell = record
       ch : char;
       at : byte;
     end;
     screenrow = array[1..maxcols] of cell;

var screen, shown          : array[1..maxrows] of screenrow;
    scrcols, scrrows       : integer;   { the screen's size }
    termcols, termrows     : integer;   { the window's, -1 before it is known }
    curx, cury             : integer;
    attr                   : byte;
    fits, cursorshown      : boolean;
    noticed                : boolean;   { the window says it is too small }
    scancode               : char;
    scanpending, scrtyped  : boolean;

procedure scrattr(a : byte);
begin
attr := a;
end;

procedure scrgoto(x, y : integer);
begin
if (x >= 1) and (x <= scrcols) and (y >= 1) and (y <= scrrows) then
  begin
  curx := x;
  cury := y;
  end;
end;

procedure screol;
var x : integer;
begin
for x := curx to scrcols do
  begin
  screen[cury][x].ch := ' ';
  screen[cury][x].at := attr;
  end;
end;

procedure scrclear;
var y : integer;
begin
curx := 1;
for y := 1 to scrrows do
  begin
  cury := y;
  screol;
  end;
cury := 1;
end;

procedure nextrow;
var y : integer;
begin
if cury < scrrows then cury := cury + 1
else
  begin
  for y := 1 to scrrows - 1 do screen[y] := screen[y + 1];
  curx := 1;
  cury := scrrows;
  screol;
  end;
end;

procedure scrbell; forward;

{ A byte written to the screen, as DOS writes it. }
procedure scrput(ch : char);
var x : integer;
begin
case ch of
  #7  : scrbell;
  #8  : if curx > 1 then curx := curx - 1;
  #10 : begin
        x := curx;
        nextrow;
        curx := x;
        end;
  #13 : curx := 1;
  else begin
       screen[cury][curx].ch := ch;
       screen[cury][curx].at := attr;
       if curx < scrcols then curx := curx + 1
       else begin
            curx := 1;
            nextrow;
            end;
       end;
  end;
end;

procedure scrwrite(const s : string);
var i : integer;
begin
for i := 1 to length(s) do scrput(s[i]);
end;

function samecells(y, from : integer) : boolean;
begin
samecells := CompareByte(screen[y][1], shown[from][1], scrcols * sizeof(cell)) = 0;
end;

{ The whole screen is shown again on the next scrshow: no cell is taken
  to be shown, as $FF is no attribute scroll sets. }
procedure scrdirty;
begin
fillchar(shown, sizeof(shown), $FF);
end;

{ Takes the window's size as the screen's: whether it has changed. }
function termresized : boolean; forward;
{ Says on the window that it is too small. }
procedure termnotice; forward;
{ Shows the screen where it differs from what the window shows. }
procedure scrshow; forward;
{ The next key, 256 and a scan code for the keys without a character
  code, 512 and its byte for a typed character whose glyph stands at a
  control code; -1 when none came within wait ms, or the bytes make no
  key. }
function termkey(wait : longint) : integer; forward;
{ Whether what came holds more keys. }
function termpending : boolean; forward;

procedure screensize(cols, rows : integer);
begin
termcols := cols;
termrows := rows;
fits := (cols >= 80) and (rows >= 5);
noticed := false;
if cols > maxcols then scrcols := maxcols else scrcols := cols;
if rows > maxrows then scrrows := maxrows else scrrows := rows;
if curx > scrcols then curx := scrcols;
if cury > scrrows then cury := scrrows;
scrdirty;
end;

{ readkey for the screen of its own: a window that changes its size gives
  #0 and resized once it holds the screen; while it is too small it is
  told so, and only Esc acts. A typed character the code page lacks is #0
  and #0; scrtyped says whether the key is a typed character, as one
  whose glyph stands at a control code is. }
function scrkey : char;
var key : integer;
begin
scrtyped := false;
if scanpending then
  begin
  scrkey := scancode;
  scanpending := false;
  exit;
  end;
key := -1;
repeat
  { keys count by the size the window had when they came }
  if not termpending then
    if termresized and fits then key := 256 + ord(resized);
  if not (fits or noticed) then termnotice;
  if key < 0 then
    begin
    if fits then scrshow;
    key := termkey(250);
    if not fits and (key <> 27) then key := -1;
    end;
until key >= 0;
scrtyped := key >= 512;
if scrtyped then scrkey := chr(key - 512)
else if key >= 256 then
  begin
  scancode := chr(key - 256);
  scanpending := true;
  scrkey := #0;
  end
else scrkey := chr(key);
end;

procedure scrcursor(visible : boolean);
begin
cursorshown := visible;
end;

{ The UTF-8 of a glyph as its character. }
function unicodeof(const g : string) : longint;
begin
case length(g) of
  1 : unicodeof := ord(g[1]);
  2 : unicodeof := (longint(ord(g[1]) and $1F) shl 6) or (ord(g[2]) and $3F);
  else unicodeof := (longint(ord(g[1]) and $0F) shl 12)
                    or (longint(ord(g[2]) and $3F) shl 6) or (ord(g[3]) and $3F);
  end;
end;

{ The key of a typed character: the byte of the text's code page whose
  glyph it is, 512 and the byte where that is a control code, 256 and 0
  where the page lacks it. }
function typedbyte(ch : longint) : integer;
var b, key : integer;
begin
key := 256;
if (ch >= 32) and (ch < 127) then key := ch
else for b := 255 downto 0 do
  if unicodeof(glyphs[b]) = ch then key := b;
if (key < 32) or (key = 127) then key := key + 512;
typedbyte := key;
end;
{$ENDIF}

{$IFDEF UNIX}
{ The terminal: the text is in its code page, the terminal shows UTF-8
  (the glyph of each byte), or in a locale of another character set ASCII
  stand-ins. Rows that moved
  are scrolled within the text rows, as the terminal's scroll region, and
  only the cells that changed are sent, with an erase for the blanks a
  row ends in where the terminal paints what it erases in the colours set
  (bce). }
const ansicolours = '04261537';
      standins = {@standins};
      { What puts the terminal back: scrolling, colours, the screen and
        the cursor. }
      restore = #27'[r'#27'[0m'#27'[2J'#27'[H'#27'[?25h';

var ttybuf                 : array[1..8192] of char;
    ttylen                 : integer;
    keybuf                 : array[1..64] of char;
    keylen, lastread       : integer;
    inputended             : boolean;
    escdelay               : longint;
    utf8, bce              : boolean;
    shownglyphs            : array[0..255] of string[3];
    termx, termy           : integer;   { the terminal's cursor; 0 unknown }
    termattr               : integer;   { its colours; -1 unknown }
    termcursor             : boolean;   { whether it shows the cursor }
    keymodes               : termios;
    keymodesset            : boolean;
    oldactions             : array[1..3] of sigactionrec;

const caught : array[1..3] of longint = (SIGTERM, SIGHUP, SIGINT);

procedure ttyflush;
begin
if ttylen > 0 then fpWrite(1, ttybuf, ttylen);
ttylen := 0;
end;

procedure ttysend(const s : string);
var i : integer;
begin
if ttylen + length(s) > sizeof(ttybuf) then ttyflush;
for i := 1 to length(s) do ttybuf[ttylen + i] := s[i];
ttylen := ttylen + length(s);
end;

procedure scrbell;
begin
ttysend(#7);
end;

function decimal(n : integer) : string;
var s : string[6];
begin
str(n, s);
decimal := s;
end;

{ An environment variable; '' where it is not set. }
function environment(const name : string) : string;
var s : string;
    value : pchar;
    n : integer;
begin
s := name + #0;
value := fpGetEnv(@s[1]);
s := '';
n := 0;
if value <> nil then
  while (value[n] <> #0) and (n < 255) do
    begin
    s := s + value[n];
    n := n + 1;
    end;
environment := s;
end;

{ Whether the locale the environment names has UTF-8 for its character
  set: the first of LC_ALL, LC_CTYPE and LANG that is set. }
function utf8locale : boolean;
var name, codeset : string;
    i, dot : integer;
begin
name := environment('LC_ALL');
if name = '' then name := environment('LC_CTYPE');
if name = '' then name := environment('LANG');
dot := pos('.', name);
codeset := '';
i := dot + 1;
if dot > 0 then
  while (i <= length(name)) and (name[i] <> '@') do
    begin    { as the C library compares them: letters and digits, either case }
    if name[i] in ['0'..'9', 'A'..'Z', 'a'..'z'] then codeset := codeset + upcase(name[i]);
    i := i + 1;
    end;
utf8locale := codeset = 'UTF8';
end;

{ Whether the terminal, by its name, paints an erase in the colours set:
  xterm and its kind, rxvt, putty and the Linux console do; screen and
  tmux, and those not known, are sent every blank. }
function paintserase : boolean;
var name : string;
begin
name := environment('TERM');
paintserase := (copy(name, 1, 5) = 'xterm') or (copy(name, 1, 4) = 'rxvt')
               or (copy(name, 1, 5) = 'putty') or (name = 'linux');
end;

{ ESCDELAY in ms; -1 where it is unset or no number. }
function escapedelay : longint;
var value : longint;
    fault : integer;
begin
val(environment('ESCDELAY'), value, fault);
if (fault <> 0) or (environment('ESCDELAY') = '') then value := -1
else if value < 0 then value := 0;
escapedelay := value;
end;

{ The ASCII stand-in of a byte's glyph. }
function standin(b : integer) : char;
begin
if b < 32 then standin := standins[b + 1]
else if b < 127 then standin := chr(b)
else if b = 127 then standin := standins[33]
else standin := standins[b - 128 + 34];
end;

{ The DOS colours, explicit; the bright ones bold, as every terminal has. }
function colours(a : byte) : string;
var s : string[16];
begin
s := #27'[0;';
if a and 8 <> 0 then s := s + '1;';
colours := s + '3' + ansicolours[(a and 7) + 1] + ';4'
           + ansicolours[((a shr 4) and 7) + 1] + 'm';
end;

procedure termgoto(x, y : integer);
begin
if (x = termx) and (y = termy) then exit;
if (x = 1) and (y = termy) then ttysend(#13)
else if (x = 1) and (y = termy + 1) and (termy >= 1) and (termy < scrrows - 1) then
  begin    { a line feed above the scrolling rows' last moves down only }
  if termx <> 1 then ttysend(#13);
  ttysend(#10);
  end
else if x = 1 then ttysend(#27'[' + decimal(y) + 'H')
else ttysend(#27'[' + decimal(y) + ';' + decimal(x) + 'H');
termx := x;
termy := y;
end;

{ Row y of the screen sent into row at of the terminal, where it differs
  from what that row shows. }
procedure sendrow(y, at : integer);
var first, last, tail, x : integer;
begin
first := 1;
while (first <= scrcols) and (screen[y][first].ch = shown[at][first].ch)
      and (screen[y][first].at = shown[at][first].at) do first := first + 1;
if first > scrcols then exit;
last := scrcols;
while (screen[y][last].ch = shown[at][last].ch)
      and (screen[y][last].at = shown[at][last].at) do last := last - 1;
{ the blanks of one colour the row ends in }
tail := scrcols + 1;
if bce and (screen[y][scrcols].ch = ' ') then
  while (tail > 1) and (screen[y][tail - 1].ch = ' ')
        and (screen[y][tail - 1].at = screen[y][scrcols].at) do tail := tail - 1;
if tail > last then tail := last + 1;
if tail < first then tail := first;
termgoto(first, at);
x := first;
while x <= last do
  begin
  if screen[y][x].at <> termattr then
    begin
    ttysend(colours(screen[y][x].at));
    termattr := screen[y][x].at;
    end;
  if x = tail then
    begin    { an erase paints the rest }
    ttysend(#27'[K');
    termx := x;
    x := last;
    end
  else
    begin
    ttysend(shownglyphs[ord(screen[y][x].ch)]);
    termx := x + 1;
    end;
  x := x + 1;
  end;
shown[at] := screen[y];
end;

{ Whether the text rows, 2 to scrrows - 1, moved up by k rows since they
  were shown (down for a negative k). }
function movedby(k : integer) : boolean;
var y : integer;
    same : boolean;
begin
same := true;
y := 2;
while same and (y + abs(k) <= scrrows - 1) do
  begin
  if k > 0 then same := samecells(y, y + k) else same := samecells(y - k, y);
  y := y + 1;
  end;
movedby := same;
end;

{ Shifts what the terminal shows of the text rows by one row, up or down,
  and takes the row that comes in as blank in the colours set, or as not
  known where the terminal paints no erase. }
procedure shiftshown(up : boolean);
var y, x : integer;
    blank : cell;
begin
if up then
  begin
  for y := 2 to scrrows - 2 do shown[y] := shown[y + 1];
  y := scrrows - 1;
  end
else
  begin
  for y := scrrows - 1 downto 3 do shown[y] := shown[y - 1];
  y := 2;
  end;
blank.ch := ' ';
if bce and (termattr >= 0) then blank.at := termattr else blank.at := $FF;
for x := 1 to scrcols do shown[y][x] := blank;
end;

{ Brings the text rows in by scrolling them k rows up (down when k is
  negative): each row that comes in is written where it comes in. }
procedure scrollrows(k : integer);
var i : integer;
begin
for i := 1 to abs(k) do
  if k > 0 then
    begin
    if termy <> scrrows - 1 then termgoto(1, scrrows - 1)
    else if termx <> 1 then ttysend(#13);
    ttysend(#10);
    termx := 1;
    shiftshown(true);
    sendrow(scrrows - 1 - k + i, scrrows - 1);
    end
  else
    begin
    termgoto(1, 2);
    ttysend(#27'M');
    shiftshown(false);
    sendrow(2 - k - i, 2);
    end;
end;

procedure scrshow;
var y, k, moved, differ : integer;
    savedx, savedy, savedattr : integer;
begin
differ := 0;
for y := 2 to scrrows - 1 do
  if not samecells(y, y) then differ := differ + 1;
if differ > 0 then
  begin
  moved := 0;
  k := 1;
  while (moved = 0) and (k < scrrows - 2) do
    begin
    if movedby(k) then moved := k
    else if movedby(-k) then moved := -k;
    k := k + 1;
    end;
  { a new page comes in faster as lines written at the bottom }
  if (moved = 0) and bce and (2 * differ > scrrows - 2) then moved := scrrows - 2;
  scrollrows(moved);
  for y := 2 to scrrows - 1 do sendrow(y, y);
  { the next lines most likely come in at the bottom }
  if moved < 0 then termgoto(1, scrrows - 1);
  end;
{ the bars through a saved cursor, so that the next line still follows }
savedx := 0;
if (termy >= 2) and (termy <= scrrows - 1) and not cursorshown
   and not (samecells(1, 1) and samecells(scrrows, scrrows)) then
  begin
  ttysend(#27'7');
  savedx := termx;
  savedy := termy;
  savedattr := termattr;
  end;
sendrow(1, 1);
sendrow(scrrows, scrrows);
if savedx > 0 then
  begin
  ttysend(#27'8');
  termx := savedx;
  termy := savedy;
  termattr := savedattr;
  end;
if cursorshown then termgoto(curx, cury);
if cursorshown <> termcursor then
  if cursorshown then ttysend(#27'[?25h') else ttysend(#27'[?25l');
termcursor := cursorshown;
ttyflush;
end;

function termresized : boolean;
var size : TWinSize;
    cols, rows : integer;
begin
cols := 80;
rows := 25;
if (fpIOCtl(1, TIOCGWINSZ, @size) >= 0) and (size.ws_row > 0) and (size.ws_col > 0) then
  begin    { a terminal that gives no size is taken to hold the screen }
  cols := size.ws_col;
  rows := size.ws_row;
  end;
termresized := (cols <> termcols) or (rows <> termrows);
if (cols = termcols) and (rows = termrows) then exit;
screensize(cols, rows);
ttysend(#27'[r'#27'[0m'#27'[2J');
if fits then ttysend(#27'[2;' + decimal(scrrows - 1) + 'r');
termx := 1;
termy := 1;
termattr := -1;
end;

procedure termnotice;
var i : integer;
begin
ttysend(#27'[H');
for i := 1 to length(helpwords.toosmall) do
  ttysend(shownglyphs[ord(helpwords.toosmall[i])]);
ttyflush;
termx := 0;
noticed := true;
end;

{ Waits up to wait ms (forever where negative) for what the terminal
  sends; false when nothing came, as at the end of input. }
function keyread(wait : longint) : boolean;
var fds : TFDSet;
    n : longint;
begin
keyread := false;
if inputended or (keylen = sizeof(keybuf)) then exit;
fpFD_ZERO(fds);
fpFD_SET(0, fds);
if fpSelect(1, @fds, nil, nil, wait) <= 0 then exit;
n := fpRead(0, keybuf[keylen + 1], sizeof(keybuf) - keylen);
if n > 0 then
  begin
  keylen := keylen + n;
  lastread := n;
  keyread := true;
  end
else if (n = 0) or (fpgeterrno <> ESysEINTR) then inputended := true;
end;

function termpending : boolean;
begin
termpending := keylen > 0;
end;

procedure keydrop(n : integer);
var i : integer;
begin
for i := n + 1 to keylen do keybuf[i - n] := keybuf[i];
keylen := keylen - n;
end;

{ How long bytes cut short wait for their rest: a terminal sends each
  key whole, so an ESC that came alone is the Esc key at once; bytes cut
  short by the end of a longer read wait 25 ms, and every one ESCDELAY
  where it is set. }
function restdelay : longint;
begin
if escdelay >= 0 then restdelay := escdelay
else if (keylen = 1) and (lastread = 1) then restdelay := 0
else restdelay := 25;
end;

{ Drops a control string (ESC and one of ] P X ^ _, up to a BEL or ESC \)
  or a control sequence longer than keybuf (up to its final byte), reading
  on while more of it comes. A byte that cannot be part of it ends it and
  is kept: an ESC that begins no ESC \ is the next key's. }
procedure skipcontrol(instring : boolean);
var n : integer;
begin
keydrop(2);
n := 1;
repeat
  if n > keylen then
    begin    { all that came is the control's }
    keylen := 0;
    n := 1;
    if not keyread(25) then exit;
    end
  else if not instring then
    begin
    if not (keybuf[n] in [' '..'?']) then
      begin
      if keybuf[n] in ['@'..'~'] then n := n + 1;
      keydrop(n - 1);
      exit;
      end;
    n := n + 1;
    end
  else if keybuf[n] = #7 then
    begin
    keydrop(n);
    exit;
    end
  else if keybuf[n] <> #27 then n := n + 1
  else if n < keylen then
    begin
    if keybuf[n + 1] = '\' then n := n + 2;
    keydrop(n - 1);
    exit;
    end
  else
    begin    { an ESC last: its \ may come next }
    keydrop(n - 1);
    n := 1;
    if not keyread(25) then exit;
    end;
until false;
end;

{ A key by the final byte of ESC [ and ESC O sequences (rxvt's a and b are
  its Shift and Ctrl arrows), by the number of ESC [ n ~ (and rxvt's ^ $
  @), and ESC O's keypad in application mode; -1 for keys scroll does not
  know. }
function finalkey(c : char; ss3 : boolean) : integer;
begin
case c of
  'A', 'a' : finalkey := 256 + 72;
  'B', 'b' : finalkey := 256 + 80;
  'H' : finalkey := 256 + 71;
  'F' : finalkey := 256 + 79;
  else if ss3 and (c in ['j'..'y']) then finalkey := ord(c) - ord('j') + ord('*')
  else if ss3 and (c = 'M') then finalkey := 13
  else if ss3 and (c = 'X') then finalkey := ord('=')
  else finalkey := -1;
  end;
end;

function numberkey(n : integer) : integer;
begin
case n of
  1, 7 : numberkey := 256 + 71;
  4, 8 : numberkey := 256 + 79;
  5    : numberkey := 256 + 73;
  6    : numberkey := 256 + 81;
  else numberkey := -1;
  end;
end;

{@topics unixkeys}
{ The sequence ESC [ or ESC O at keybuf[at]: its length, and its key in
  key; 0 when it is cut short. }
function sequence(at : integer; var key : integer) : integer;
var n, number : integer;
    plain     : boolean;
begin
sequence := 0;
key := -1;
if at + 2 > keylen then exit;
if (keybuf[at + 1] = '[') and (keybuf[at + 2] = '[') then
  begin    { the Linux console's F1 to F5 }
  if at + 3 <= keylen then sequence := 4;
{@with topics}
  if (at + 3 <= keylen) and (keybuf[at + 3] = 'A') then
    if at > 1 then key := 256 + 104 else key := 256 + 59;
{@end with topics}
  exit;
  end;
n := at + 2;
number := 0;
plain := true;
while (n <= keylen) and (keybuf[n] in ['0'..'?']) do
  begin
  if keybuf[n] in ['0'..'9'] then
    begin
    if plain and (number < 1000) then number := number * 10 + ord(keybuf[n]) - 48;
    end
  else if keybuf[n] in [';', ':'] then plain := false
  else number := -1000;  { a private form: a report, not a key }
  n := n + 1;
  end;
if n > keylen then exit;
if (keybuf[n] = 'M') and (n = at + 2) and (keybuf[at + 1] = '[') then
  begin    { a mouse report: three bytes follow }
  if n + 3 <= keylen then sequence := n + 3 - at + 1;
  exit;
  end;
{@topics sequence}
sequence := n - at + 1;
if number < 0 then exit;
if (keybuf[at + 1] = '[') and (keybuf[n] in ['~', '^', '$', '@']) then
  key := numberkey(number)
else key := finalkey(keybuf[n], keybuf[at + 1] = 'O');
end;

{ The UTF-8 character keybuf begins with: its length, and its key in key
  (typedbyte); 0 when it is cut short. }
function character(var key : integer) : integer;
var size, i, used : integer;
    ch : longint;
begin
key := -1;
case ord(keybuf[1]) of
  $C0..$DF : size := 2;
  $E0..$EF : size := 3;
  $F0..$F7 : size := 4;
  else size := 1;
  end;
used := size;
ch := ord(keybuf[1]) and ($7F shr size);
for i := 2 to size do
  if i > keylen then used := 0
  else if ord(keybuf[i]) and $C0 <> $80 then used := 1  { no character: dropped }
  else ch := (ch shl 6) or (ord(keybuf[i]) and $3F);
if (size > 1) and (used = size) then key := typedbyte(ch);
character := used;
end;

{ The key keybuf begins with, as readkey gives it, 256 and a scan code for
  the keys with none, -1 for bytes that make no key scroll knows, and in
  used the bytes it takes; used 0 where they end too soon to tell, unless
  final, where they are taken as they stand (an ESC alone is Esc). Keys
  arrive as the terminals send them: xterm in both cursor modes, rxvt,
  screen, tmux and the Linux console; what else a terminal sends is
  skipped. ESC and a printable byte, Tab, Enter or Backspace is Alt with
  that key: nothing. }
function decodekey(final : boolean; var used : integer) : integer;
var key : integer;
begin
used := 1;
key := -1;
if keybuf[1] <> #27 then
  begin
  case keybuf[1] of
    #0 : key := 256 + 3;
    #127 : key := 8;
    #128..#255 : if utf8 then used := character(key) else key := ord(keybuf[1]);
    else key := ord(keybuf[1]);
    end;
  if (used = 0) and final then used := keylen;
  end
else if keylen = 1 then
  begin
  if final then key := 27 else used := 0;
  end
else
  case keybuf[2] of
    '[', 'O' : begin
               used := sequence(1, key);
               if (used = 0) and (keylen = sizeof(keybuf)) then
                 begin    { longer than any key }
                 skipcontrol(false);
                 used := -1;
                 end
               else if (used = 0) and final then
                 begin
                 key := 27;
                 used := 1;
                 end;
               end;
    ']', 'P', 'X', '^', '_' :
               begin    { a control string: OSC, DCS and their kind }
               skipcontrol(true);
               used := -1;
               end;
    #27      : if keylen = 2 then
                 begin
                 if final then key := 27 else used := 0;
                 end
               else if keybuf[3] in ['[', 'O'] then
                 begin    { rxvt's Alt and a cursor key }
                 used := sequence(2, key);
                 if used > 0 then used := used + 1
                 else if final then
                   begin
                   key := 27;
                   used := 1;
                   end;
                 end
               else key := 27;
    #8, #9, #10, #13, ' '..'N', 'Q'..'W', 'Y', 'Z', '\', '`'..#127 :
               used := 2;   { Alt and a key: none scroll knows }
    else key := 27;   { Esc, and a key of its own }
    end;
decodekey := key;
end;

function termkey(wait : longint) : integer;
var used, key : integer;
begin
termkey := -1;
if (keylen = 0) and inputended then
  begin    { at the end of input an Esc stands in }
  termkey := 27;
  exit;
  end;
if keylen = 0 then
  if not keyread(wait) then exit;
repeat
  key := decodekey(false, used);
  if used = 0 then
    if not keyread(restdelay) then key := decodekey(true, used);
until used <> 0;
if used > 0 then keydrop(used);
termkey := key;
end;

{ Puts the terminal back when a signal ends the program during scroll,
  which then dies by that signal. }
procedure scrsignal(sig : longint; info : psiginfo; context : psigcontext); cdecl;
var deflt : sigactionrec;
    s : string[40];
begin
s := restore;
fpWrite(1, s[1], length(s));
if keymodesset then TCSetAttr(0, TCSANOW, keymodes);
fillchar(deflt, sizeof(deflt), 0);
fpSigAction(sig, @deflt, nil);
fpKill(fpGetPid, sig);
end;

procedure scrbegin;
var raw : termios;
    action : sigactionrec;
    i : integer;
begin
Flush(Output);
keymodesset := TCGetAttr(0, keymodes) = 0;
if keymodesset then
  begin
  raw := keymodes;
  CFMakeRaw(raw);
  TCSetAttr(0, TCSANOW, raw);
  end;
fillchar(action, sizeof(action), 0);
action.sa_handler := sigactionhandler_t(@scrsignal);
for i := 1 to 3 do fpSigAction(caught[i], @action, @oldactions[i]);
escdelay := escapedelay;
utf8 := utf8locale;
bce := paintserase;
for i := 0 to 255 do
  if utf8 then shownglyphs[i] := glyphs[i] else shownglyphs[i] := standin(i);
keylen := 0;
inputended := false;
ttylen := 0;
termcols := -1;
termrows := -1;
cursorshown := false;
termcursor := false;
ttysend(#27'[?25l');
scanpending := false;
attr := $07;
curx := 1;
cury := 1;
termresized;
end;

procedure scrend;
var i : integer;
begin
ttysend(restore);
ttyflush;
if keymodesset then TCSetAttr(0, TCSANOW, keymodes);
for i := 1 to 3 do fpSigAction(caught[i], @oldactions[i], nil);
end;

{ linhas's line in UTF-8; the bytes that act on a DOS screen act. }
procedure putline(const s : linetext);
var i : integer;
begin
for i := 1 to length(s) do
  if s[i] in [#7, #8, #10] then write(Output, s[i])
  else write(Output, glyphs[ord(s[i])]);
writeln(Output);
end;

procedure CursorOff;
begin
Flush(Output);
fpWrite(1, #27'[?25l', 6);
end;

procedure CursorOn;
begin
Flush(Output);
fpWrite(1, #27'[?25h', 6);
end;
{$ENDIF}

{$IFDEF WINDOWS}
{ The console: the screen's cells written as the glyphs' characters, so
  that no code page matters; keys read from the console's events. }
var conout, conin          : THandle;
    windowleft, windowtop  : integer;
    oldinmode              : DWORD;
    oldcursor              : TConsoleCursorInfo;
    unicodeglyphs          : array[0..255] of WideChar;
    cellbuf                : array[1..maxcols] of TCharInfo;

procedure scrbell;
begin
end;

procedure showcursor(visible : boolean);
var info : TConsoleCursorInfo;
begin
info := oldcursor;
info.bVisible := visible;
SetConsoleCursorInfo(conout, info);
end;

procedure scrshow;
var y, x : integer;
    size, origin : TCoord;
    region : TSmallRect;
begin
for y := 1 to scrrows do
  if not samecells(y, y) then
    begin
    for x := 1 to scrcols do
      begin
      cellbuf[x].UnicodeChar := unicodeglyphs[ord(screen[y][x].ch)];
      cellbuf[x].Attributes := screen[y][x].at;
      end;
    size.X := scrcols;
    size.Y := 1;
    origin.X := 0;
    origin.Y := 0;
    region.Left := windowleft;
    region.Top := windowtop + y - 1;
    region.Right := windowleft + scrcols - 1;
    region.Bottom := region.Top;
    WriteConsoleOutputW(conout, @cellbuf, size, origin, region);
    shown[y] := screen[y];
    end;
if cursorshown then
  begin
  origin.X := windowleft + curx - 1;
  origin.Y := windowtop + cury - 1;
  SetConsoleCursorPosition(conout, origin);
  end;
showcursor(cursorshown);
end;

function termresized : boolean;
var info : TConsoleScreenBufferInfo;
    cols, rows : integer;
begin
termresized := false;
if not GetConsoleScreenBufferInfo(conout, info) then
  begin    { no console: taken to hold the screen }
  info.srWindow.Left := 0;
  info.srWindow.Top := 0;
  info.srWindow.Right := 79;
  info.srWindow.Bottom := 24;
  end;
cols := info.srWindow.Right - info.srWindow.Left + 1;
rows := info.srWindow.Bottom - info.srWindow.Top + 1;
if (cols = termcols) and (rows = termrows) and (windowleft = info.srWindow.Left)
   and (windowtop = info.srWindow.Top) then exit;
windowleft := info.srWindow.Left;
windowtop := info.srWindow.Top;
screensize(cols, rows);
termresized := true;
end;

{ The window cleared in light grey on black, the cursor at its top left. }
procedure clearwindow;
var y : integer;
    at : TCoord;
    done : DWORD;
begin
at.X := windowleft;
for y := 0 to termrows - 1 do
  begin
  at.Y := windowtop + y;
  FillConsoleOutputCharacterA(conout, ' ', termcols, at, done);
  FillConsoleOutputAttribute(conout, $07, termcols, at, done);
  end;
at.Y := windowtop;
SetConsoleCursorPosition(conout, at);
end;

procedure termnotice;
var notice : array[1..60] of WideChar;
    at : TCoord;
    done : DWORD;
    n, i : integer;
begin
clearwindow;
at.X := windowleft;
at.Y := windowtop;
n := length(helpwords.toosmall);
if n > termcols then n := termcols;
for i := 1 to n do notice[i] := unicodeglyphs[ord(helpwords.toosmall[i])];
WriteConsoleOutputCharacterW(conout, @notice, n, at, done);
showcursor(false);
noticed := true;
end;

function termpending : boolean;
begin
termpending := false;   { the console keeps what is typed until it is read }
end;

{ The DOS keys of the console's key events: the character typed, as its
  key (typedbyte), a control code as it is, or the scan code of the grey
  keys. }
function termkey(wait : longint) : integer;
var event : TInputRecord;
    got : DWORD;
    ch : longint;
begin
termkey := -1;
if WaitForSingleObject(conin, wait) <> WAIT_OBJECT_0 then exit;
if not ReadConsoleInputW(conin, event, 1, got) or (got = 0) then
  begin    { no console to read: an Esc stands in }
  termkey := 27;
  exit;
  end;
if (event.EventType <> KEY_EVENT) or not event.Event.KeyEvent.bKeyDown then exit;
ch := ord(event.Event.KeyEvent.UnicodeChar);
{@topics consolekey}
if ch = 0 then
  case event.Event.KeyEvent.wVirtualKeyCode of
    VK_UP    : termkey := 256 + 72;
    VK_DOWN  : termkey := 256 + 80;
    VK_PRIOR : termkey := 256 + 73;
    VK_NEXT  : termkey := 256 + 81;
    VK_HOME  : termkey := 256 + 71;
    VK_END   : termkey := 256 + 79;
    end
else if ch < 32 then termkey := ch
else termkey := typedbyte(ch);
end;

procedure scrrestore;
begin
SetConsoleMode(conin, oldinmode);
clearwindow;
showcursor(true);
end;

{ Puts the console back when a break or the window's close ends the
  program during scroll. }
function scrbreak(event : DWORD) : WINBOOL; stdcall;
begin
scrrestore;
scrbreak := false;
end;

procedure scrbegin;
var i : integer;
begin
conout := GetStdHandle(STD_OUTPUT_HANDLE);
conin := GetStdHandle(STD_INPUT_HANDLE);
GetConsoleMode(conin, oldinmode);
SetConsoleMode(conin, ENABLE_WINDOW_INPUT);
GetConsoleCursorInfo(conout, oldcursor);
SetConsoleCtrlHandler(PHANDLER_ROUTINE(@scrbreak), true);
for i := 0 to 255 do unicodeglyphs[i] := WideChar(unicodeof(glyphs[i]));
termcols := -1;
termrows := -1;
cursorshown := false;
scanpending := false;
attr := $07;
curx := 1;
cury := 1;
termresized;
end;

procedure scrend;
begin
SetConsoleCtrlHandler(PHANDLER_ROUTINE(@scrbreak), false);
scrrestore;
end;

{ linhas's line: in a console in the text's code page, the console's own
  put back after it. }
procedure putline(const s : linetext);
var mode : DWORD;
    oldcodepage : UINT;
begin
if not GetConsoleMode(TextRec(Output).Handle, mode) then writeln(Output, s)
else
  begin
  Flush(Output);
  oldcodepage := GetConsoleOutputCP;
  SetConsoleOutputCP({@codepage});
  writeln(Output, s);
  Flush(Output);
  SetConsoleOutputCP(oldcodepage);
  end;
end;

procedure CursorOff;
var info : TConsoleCursorInfo;
begin
GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), info);
info.bVisible := false;
SetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), info);
end;

procedure CursorOn;
var info : TConsoleCursorInfo;
begin
GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), info);
info.bVisible := true;
SetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), info);
end;
{$ENDIF}

{$IFNDEF OWNSCREEN}
{ The DOS screen, through crt: scroll writes on it whatever Output is. }
const scrrows = 25;
      scrtyped = false;   { no key below a blank is a typed character }

var scrout : text;

{$IFDEF MSDOS}
{$ASMMODE INTEL}
{@include shared/cursor_bios.pas}
{$ELSE}
procedure CursorOff;
begin
crt.cursoroff;
end;

procedure CursorOn;
begin
crt.cursoron;
end;
{$ENDIF}

procedure scrbegin;
begin
AssignCrt(scrout);
rewrite(scrout);
cursoroff;
end;

procedure scrend;
begin
close(scrout);
end;

procedure scrattr(a : byte);
begin
TextAttr := a;
end;

procedure scrgoto(x, y : integer);
begin
gotoxy(x, y);
end;

procedure screol;
begin
clreol;
end;

procedure scrclear;
begin
clrscr;
end;

procedure scrwrite(const s : string);
begin
write(scrout, s);
end;

function scrkey : char;
begin
scrkey := readkey;
end;

procedure scrcursor(visible : boolean);
begin
if visible then cursoron else cursoroff;
end;

procedure putline(const s : linetext);
begin
writeln(Output, s);
end;
{$ENDIF}

{$IFNDEF MSDOS}
{ How far through the text the row shown last is, in percent: the quotient
  and the product rounded to extended precision, where the target has it. }
function indicator(lastshown : integer) : integer;
var part : extended;
begin
part := lastshown;
part := part / lines;
indicator := trunc(part * 100);
end;
{$ENDIF}

procedure linhas(writeline : integer);

begin
if (writeline >= 1) and (writeline <= lines) then putline(helpline(writeline));
end;

{ The colours scroll draws with, taken from helpcolors as it starts. }
var drawn : record text, bars, accent, link, selected, match : byte end;

{ A colour as scroll draws it: the background 0 to 7, as DOS's
  textbackground takes it (the high bit blinks on DOS and brightens on
  Windows), and a foreground other than the background, which would hide
  the text: there the other end of the scale from it (light grey on black,
  black on light grey). }
function readable(a : byte) : byte;
begin
a := a and $7F;
if (a and 15) = (a shr 4) then a := a xor 7;
readable := a;
end;

{ The colour of a mark, a match or a selected link, within the colour
  around it: its own, or where that is the same, the colour around it
  reversed, so that the mark shows in any palette. }
function marked(a, around : byte) : byte;
begin
if a = around then a := readable(((around and 7) shl 4) or (around shr 4));
marked := a;
end;

procedure takecolours;
begin
drawn.text := readable(helpcolors.text);
drawn.bars := readable(helpcolors.bars);
drawn.accent := readable(helpcolors.accent);
drawn.link := readable(helpcolors.link);
drawn.selected := marked(readable(helpcolors.selected), drawn.link);
drawn.match := marked(readable(helpcolors.match), drawn.text);
end;

{ The first bytes of s that stand in columns from to last. }
function within(const s : string; from, last : integer) : string;
begin
within := copy(s, 1, last - from + 1);
end;

{@topics tables}
{-------------------------------------------------------------------
 ---                           SCROLL                            ---
 ---                    Divranschuk   6.94                       ---
 ---  Modifications: Brastoveniel 94                             ---
 -------------------------------------------------------------------}
{@without topics}
 procedure scroll;
{@end without topics}
{@with topics}
{ The viewer of the topics, from topic start (its index; 0 the list of the
  topics' titles that stands for the contents where the text has none) at
  its line top; with nocontext the bottom row first says that the topic
  asked for is not there. }
 procedure showtopics(start, top : integer; nocontext : boolean);
{@end with topics}

 type actions = ( lineup, linedown, pageup, pagedown, gohome, goend,
{@without topics}
                 quit, none, find, findnext, newsize );
{@end without topics}
{@with topics}
                 quit, none, find, findnext, newsize,
                 nextlink, previouslink, follow, goback, contents,
                 nexttopic, previoustopic );
{@end with topics}

 const topstatusline = 1;
       firstrow = 2;
       questionend = 74;   { the question's last column, the cursor after it }
       commandsend = 73;   { the command bar's, a blank before the indicator }
       missend = 79;       { the note of a miss's, before the row's last cell }

 var fim                                         : boolean;
     y                                           : integer;
     currline, writeline, lastpageline, percent  : integer;
     bottomstatusline, lastrow, totrows          : integer;
     c                                           : char;
     action                                      : actions;
     findtext, findshown                         : linetext;
     findnone                                    : boolean;
     found, foundat, foundlength                 : integer;
     notfound                                    : boolean;
{@with topics}
     note                                        : linetext;
{@end with topics}
     lowered                                     : array[char] of char;
{@with topics}
     shown, base, count                          : integer;
     firstlink, lastlink, selected               : integer;
     history                                     : array[1..historymost] of place;
     depth                                       : integer;
{@end with topics}
{@topics shown}
{@topics places}

   procedure bottombar;
   begin
   scrattr( drawn.bars );
   scrgoto( 1, bottomstatusline );
   screol;
   scrgoto( 2, bottomstatusline );
{@without topics}
   scrwrite(within(helpwords.commands + ' '#24' '#25' PgUp PgDn Home End Esc', 2, commandsend));
{@end without topics}
{@with topics}
   scrwrite(within(helpwords.commands + ' '#24' '#25' PgUp PgDn Home End Esc Tab Enter Bksp F1',
                   2, commandsend));
{@end with topics}
   scrgoto( 79, bottomstatusline );
   scrwrite('%');
   end;

   { The bottom row says that no line holds the text, until the next key. }
   procedure notfoundbar;
   begin
   scrattr( drawn.bars );
   scrgoto( 1, bottomstatusline );
   screol;
{@without topics}
   scrwrite(within(helpwords.notfound + ' ' + findshown, 1, missend));
{@end without topics}
{@with topics}
   scrwrite(within(note, 1, missend));   { or that the topic asked for is not there }
{@end with topics}
   end;

   procedure statusbars;
   begin
   {top bar}
   scrattr( drawn.bars );
   scrgoto( 1, topstatusline );
   screol;
   scrgoto( 25, topstatusline );
   scrwrite(within(helpwords.helpfor, 25, 80));
   scrattr( drawn.accent );
   scrwrite(within(' {@title}', 25 + length(helpwords.helpfor), 80));
   if notfound then notfoundbar else bottombar;
   end;

   procedure showindicator;
   var s : string[3];
{@with topics}
       counted : integer;
{$IFNDEF MSDOS}
       part : extended;   { worked as indicator works it }
{$ENDIF}
{@end with topics}
   begin
   scrattr( drawn.accent );
{@without topics}
{$IFDEF MSDOS}
   percent := trunc( ( currline + totrows - 1 ) / lines * 100 );
{$ELSE}
   percent := indicator( currline + totrows - 1 );
{$ENDIF}
{@end without topics}
{@with topics}
   counted := count;   { a topic of no lines counts as one }
   if counted = 0 then counted := 1;
{$IFDEF MSDOS}
   percent := trunc( ( currline + totrows - 1 ) / counted * 100 );
{$ELSE}
   part := currline + totrows - 1;
   part := part / counted;
   percent := trunc(part * 100);
{$ENDIF}
{@end with topics}
   if percent > 100 then percent := 100;
   str(percent:3, s);
   scrgoto( 75, bottomstatusline );
   scrwrite(s);
   end;

{@without topics}
   { Stored line n, the last match in its colour. }
   procedure showline(n : integer);
   var s : linetext;
   begin
   s := helpline(n);
   if n <> found then scrwrite(s)
   else
     begin
     scrwrite(copy(s, 1, foundat - 1));
     scrattr( drawn.match );
     scrwrite(copy(s, foundat, foundlength));
     scrattr( drawn.text );
     scrwrite(copy(s, foundat + foundlength, 80));
     end;
   end;
{@end without topics}
{@topics showline}

   { The text rows and the indicator, unless the bottom row says that a
     text was not found. }
   procedure showrows;
   var y : integer;
   begin
   writeline := currline;
   for y := firstrow to lastrow
   do begin
      scrattr( drawn.text );
      scrgoto( 1, y );
      screol;
{@without topics}
      if writeline <= lines
{@end without topics}
{@with topics}
      if writeline <= count
{@end with topics}
      then begin
           showline(writeline);
           writeline := writeline + 1;
           end;
      end;
   if not notfound then showindicator;
   end;

   { The rows of a window of scrrows: the text on rows 2 to scrrows - 1,
     the top line kept within the last page. }
   procedure layout;
   begin
   bottomstatusline := scrrows;
   lastrow := scrrows - 1;
   totrows := lastrow - firstrow + 1;
{@without topics}
   if lines > totrows
   then lastpageline := lines - totrows + 1
   else lastpageline := 1;
   if currline > lastpageline then currline := lastpageline;
{@end without topics}
{@with topics}
   lastpage;
{@end with topics}
   scrattr( drawn.text );
   scrclear;
   statusbars;
   end;

{@include shared/scroll_find.pas}
   { Finds findtext from the line after the last match, or after the top
     line when there is none, on past the end from line 1, once round. The
     line found is shown from the top, as far as the last page lets it;
     where none holds it the bottom row says so until the next key. }
   procedure search;
{@without topics}
   var n, tried, at : integer;
   begin
   if found > 0 then n := found else n := currline;
{@end without topics}
{@with topics}
   var n, tried, at, i : integer;
   begin
   if found > 0 then n := found   { stored lines, from the top line of the topic shown }
   else if (shown = 0) or (count = 0) then n := base
   else n := base + currline;
{@end with topics}
   tried := 0;
   at := 0;
   while not findnone and (at = 0) and (tried < lines) do
     begin
     if n < lines then n := n + 1 else n := 1;
     at := findin(helpline(n));
     tried := tried + 1;
     end;
   if at > 0 then
     begin
     found := n;
     foundat := at;
     foundlength := length(findtext);
{@without topics}
     currline := n;
     if currline > lastpageline then currline := lastpageline;
{@end without topics}
{@with topics}
     for i := 1 to topics do   { shown in its topic }
       if (n >= topiclist[i].first) and (n < topiclist[i].first + topiclist[i].count) then
         if i <> shown then moveto(i);
     currline := n - base;
     lastpage;
{@end with topics}
     end
   else
     begin
     action := none;
     notfound := true;
{@with topics}
     note := helpwords.notfound + ' ' + findshown;
{@end with topics}
     notfoundbar;
     end;
   end;

begin
for c := #0 to #255 do lowered[c] := c;
for y := 1 to length(casepairs) div 2 do
  lowered[casepairs[2 * y - 1]] := casepairs[2 * y];

takecolours;
fim := false;
{@without topics}
currline := 1;
found := 0;
findtext := '';
notfound := false;
{@end without topics}
{@with topics}
found := 0;
findtext := '';
notfound := nocontext;
note := helpwords.nocontext;
depth := 0;
totrows := 1;
opentopic(start, top, 0);
{@end with topics}
action := newsize;

scrbegin;

while not fim
do begin

   if action = newsize then layout;

   { refresh screen }
   if action <> none then showrows;

   { reads keyboard }
   action := none;
   c := scrkey;
   case c of
     #27, 'q', 'Q' : action := quit;
     ' ', 'f'      : action := pagedown;
     'b'           : action := pageup;
     'j'           : action := linedown;
     'k'           : action := lineup;
     'g', '<'      : action := gohome;
     'G', '>'      : action := goend;
     '/'           : action := find;
     'n'           : if findtext <> '' then action := findnext;
{@with topics}
     #9            : action := nextlink;
     #13           : action := follow;
     #8            : action := goback;
{@end with topics}
     #0            : begin
                     c := scrkey;
                     case ord(c) of
                          72 : action := lineup;
                          80 : action := linedown;
                          73 : action := pageup;
                          81 : action := pagedown;
                          71 : action := gohome;
                          79 : action := goend;
{@with topics}
                          15 : action := previouslink;
                          59 : action := contents;
                         104 : action := goback;
                         118 : action := nexttopic;
                         132 : action := previoustopic;
{@end with topics}
{$IFDEF OWNSCREEN}
                          ord(resized) : action := newsize;
{$ENDIF}
                          end;
                     end;
     end;
   { the key puts the command bar back where it said that a text was not
     found; a new size keeps what it said }
   if notfound and (action <> newsize) then
     begin
     notfound := false;
     bottombar;
     showindicator;
     end;

   { process action }
   case action of
{@include shared/scroll_moves.pas}
        find : begin
               if asked then search;
               if not notfound then bottombar;
               end;
        findnext : search;
{@with topics}
        nextlink : selectlink(true);
        previouslink : selectlink(false);
        follow : if selected > 0 then moveto(linktarget(selected))
                 else action := none;
        goback : back;
        contents : moveto(contentsindex);
        nexttopic : if shown < topics then moveto(shown + 1)
                    else action := none;
        previoustopic : if shown > 1 then moveto(shown - 1)
                        else action := none;
{@end with topics}
        quit : fim := true;
        end;

   end;

scrattr( $07 );   { the screen left light grey on black }
scrclear;
scrend;
cursoron;

{@with topics}
if shown = 0 then helpcontext := 0 else helpcontext := topiclist[shown].number;
helpline := currline;
{@end with topics}
end;
{@topics scroll}
(*  Initialization *)

begin
helpwords.helpfor := 'On-line help for';
helpwords.commands := 'Commands:';
helpwords.toosmall := 'Make the window at least 80 x 5 for this help, or press Esc.';
helpwords.find := 'Find:';
helpwords.notfound := 'Not found:';
helpwords.nocontext := 'No help available in this context.';
helpcolors.text := $1F;       { white on blue }
helpcolors.bars := $70;       { black on light grey }
helpcolors.accent := $74;     { red on light grey }
helpcolors.link := $1E;       { yellow on blue }
helpcolors.selected := $30;   { black on cyan }
helpcolors.match := $30;      { black on cyan }
end.
