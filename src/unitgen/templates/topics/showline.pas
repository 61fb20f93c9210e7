   { Line k of the topic shown: its links, the one selected and the last
     match in their colours. }
   procedure showline(k : integer);
   var s : linetext;
       cells : array[1..80] of byte;
       i, id, from : integer;
   begin
   s := topicline(k);
   for i := 1 to length(s) do cells[i] := drawn.text;
   for id := firstlink to lastlink do
     if linkrow(id) = k then
       for i := linkcolumn(id) to linkcolumn(id) + linkwidth(id) - 1 do
         if i <= length(s) then
           if id = selected then cells[i] := drawn.selected else cells[i] := drawn.link;
   if (shown > 0) and (base + k = found) then
     for i := foundat to foundat + foundlength - 1 do
       if i <= length(s) then cells[i] := drawn.match;
   from := 1;
   for i := 1 to length(s) do
     if (i = length(s)) or (cells[i + 1] <> cells[i]) then
       begin
       scrattr( cells[i] );
       scrwrite(copy(s, from, i - from + 1));
       from := i + 1;
       end;
   end;
