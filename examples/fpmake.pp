{ The example built by Free Pascal's own build tool: fpc fpmake.pp, then ./fpmake build. Before
  it compiles anything it has qorvamel write the unit HELP again where HELP.TXT is newer than
  HELP.pas (or there is no HELP.pas yet); qorvamel is looked for on PATH. }
program fpmake;

uses fpmkunit;

var
  P: TPackage;
  T: TTarget;

begin
  with Installer do
  begin
    P := AddPackage('menu');
    P.Version := '1.0';
    P.Commands.AddCommand(caBeforeCompile, 'qorvamel',
      '--unit --force --strict --portable --title MENU HELP.TXT HELP', 'HELP.pas', 'HELP.TXT');
    P.Targets.AddUnit('HELP.pas');
    T := P.Targets.AddProgram('menu.pas');
    T.Dependencies.AddUnit('HELP');
    Run;
  end;
end.
