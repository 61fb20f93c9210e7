
   { The last page of the topic shown, and the top line kept within it. }
   procedure lastpage;
   begin
   if count > totrows
   then lastpageline := count - totrows + 1
   else lastpageline := 1;
   if currline > lastpageline then currline := lastpageline;
   if currline < 1 then currline := 1;
   end;

   { Shows topic i from its line top, the link sel selected (0 none). }
   procedure opentopic(i, top, sel : integer);
   var id : integer;
   begin
   shown := i;
   if i = 0 then
     begin
     base := 0;
     count := topics;
     firstlink := 1;
     lastlink := topics;
     end
   else
     begin
     base := topiclist[i].first - 1;
     count := topiclist[i].count;
     firstlink := links + 1;
     lastlink := 0;
     for id := links downto 1 do
       if (linklist[id].line > base) and (linklist[id].line <= base + count) then
         begin
         firstlink := id;
         if lastlink = 0 then lastlink := id;
         end;
     end;
   currline := top;
   lastpage;
   selected := sel;
   end;

   { Moves to topic i at its first line, the place left kept for Back. }
   procedure moveto(i : integer);
   var k : integer;
   begin
   if depth = historymost then
     begin
     for k := 1 to historymost - 1 do history[k] := history[k + 1];
     depth := depth - 1;
     end;
   depth := depth + 1;
   history[depth].topic := shown;
   history[depth].top := currline;
   history[depth].selected := selected;
   opentopic(i, 1, 0);
   end;

   { Shows line k of the topic, moving the screen only where it is not
     shown. }
   procedure reveal(k : integer);
   begin
   if k < currline then currline := k
   else if k > currline + totrows - 1 then currline := k - totrows + 1;
   lastpage;
   end;

   { Selects the next link (ahead) or the previous one, wrapping round;
     with none selected, the first from the top line on, or the last up to
     the last row shown. }
   procedure selectlink(ahead : boolean);
   var id, pick : integer;
   begin
   if firstlink > lastlink then
     begin
     action := none;
     exit;
     end;
   if ahead then
     begin
     if selected = 0 then
       begin
       pick := 0;
       for id := lastlink downto firstlink do
         if linkrow(id) >= currline then pick := id;
       if pick = 0 then pick := firstlink;
       end
     else if selected < lastlink then pick := selected + 1
     else pick := firstlink;
     end
   else
     begin
     if selected = 0 then
       begin
       pick := 0;
       for id := firstlink to lastlink do
         if linkrow(id) <= currline + totrows - 1 then pick := id;
       if pick = 0 then pick := lastlink;
       end
     else if selected > firstlink then pick := selected - 1
     else pick := lastlink;
     end;
   selected := pick;
   reveal(linkrow(pick));
   end;

   { Goes back to the place left last. }
   procedure back;
   begin
   if depth = 0 then action := none
   else
     begin
     opentopic(history[depth].topic, history[depth].top, history[depth].selected);
     depth := depth - 1;
     end;
   end;
