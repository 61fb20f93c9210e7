   { Asks for the text to find on the bottom row: Backspace takes back the
     last character, Ctrl-U them all, Enter takes the text and Esc gives
     up. Each character is shown as its glyph; one the code page lacks,
     and one whose glyph is a byte the screen acts on, as the stand-in. A
     text with a character the code page lacks is found nowhere. False
     when no text is given. }
   function asked : boolean;
   var typed, shown, lacks : linetext;
       done : boolean;

     procedure question;
     begin
     scrattr( drawn.bars );
     scrgoto( 1, bottomstatusline );
     screol;
     scrwrite(helpwords.find + ' ' + shown);
     end;

     procedure takeback;
     begin
     typed[0] := chr(length(typed) - 1);
     shown[0] := typed[0];
     lacks[0] := typed[0];
     scrwrite(#8' '#8);
     end;

     procedure take(ch : char; lacking : boolean);
     begin
     if length(typed) < questionend - length(helpwords.find) - 1 then
       begin
       typed := typed + ch;
       if lacking or (ch in [#7, #8, #10, #13]) then ch := #254;
       shown := shown + ch;
       lacks := lacks + chr(ord(lacking));
       scrwrite(ch);
       end;
     end;

   begin
   typed := '';
   shown := '';
   lacks := '';
   done := false;
   question;
   scrcursor(true);
   repeat
     c := scrkey;
     case c of
       #0  : begin
             c := scrkey;
{$IFDEF OWNSCREEN}
             if c = resized then
               begin
               layout;
               showrows;
               question;
               end
             else if c = #0 then take(#254, true);
{$ENDIF}
             end;
       #8  : if typed <> '' then takeback;
       #21 : while typed <> '' do takeback;
       #13, #27 : done := true;
       else if (c >= ' ') or scrtyped then take(c, false);
       end;
   until done;
   scrcursor(false);
   if (c = #13) and (typed <> '') then
     begin
     findtext := typed;
     findshown := shown;
     findnone := pos(#1, lacks) > 0;
     end;
   asked := (c = #13) and (typed <> '');
   end;

   { Where findtext stands in s, letters in either case; 0 where not. }
   function findin(const s : linetext) : integer;
   var at, i : integer;
   begin
   findin := 0;
   for at := length(s) - length(findtext) + 1 downto 1 do
     begin
     i := 1;
     while (i <= length(findtext)) and (lowered[s[at + i - 1]] = lowered[findtext[i]]) do
       i := i + 1;
     if i > length(findtext) then findin := at;
     end;
   end;

