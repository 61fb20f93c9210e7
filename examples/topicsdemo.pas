{ A program that opens its on-line help where the user is: the unit DEMOHELP, which qorvamel
  writes from topics.txt, read in topics:
      qorvamel --unit --force --topics --title "TOPICS DEMO" topics.txt DEMOHELP
      fpc -Mtp topicsdemo.pas
  Its keys screen opens the help at the topic Keys (hcKeys), F1 there as in any program; the
  help then says where the reader left it, and opens there again. A screen with no topic of its
  own gets the contents, with a note that there is no help for it. }
program topicsdemo;

uses DEMOHELP;

const
  nohelp = 999;   { a screen with no topic of its own }

var
  answer: string;

procedure left;
begin
  writeln('The help was left at topic ', helpcontext, ', line ', helpline, '.');
  write('Press Enter to go on: ');
  readln(answer);
end;

begin
  scrollat(hcKeys);
  left;
  scrollagain;
  left;
  scrollat(nohelp);
  left;
  writeln('Topic Search is number ', topicnumber('search'), '.');
end.
