{ The help in Russian and in grey: the unit RUHELP, which qorvamel writes from RUHELP.TXT in code
  page 866 (make russian), shows it with the words and colours the program sets before scroll.
  The words are the unit's code page 866 bytes; written as their codes they stay so whatever
  the editor saves this file in (a source saved in code page 866 may hold them as they read).
      fpc -Mtp russian.pas }
program russian;

uses RUHELP;

begin
  helpwords.helpfor := #$91#$AF#$E0#$A0#$A2#$AA#$A0' '#$A4#$AB#$EF;            { Справка для }
  helpwords.commands := #$8A#$AE#$AC#$A0#$AD#$A4#$EB':';                        { Команды: }
  helpwords.toosmall := #$8D#$E3#$A6#$AD#$AE' '#$AE#$AA#$AD#$AE' '#$AD#$A5' '#$AC#$A5#$AD#$EC#$E8#$A5
    + ' 80 x 5; Esc - '#$A2#$EB#$E5#$AE#$A4'.';  { Нужно окно не меньше 80 x 5; Esc - выход. }
  helpwords.find := #$8D#$A0#$A9#$E2#$A8':';                                    { Найти: }
  helpwords.notfound := #$8D#$A5' '#$AD#$A0#$A9#$A4#$A5#$AD#$AE':';             { Не найдено: }
  helpwords.nocontext := #$87#$A4#$A5#$E1#$EC' '#$E1#$AF#$E0#$A0#$A2#$AA#$A8' '#$AD#$A5#$E2'.';
    { Здесь справки нет. }
  { A grey palette, of black, light grey and white alone, as a monochrome screen shows it. }
  helpcolors.text := $07;      { light grey on black }
  helpcolors.bars := $70;      { black on light grey }
  helpcolors.accent := $7F;    { white on light grey }
  helpcolors.link := $0F;      { white on black }
  helpcolors.selected := $70;  { black on light grey }
  helpcolors.match := $70;
  scroll;
end.
