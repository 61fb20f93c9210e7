{ Writes every line the unit holds to standard output, through its linhas. }
program printback;

uses helptext;

var
  n: integer;

begin
  for n := 1 to lines do
    linhas(n);
end.
