{ A small program whose menu opens its on-line help: the unit HELP, which qorvamel writes from
  HELP.TXT (make, or fpmake, does it whenever the text is newer). HELP is the portable unit, so
  this program runs on DOS, in a Linux terminal and in a Windows console alike:
      fpc -Mtp menu.pas }
program menu;

uses crt, HELP;

var
  choice: char;

begin
  repeat
    clrscr;
    writeln('MENU - an example of on-line help');
    writeln;
    writeln('  H  Help');
    writeln('  Q  Quit');
    writeln;
    write('Your choice: ');
    choice := upcase(readkey);
    if choice = 'H' then
      scroll;
  until choice = 'Q';
  clrscr;
end.
