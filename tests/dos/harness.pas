{ Runs the unit helptext on DOS as JOB.TXT asks and writes what the screen showed.

  JOB.TXT holds one job: a word, then numbers.
    scroll K...   puts the keys K (scan code * 256 + character code) into the BIOS keyboard
                  buffer, calls scroll, and writes SCREEN.BIN: the 4,000 bytes at $B800:0000
                  once scroll has handled every key (then Esc is put in the buffer), and the
                  4,000 bytes after scroll returned. Compiled with -dOWNWORDS, for the portable
                  unit, it sets the unit's words and colours first.
    scrollat C K... the same for scrollat(C), with a unit that has topics (compiled with
                  -dTOPICS); OUT.TXT gets "helpcontext H helpline L" once it returned.
    linhas N...   for each N: clears the screen, calls linhas(N) and appends the screen to
                  SCREEN.BIN; OUT.TXT gets a line "N column row" with the cursor after it.
    calls         OUT.TXT gets the cursor shape (INT 10h AH=3) before and after cursoroff and
                  cursoron, as "cursor START OFF ON" in hex, and "printer" with what
                  PrinterOnLine returned.

  The keys are fed by the timer hook: whenever the buffer has been empty and the screen unchanged
  for two ticks, scroll is waiting in readkey; the hook then puts in the next keys (15 at most,
  what the buffer holds) or, after the last, saves the screen and puts in Esc. }
program harness;

uses crt, dos, helptext;

type
  screenbytes = array[0..3999] of byte;

const
  esc = $011B;
  quietticks = 2;

var
  video: ^screenbytes;
  saved: screenbytes;
  keys: array[1..200] of word;
  nkeys, nextkey: integer;
  quiet: integer;
  lastsum: word;
  done: boolean;
  oldtimer: pointer;
  job: text;
  word1: string[10];

function bufferempty: boolean;
begin
  bufferempty := memw[$40:$1A] = memw[$40:$1C];
end;

{ Puts key at the tail of the BIOS keyboard buffer; false when it is full. }
function pushkey(key: word): boolean;
var
  tail, next: word;
begin
  tail := memw[$40:$1C];
  next := tail + 2;
  if next >= memw[$40:$82] then next := memw[$40:$80];
  if next = memw[$40:$1A] then
    pushkey := false
  else begin
    memw[$40:tail] := key;
    memw[$40:$1C] := next;
    pushkey := true;
  end;
end;

function screensum: word;
var
  i: integer;
  sum: word;
begin
  sum := 0;
  for i := 0 to 3999 do sum := (sum shl 1) + (sum shr 15) + video^[i];
  screensum := sum;
end;

procedure tick; interrupt;
var
  sum: word;
begin
  if done then exit;
  sum := screensum;
  if bufferempty and (sum = lastsum) then inc(quiet) else quiet := 0;
  lastsum := sum;
  if quiet < quietticks then exit;
  quiet := 0;
  if nextkey <= nkeys then begin
    while (nextkey <= nkeys) and pushkey(keys[nextkey]) do inc(nextkey);
  end else begin
    saved := video^;
    done := true;
    pushkey(esc);
  end;
end;

procedure writescreen(var f: file; const s: screenbytes);
begin
  blockwrite(f, s, sizeof(s));
end;

procedure runscroll(at: boolean);
var
  f: file;
  context: word;
{$IFDEF TOPICS}
  out: text;
{$ENDIF}
begin
  if at then read(job, context);
  nkeys := 0;
  while not seekeof(job) do begin
    inc(nkeys);
    read(job, keys[nkeys]);
  end;
  nextkey := 1;
  quiet := 0;
  lastsum := 0;
  done := false;
  getintvec($1C, oldtimer);
  setintvec($1C, @tick);
{$IFDEF OWNWORDS}
  { A program's own words and colours, with the portable unit: a Polish command word, grey text
    and a match in the text's colours. }
  helpwords.commands := 'Polecenia:';
  helpcolors.text := $07;
  helpcolors.match := $07;
{$ENDIF}
{$IFDEF TOPICS}
  if at then scrollat(context) else
{$ENDIF}
  scroll;
  setintvec($1C, oldtimer);
  assign(f, 'SCREEN.BIN');
  rewrite(f, 1);
  writescreen(f, saved);
  writescreen(f, video^);
  close(f);
{$IFDEF TOPICS}
  assign(out, 'OUT.TXT');
  rewrite(out);
  writeln(out, 'helpcontext ', helpcontext, ' helpline ', helpline);
  close(out);
{$ENDIF}
end;

procedure runlinhas;
var
  f: file;
  out: text;
  n, x, y: integer;
begin
  assign(f, 'SCREEN.BIN');
  rewrite(f, 1);
  assign(out, 'OUT.TXT');
  rewrite(out);
  while not seekeof(job) do begin
    read(job, n);
    textcolor(lightgray);
    textbackground(black);
    clrscr;
    linhas(n);
    x := wherex;
    y := wherey;
    writescreen(f, video^);
    writeln(out, n, ' ', x, ' ', y);
  end;
  close(f);
  close(out);
end;

function cursorshape: word;
var
  regs: registers;
begin
  regs.ah := 3;
  regs.bh := mem[$40:$62];
  intr($10, regs);
  cursorshape := regs.cx;
end;

function hex4(w: word): string;
const
  digits: string[16] = '0123456789ABCDEF';
begin
  hex4 := digits[(w shr 12) + 1] + digits[((w shr 8) and 15) + 1] +
          digits[((w shr 4) and 15) + 1] + digits[(w and 15) + 1];
end;

procedure runcalls;
var
  out: text;
  start, off, on: word;
begin
  start := cursorshape;
  cursoroff;
  off := cursorshape;
  cursoron;
  on := cursorshape;
  assign(out, 'OUT.TXT');
  rewrite(out);
  writeln(out, 'cursor ', hex4(start), ' ', hex4(off), ' ', hex4(on));
  writeln(out, 'printer ', PrinterOnLine);
  close(out);
end;

begin
  video := ptr($B800, 0);
  assign(job, 'JOB.TXT');
  reset(job);
  readln(job, word1);
  while (length(word1) > 0) and (word1[length(word1)] = ' ') do dec(word1[0]);
  if word1 = 'scroll' then runscroll(false)
  else if word1 = 'scrollat' then runscroll(true)
  else if word1 = 'linhas' then runlinhas
  else if word1 = 'calls' then runcalls;
  close(job);
end.
