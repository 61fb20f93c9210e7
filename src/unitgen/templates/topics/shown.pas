
   { The topic that stands for the contents: the contents, or the list of
     the topics where the text has none. }
   function contentsindex : integer;
   begin
   if topiclist[1].number = 0 then contentsindex := 1 else contentsindex := 0;
   end;

   { Line k of the list of the topics: topic k's title, or its first name. }
   function listline(k : integer) : linetext;
   begin
   if topiclist[k].title > 0 then listline := storedline(topiclist[k].title)
   else listline := firstname(k);
   end;

   { Line k of the topic shown. }
   function topicline(k : integer) : linetext;
   begin
   if shown = 0 then topicline := listline(k) else topicline := storedline(base + k);
   end;

   { Link id of the topic shown: its line in the topic, its first column,
     its width and the topic it opens. The list's link k is its line k. }
   function linkrow(id : integer) : integer;
   begin
   if shown = 0 then linkrow := id else linkrow := linklist[id].line - base;
   end;

   function linkcolumn(id : integer) : integer;
   begin
   if shown = 0 then linkcolumn := 1 else linkcolumn := linklist[id].column;
   end;

   function linkwidth(id : integer) : integer;
   begin
   if shown = 0 then linkwidth := length(listline(id)) else linkwidth := linklist[id].width;
   end;

   function linktarget(id : integer) : integer;
   begin
   if shown = 0 then linktarget := id else linktarget := linklist[id].target;
   end;
