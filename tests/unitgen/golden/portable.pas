(* Txt converted using qorvamel V 1.0 *)


UNIT HELP;

INTERFACE

uses crt;

const lines =    6;

type string12 = string[12];

var linha    : integer;

function PrinterOnLine : boolean;
procedure cursoron;
procedure cursoroff;
procedure linhas(writeline : integer);
procedure scroll;

 IMPLEMENTATION

{ The same unit builds for DOS, Linux and Windows. Where the BIOS is there
  (real-mode DOS, and DOS extenders through the dos unit) it is asked as
  on DOS; elsewhere the screen is the terminal or the console. }
{$IFDEF MSDOS} {$DEFINE BIOS} {$ENDIF}
{$IFDEF GO32V2} {$DEFINE BIOS} {$ENDIF}
{$IFDEF BIOS} uses dos; {$ENDIF}
{$IFDEF UNIX} uses baseunix, termio; {$ENDIF}
{$IFDEF WINDOWS} uses windows; {$ENDIF}

var helpout : text;   { where linhas and scroll write the text }

{----------------------------------------------------------------
 ---                    Printer Online                        ---
 ---   By: Morlukwatt (Quib package)                          ---
 ----------------------------------------------------------------}
 Function PrinterOnLine : Boolean;
{$IFDEF BIOS}
 Const   PrnStatusInt  : Byte = $17;    (*  Dos interrupt *)
         StatusRequest : Byte = $02;    (*  Interrupt Function Call *)
         PrinterNum    : Word = 0;  { 0 for LPT1, 1 for LPT2, etc. }
 Var     Regs : Registers ;         { Type is defined in Dos Unit }
 Begin
 Regs.AH := StatusRequest;
 Regs.DX := PrinterNum;
 Intr(PrnStatusInt, Regs);
 PrinterOnLine := (Regs.AH and $80) = $80;
 End;
{$ELSE}
 Begin
 PrinterOnLine := False;    { no printer port to ask }
 End;
{$ENDIF}

{$IFDEF UNIX}
{ The terminal: the text is in the unit's code page, the terminal shows
  UTF-8 (the glyph of each byte). scroll draws on a copy of the DOS
  screen, kept by the DOS rules, and sends the terminal the rows that
  changed. }
