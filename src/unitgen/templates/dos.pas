(* Txt converted using qorvamel V 1.0 *)


UNIT {@unitname};

INTERFACE

uses crt,dos,printer;

const lines ={@lines};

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
{@include shared/printer_bios.pas}

{@include shared/cursor_bios.pas}

procedure linhas(writeline : integer);

begin
case writeline of
{@number} : writeln({@line});
{@include shared/scroll_heading.pas}
   textbackground( LIGHTGRAY );
   textcolor( BLACK );
   gotoxy( 1, topstatusline );
   clreol;
   gotoxy( 25, topstatusline );
   write('On-line help for');
   textcolor( RED );
   write(' {@title}');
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
{@include shared/scroll_moves.pas}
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
