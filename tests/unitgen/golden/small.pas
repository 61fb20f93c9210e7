(* Txt converted using qorvamel V 1.0 *)


UNIT HELP;

INTERFACE

uses crt,dos,printer;

const lines =    6;

type string12 = string[12];

var linha    : integer;

function PrinterOnLine : boolean;
procedure cursoron;
procedure cursoroff;
procedure linhas(writeline : integer);
procedure scroll;

 IMPLEMENTATION

{----------------------------------------------------------------
 ---                    Printer Online                        ---
 ---   By: Morlukwatt (Quib package)                          ---
 ----------------------------------------------------------------}
 Function PrinterOnLine : Boolean;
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

procedure linhas(writeline : integer);

begin
case writeline of
    1 : writeln('It''s here');
    2 : writeln('');
    3 : writeln('''''''');
    4 : writeln('tab	here');
    5 : writeln('café');
    6 : writeln('last line, no line end');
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
   textbackground( LIGHTGRAY );
   textcolor( BLACK );
   gotoxy( 1, topstatusline );
   clreol;
   gotoxy( 25, topstatusline );
   write('On-line help for');
   textcolor( RED );
   write(' YOUR PROGRAM');
   {bottom bar}
   textbackground( LIGHTGRAY );
   textcolor( BLACK );
   gotoxy( 1, bottomstatusline );
   clreol;
   gotoxy( 2, bottomstatusline );
   write('Commands: ',char(24),' ',char(25),' PgUp PgDn Home End Esc');
   gotoxy( 79, bottomstatusline );
   Write('%');
   end;

begin
if lines > totrows
then lastpageline := lines - totrows + 1
else lastpageline := 1;

fim := false;
currline := 1;
action := pagedown;

{ clear screen }
textbackground( BLUE );
textcolor( WHITE );
clrscr;

statusbars;


while not fim
do begin

   { refresh screen }
   if action <> none 
   then begin

        textbackground( BLUE );
        textcolor( WHITE );
        writeline := currline;
        for y := firstrow to lastrow
        do begin
           gotoxy( 1, y );
           clreol;
           if writeline <= lines
           then begin
                linhas(writeline);
                writeline := writeline + 1;
                end;
           end;

        textbackground( LIGHTGRAY );
        textcolor( RED );
        percent := trunc( ( currline + totrows - 1 ) / lines * 100 );
        if percent > 100 then percent := 100;
        gotoxy( 75, bottomstatusline );
        Write( percent:3 );
        end;

   { reads keyboard }
   action := none;
   c := readkey;
   key := ord(c);
   if key > 0
   then case key of
             27 : action := quit;
             end
   else begin
        c := readkey;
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

textcolor(lightgray);
textbackground(black);
clrscr;
cursoron;

end;
(*  Initialization *)

begin
end.