const glyphs : array[0..255] of string[3] = (
      #32, #226#152#186, #226#152#187, #226#153#165, #226#153#166, #226#153#163, #226#153#160, #226#128#162,
      #226#151#152, #226#151#139, #226#151#153, #226#153#130, #226#153#128, #226#153#170, #226#153#171, #226#152#188,
      #226#150#186, #226#151#132, #226#134#149, #226#128#188, #194#182, #194#167, #226#150#172, #226#134#168,
      #226#134#145, #226#134#147, #226#134#146, #226#134#144, #226#136#159, #226#134#148, #226#150#178, #226#150#188,
      #32, #33, #34, #35, #36, #37, #38, #39,
      #40, #41, #42, #43, #44, #45, #46, #47,
      #48, #49, #50, #51, #52, #53, #54, #55,
      #56, #57, #58, #59, #60, #61, #62, #63,
      #64, #65, #66, #67, #68, #69, #70, #71,
      #72, #73, #74, #75, #76, #77, #78, #79,
      #80, #81, #82, #83, #84, #85, #86, #87,
      #88, #89, #90, #91, #92, #93, #94, #95,
      #96, #97, #98, #99, #100, #101, #102, #103,
      #104, #105, #106, #107, #108, #109, #110, #111,
      #112, #113, #114, #115, #116, #117, #118, #119,
      #120, #121, #122, #123, #124, #125, #126, #226#140#130,
      #195#135, #195#188, #195#169, #195#162, #195#164, #195#160, #195#165, #195#167,
      #195#170, #195#171, #195#168, #195#175, #195#174, #195#172, #195#132, #195#133,
      #195#137, #195#166, #195#134, #195#180, #195#182, #195#178, #195#187, #195#185,
      #195#191, #195#150, #195#156, #194#162, #194#163, #194#165, #226#130#167, #198#146,
      #195#161, #195#173, #195#179, #195#186, #195#177, #195#145, #194#170, #194#186,
      #194#191, #226#140#144, #194#172, #194#189, #194#188, #194#161, #194#171, #194#187,
      #226#150#145, #226#150#146, #226#150#147, #226#148#130, #226#148#164, #226#149#161, #226#149#162, #226#149#150,
      #226#149#149, #226#149#163, #226#149#145, #226#149#151, #226#149#157, #226#149#156, #226#149#155, #226#148#144,
      #226#148#148, #226#148#180, #226#148#172, #226#148#156, #226#148#128, #226#148#188, #226#149#158, #226#149#159,
      #226#149#154, #226#149#148, #226#149#169, #226#149#166, #226#149#160, #226#149#144, #226#149#172, #226#149#167,
      #226#149#168, #226#149#164, #226#149#165, #226#149#153, #226#149#152, #226#149#146, #226#149#147, #226#149#171,
      #226#149#170, #226#148#152, #226#148#140, #226#150#136, #226#150#132, #226#150#140, #226#150#144, #226#150#128,
      #206#177, #195#159, #206#147, #207#128, #206#163, #207#131, #194#181, #207#132,
      #206#166, #206#152, #206#169, #206#180, #226#136#158, #207#134, #206#181, #226#136#169,
      #226#137#161, #194#177, #226#137#165, #226#137#164, #226#140#160, #226#140#161, #195#183, #226#137#136,
      #194#176, #226#136#153, #194#183, #226#136#154, #226#129#191, #194#178, #226#150#160, #194#160);
      ansicolours = '04261537';
      screencols = 80;
      screenrows = 25;

type cell = record
       ch : char;
       at : byte;
     end;
     screenrow = array[1..screencols] of cell;

var screen, shown          : array[1..screenrows] of screenrow;
    curx, cury, attr       : byte;
    inscroll, toterminal   : boolean;
    fits                   : boolean;
    termrows, termcols     : integer;
    ttybuf                 : array[1..4096] of char;
    ttylen                 : integer;
    keybuf                 : array[1..64] of char;
    keylen                 : integer;
    scancode               : char;
    keymodes               : termios;
    keymodesset            : boolean;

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

function decimal(n : integer) : string;
var s : string[6];
begin
str(n, s);
decimal := s;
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

procedure scrolldos;
var y, x : integer;
begin
for y := 1 to screenrows - 1 do screen[y] := screen[y + 1];
for x := 1 to screencols do
  begin
  screen[screenrows][x].ch := ' ';
  screen[screenrows][x].at := attr;
  end;
end;

procedure nextrow;
begin
if cury < screenrows then cury := cury + 1 else scrolldos;
end;

{ A byte written to the screen, as DOS writes it. }
procedure scrput(ch : char);
begin
case ch of
  #7  : ttysend(#7);
  #8  : if curx > 1 then curx := curx - 1;
  #10 : nextrow;
  #13 : curx := 1;
  else begin
       screen[cury][curx].ch := ch;
       screen[cury][curx].at := attr;
       if curx < screencols then curx := curx + 1
       else begin
            curx := 1;
            nextrow;
            end;
       end;
  end;
end;

{ Sends the terminal the rows that differ from what it shows. }
procedure scrshow;
var x, y : integer;
    same : boolean;
    last : integer;
begin
last := -1;
for y := 1 to screenrows do
  begin
  same := true;
  for x := 1 to screencols do
    if (screen[y][x].ch <> shown[y][x].ch)
       or (screen[y][x].at <> shown[y][x].at) then same := false;
  if not same then
    begin
    ttysend(#27'[' + decimal(y) + ';1H');
    for x := 1 to screencols do
      begin
      if screen[y][x].at <> last then ttysend(colours(screen[y][x].at));
      last := screen[y][x].at;
      ttysend(glyphs[ord(screen[y][x].ch)]);
      end;
    shown[y] := screen[y];
    end;
  end;
ttysend(#27'[' + decimal(cury) + ';' + decimal(curx) + 'H');
ttyflush;
end;

{ The whole screen is sent again on the next scrshow. }
procedure scrdirty;
var y : integer;
begin
for y := 1 to screenrows do shown[y][1].at := $FF;
end;

{ Whether the terminal holds the screen; on a new size it is drawn again,
  or, where it is too small, told so. A terminal that gives no size is
  taken to hold it. }
procedure scrsize;
var size : TWinSize;
begin
if fpIOCtl(1, TIOCGWINSZ, @size) < 0 then exit;
if (size.ws_row = 0) or (size.ws_col = 0) then exit;
if (size.ws_row = termrows) and (size.ws_col = termcols) then exit;
termrows := size.ws_row;
termcols := size.ws_col;
fits := (termrows >= screenrows) and (termcols >= screencols);
ttysend(#27'[0m'#27'[2J'#27'[H');
scrdirty;
if fits then scrshow
else
  begin
  ttysend('This help needs a window of 80 x 25: make it larger, or press Esc.');
  ttyflush;
  end;
end;

function keyready(wait : longint) : boolean;
var fds : TFDSet;
begin
fpFD_ZERO(fds);
fpFD_SET(0, fds);
keyready := fpSelect(1, @fds, nil, nil, wait) > 0;
end;

{ Reads what the terminal has sent; false at its end. }
function keyread : boolean;
var n : longint;
begin
n := fpRead(0, keybuf[keylen + 1], sizeof(keybuf) - keylen);
if n > 0 then keylen := keylen + n;
keyread := n > 0;
end;

procedure keydrop(n : integer);
var i : integer;
begin
for i := n + 1 to keylen do keybuf[i - n] := keybuf[i];
keylen := keylen - n;
end;

{ A movement key by the final byte of ESC [ and ESC O sequences, or by
  the number of ESC [ n ~; 0 for the keys scroll does not know. }
function finalkey(c : char) : integer;
begin
case c of
  'A' : finalkey := 72;
  'B' : finalkey := 80;
  'H' : finalkey := 71;
  'F' : finalkey := 79;
  else finalkey := 0;
  end;
end;

function numberkey(n : integer) : integer;
begin
case n of
  1, 7 : numberkey := 71;
  4, 8 : numberkey := 79;
  5    : numberkey := 73;
  6    : numberkey := 81;
  else numberkey := 0;
  end;
end;

{ The sequence at keybuf[at]: its length, and the key in key (256 and the
  scan code, or 0 for a key scroll ignores); 0 when it is cut short. }
function sequence(at : integer; var key : integer) : integer;
var n, number : integer;
    plain     : boolean;
begin
sequence := 0;
key := 0;
if at + 1 > keylen then exit;
if (keybuf[at + 1] = '[') and (at + 2 <= keylen) and (keybuf[at + 2] = '[') then
  begin    { the Linux console's F1 to F5 }
  if at + 3 <= keylen then sequence := 4;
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
sequence := n - at + 1;
if number < 0 then exit;
if (keybuf[at + 1] = '[') and (keybuf[n] in ['~', '^', '$', '@']) then
  key := numberkey(number)
else key := finalkey(keybuf[n]);
if key > 0 then key := key + 256;
end;

{ Drops what keybuf begins with: a control string (ESC and one of ] P X ^ _,
  up to a BEL or ESC \) or a control sequence longer than keybuf (up to its
  final byte), reading on while more of it comes at once. A byte that cannot
  be part of it ends it and is kept: an ESC that begins no ESC \ is the
  next key's. }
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
    if not (keyready(25) and keyread) then exit;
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
    if not (keyready(25) and keyread) then exit;
    end;
until false;
end;

{ The next key as readkey gives it: 256 and a scan code for the keys with
  none; -1 when the bytes make no key scroll knows. Keys arrive as the
  terminals send them: xterm in both cursor modes, rxvt, screen, tmux and
  the Linux console; what else a terminal sends is skipped. An Esc alone
  leaves at once. }
function nextkey : integer;
var used, key : integer;
begin
nextkey := -1;
if keybuf[1] <> #27 then
  begin
  if keybuf[1] = #0 then nextkey := 256 + 3 else nextkey := ord(keybuf[1]);
  keydrop(1);
  exit;
  end;
if (keylen = 1) and keyready(25) then keyread;
used := 0;
key := 0;
if keylen >= 2 then
  case keybuf[2] of
    '[', 'O' : begin
               used := sequence(1, key);
               while (used = 0) and (keylen < sizeof(keybuf)) and keyready(25)
                     and keyread do
                 used := sequence(1, key);
               if (used = 0) and (keylen = sizeof(keybuf)) then
                 begin    { longer than any key }
                 skipcontrol(false);
                 exit;
                 end;
               end;
    ']', 'P', 'X', '^', '_' :
               begin    { a control string: OSC, DCS and their kind }
               skipcontrol(true);
               exit;
               end;
    #27      : if (keylen >= 3) and (keybuf[3] in ['[', 'O']) then
                 begin    { rxvt's Alt and a cursor key }
                 used := sequence(2, key);
                 if used > 0 then used := used + 1;
                 end;
    else if keybuf[2] in ['a'..'z', 'A'..'Z', '0'..'9', #9, '\'] then
           used := 2;   { Alt and a key, or the ESC \ of a string cut short }
    end;
if used = 0 then
  begin
  nextkey := 27;
  keydrop(1);
  end
else
  begin
  if key > 0 then nextkey := key;
  keydrop(used);
  end;
end;

{ readkey for the terminal; a size that changes redraws the screen. }
function scrkey : char;
var key : integer;
begin
if scancode <> #0 then
  begin
  scrkey := scancode;
  scancode := #0;
  exit;
  end;
scrsize;
if fits then scrshow;
repeat
  key := -1;
  while keylen = 0 do
    begin    { keys count by the size the screen had when they came }
    scrsize;
    if keyready(250) then
      begin
      if not keyread then keybuf[1] := #27;
      if keylen = 0 then keylen := 1;  { at the end of input: Esc }
      end;
    end;
  key := nextkey;
  if not fits and (key <> 27) then key := -1;
until key >= 0;
if key >= 256 then
  begin
  scancode := chr(key - 256);
  scrkey := #0;
  end
else scrkey := chr(key);
end;

procedure scrcolor(c : byte);
begin
attr := (attr and $F0) or (c and 15);
end;

procedure scrback(c : byte);
begin
attr := (attr and $0F) or ((c and 7) shl 4);
end;

procedure scrgoto(x, y : byte);
begin
if (x >= 1) and (x <= screencols) and (y >= 1) and (y <= screenrows) then
  begin
  curx := x;
  cury := y;
  end;
end;

procedure screol;
var x : integer;
begin
for x := curx to screencols do
  begin
  screen[cury][x].ch := ' ';
  screen[cury][x].at := attr;
  end;
end;

procedure scrclear;
var y : integer;
begin
curx := 1;
for y := 1 to screenrows do
  begin
  cury := y;
  screol;
  end;
cury := 1;
end;

procedure scrbegin;
var raw : termios;
begin
keymodesset := TCGetAttr(0, keymodes) = 0;
if keymodesset then
  begin
  raw := keymodes;
  CFMakeRaw(raw);
  TCSetAttr(0, TCSANOW, raw);
  end;
termrows := -1;
termcols := -1;
fits := true;
scrdirty;
attr := $07;
curx := 1;
cury := 1;
inscroll := true;
end;

procedure scrend;
begin
inscroll := false;
ttysend(#27'[0m'#27'[2J'#27'[H');
ttyflush;
if keymodesset then TCSetAttr(0, TCSANOW, keymodes);
end;

{ The text driver of helpout: the screen inside scroll, the terminal or a
  file outside it, in UTF-8; the bytes that act on a DOS screen act. }
procedure helpwrite(var t : TextRec);
var i : integer;
begin
for i := 0 to t.bufpos - 1 do
  if inscroll then scrput(t.bufptr^[i])
  else case t.bufptr^[i] of
         #7, #8, #10 : ttysend(t.bufptr^[i]);
         #13         : if toterminal then ttysend(#13);
         else ttysend(glyphs[ord(t.bufptr^[i])]);
         end;
t.bufpos := 0;
if not inscroll then ttyflush;
end;

procedure helpclose(var t : TextRec);
begin
t.mode := fmClosed;
end;

procedure helpopen(var t : TextRec);
begin
t.inoutfunc := @helpwrite;
t.flushfunc := @helpwrite;
t.closefunc := @helpclose;
end;

procedure helpassign;
begin
assign(helpout, '');
TextRec(helpout).openfunc := @helpopen;
TextRec(helpout).lineend := #13#10;
rewrite(helpout);
toterminal := IsATTY(1) = 1;
end;

procedure CursorOff;
begin
ttysend(#27'[?25l');
ttyflush;
end;

procedure CursorOn;
begin
ttysend(#27'[?25h');
ttyflush;
end;
{$ELSE}

{$IFDEF WINDOWS}
type textfunc = procedure(var t : TextRec);

var oldcodepage : UINT;
    inscroll    : boolean;
    crtwrite    : CodePointer;   { crt's own write of helpout }

{ The console shows the unit's code page while scroll runs, and while
  linhas writes to it; then the code page it had comes back. }
procedure codepageon;
begin
oldcodepage := GetConsoleOutputCP;
SetUseACP(false);
SetConsoleOutputCP(437);
end;

procedure codepageoff;
begin
SetUseACP(true);
SetConsoleOutputCP(oldcodepage);
end;

procedure consolewrite(var t : TextRec);
begin
if inscroll then textfunc(crtwrite)(t)
else
  begin
  codepageon;
  textfunc(crtwrite)(t);
  codepageoff;
  end;
end;
{$ENDIF}

procedure scrbegin;
begin
{$IFDEF WINDOWS}
codepageon;
inscroll := true;
{$ENDIF}
end;

procedure scrend;
begin
{$IFDEF WINDOWS}
inscroll := false;
codepageoff;
{$ENDIF}
end;

procedure scrcolor(c : byte);
begin
textcolor(c);
end;

procedure scrback(c : byte);
begin
textbackground(c);
end;

procedure scrgoto(x, y : byte);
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

function scrkey : char;
begin
scrkey := readkey;
end;

{ linhas writes to the console, or where the output is not one, into
  the file or the pipe it is. }
procedure helpassign;
begin
{$IFDEF WINDOWS}
if GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) <> FILE_TYPE_CHAR then
  begin
  assign(helpout, '');
  rewrite(helpout);
  exit;
  end;
{$ENDIF}
AssignCrt(helpout);
rewrite(helpout);
{$IFDEF WINDOWS}
crtwrite := TextRec(helpout).InOutFunc;
TextRec(helpout).InOutFunc := @consolewrite;
TextRec(helpout).FlushFunc := @consolewrite;
{$ENDIF}
end;

{$IFDEF MSDOS}
{$ASMMODE INTEL}
{------------------------------------------------------------------
 ---             Cursor ON/OFF (Tessilburgon, Quib)             ---
 ------------------------------------------------------------------}
Procedure CursorOff; Assembler;
Asm
    xor  ax, ax
    mov  es, ax
    mov  bh, Byte ptr es:[462h]  { get active page }
    mov  ah, 3
    int  10h           { get cursor Characteristics }
    or   ch, 00100000b
    mov  ah, 1
    int  10h           { set cursor Characteristics }
end;

Procedure CursorOn; Assembler;
Asm
    xor  ax, ax
    mov  es, ax
    mov  bh, Byte ptr es:[462h]  { get active page }
    mov  ah, 3
    int  10h           { get cursor Characteristics }
    and  ch, 00011111b
    mov  ah, 1
    int  10h           { set cursor Characteristics }
end;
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
case writeline of
    1 : writeln(helpout, 'It''s here');
    2 : writeln(helpout, '');
    3 : writeln(helpout, '''''''');
    4 : writeln(helpout, 'tab	here');
    5 : writeln(helpout, 'café');
    6 : writeln(helpout, 'last line, no line end');
   end;
end;

{-------------------------------------------------------------------
 ---                           SCROLL                            ---
 ---                    Divranschuk   6.94                       ---
 ---  Modifications: Brastoveniel 94                             ---
 -------------------------------------------------------------------}
 procedure scroll;

 type actions = ( lineup, linedown, pageup, pagedown, gohome, goend,
                 quit, none );

 const topstatusline = 1;
       bottomstatusline = 25;
       firstrow = 2;
       lastrow = 24;
       totrows = 23;

 label 1;

 var fim                                         : boolean;
     y, key 					 : byte;
     i, currline, writeline,
     lastpageline, percent    			 : integer;
     c 						 : char;
     action 					 : actions;
     textfile 					 : text;
     textline 					 : string[80];


   procedure statusbars;
   begin
   {top bar}
   scrback( LIGHTGRAY );
   scrcolor( BLACK );
   scrgoto( 1, topstatusline );
   screol;
   scrgoto( 25, topstatusline );
   write(helpout, 'On-line help for');
   scrcolor( RED );
   write(helpout, ' YOUR PROGRAM');
   {bottom bar}
   scrback( LIGHTGRAY );
   scrcolor( BLACK );
   scrgoto( 1, bottomstatusline );
   screol;
   scrgoto( 2, bottomstatusline );
   write(helpout, 'Commands: ',char(24),' ',char(25),' PgUp PgDn Home End Esc');
   scrgoto( 79, bottomstatusline );
   Write(helpout, '%');
   end;

begin
if lines > totrows
then lastpageline := lines - totrows + 1
else lastpageline := 1;

fim := false;
currline := 1;
action := pagedown;

scrbegin;

{ clear screen }
scrback( BLUE );
scrcolor( WHITE );
scrclear;

statusbars;


while not fim
do begin

   { refresh screen }
   if action <> none 
   then begin

        scrback( BLUE );
        scrcolor( WHITE );
        writeline := currline;
        for y := firstrow to lastrow
        do begin
           scrgoto( 1, y );
           screol;
           if writeline <= lines
           then begin
                linhas(writeline);
                writeline := writeline + 1;
                end;
           end;

        scrback( LIGHTGRAY );
        scrcolor( RED );
{$IFDEF MSDOS}
        percent := trunc( ( currline + totrows - 1 ) / lines * 100 );
{$ELSE}
        percent := indicator( currline + totrows - 1 );
{$ENDIF}
        if percent > 100 then percent := 100;
        scrgoto( 75, bottomstatusline );
        Write(helpout, percent:3 );
        end;

   { reads keyboard }
   action := none;
   c := scrkey;
   key := ord(c);
   if key > 0
   then case key of
             27 : action := quit;
             end
   else begin
        c := scrkey;
        key := ord(c);
        case key of
             72 : action := lineup;
             80 : action := linedown;
             73 : action := pageup;
             81 : action := pagedown;
             71 : action := gohome;
             79 : action := goend;
             end;
        end;

   { process action }
   case action of
        lineup : if currline > 1
                 then currline := currline - 1
                 else action := none;
        linedown : if currline < lastpageline
                   then currline := currline + 1
                   else action := none;
        pageup : if currline > totrows
                 then currline := currline - totrows
                 else if currline > 1
                      then currline := 1
                      else action := none;
        pagedown : if currline + totrows < lastpageline
                   then currline := currline + totrows
                   else if currline < lastpageline
                        then currline := lastpageline
                        else action := none;
        gohome : if currline <> 1
                 then currline := 1
                 else action := none;
        goend : if currline <> lastpageline
                then currline := lastpageline
                else action := none;
        quit : fim := true;
        end;

   end;



1 :

scrend;
textcolor(lightgray);
textbackground(black);
clrscr;
cursoron;

end;
(*  Initialization *)

begin
helpassign;
end.
