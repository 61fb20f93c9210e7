{ The topics in the order of the text: each one's number, its first stored
  line, how many it holds and its title, the first of them not blank (0
  where none is); and the links in the order of the stored lines: the
  stored line each is on, the column it begins at, the bytes it shows and
  the topic it opens (from column 1 and topic 1), after an entry 0 that
  is no link, so that the table is never empty. }
type topicentry = record
       number : word;
       first, count, title : integer;
     end;
     linkentry = record
       line, column, width, target : integer;
     end;

const {@topictables}
      historymost = 16;   { the places Backspace goes back to }

{ The first name of topic i where it has no title, which the list of the
  topics then shows. }
function firstname(i : integer) : linetext;
begin
firstname := '';{@firstnames}
end;

{ The topic numbered context: its index in topiclist; 0 where none is. }
function topicindex(context : word) : integer;
var i, found : integer;
begin
found := 0;
for i := topics downto 1 do
  if topiclist[i].number = context then found := i;
topicindex := found;
end;

function topicnumber(const name : string) : word;
var key : string;
    i : integer;
begin
key := name;
for i := 1 to length(key) do key[i] := upcase(key[i]);
topicnumber := 0;{@topicnames}
end;

{$IFNDEF MSDOS}
{ How far through a topic of count lines the row shown last is, in
  percent, worked as indicator works it. }
function topicindicator(lastshown, count : integer) : integer;
var part : extended;
begin
part := lastshown;
part := part / count;
topicindicator := trunc(part * 100);
end;
{$ENDIF}

{-------------------------------------------------------------------
 ---                           SCROLL                            ---
 ---                    Divranschuk   6.94                       ---
 ---  Modifications: Brastoveniel 94                             ---
 -------------------------------------------------------------------}
{ The viewer of the topics, from topic start (its index; 0 the list of the
  topics' titles that stands for the contents where the text has none) at
  its line top; with nocontext the bottom row first says that the topic
  asked for is not there. }
 procedure showtopics(start, top : integer; nocontext : boolean);

 type actions = ( lineup, linedown, pageup, pagedown, gohome, goend,
                 quit, none, find, findnext, newsize,
                 nextlink, previouslink, follow, goback, contents,
                 nexttopic, previoustopic );
      place = record
        topic, top, selected : integer;
      end;

 const topstatusline = 1;
       firstrow = 2;
       questionend = 74;   { the question's last column, the cursor after it }
       commandsend = 73;   { the command bar's, a blank before the indicator }
       missend = 79;       { a note's, before the row's last cell }

 var fim                                         : boolean;
     y                                           : integer;
     currline, writeline, lastpageline, percent  : integer;
     bottomstatusline, lastrow, totrows          : integer;
     c                                           : char;
     action                                      : actions;
     findtext, findshown                         : linetext;
     findnone                                    : boolean;
     found, foundat, foundlength                 : integer;
     notfound                                    : boolean;
     note                                        : linetext;
     lowered                                     : array[char] of char;
     shown, base, count                          : integer;
     firstlink, lastlink, selected               : integer;
     history                                     : array[1..historymost] of place;
     depth                                       : integer;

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

   procedure bottombar;
   begin
   scrattr( drawn.bars );
   scrgoto( 1, bottomstatusline );
   screol;
   scrgoto( 2, bottomstatusline );
   scrwrite(within(helpwords.commands + ' '#24' '#25' PgUp PgDn Home End Esc Tab Enter Bksp F1',
                   2, commandsend));
   scrgoto( 79, bottomstatusline );
   scrwrite('%');
   end;

   { The bottom row holds the note until the next key. }
   procedure notfoundbar;
   begin
   scrattr( drawn.bars );
   scrgoto( 1, bottomstatusline );
   screol;
   scrwrite(within(note, 1, missend));
   end;

   procedure statusbars;
   begin
   {top bar}
   scrattr( drawn.bars );
   scrgoto( 1, topstatusline );
   screol;
   scrgoto( 25, topstatusline );
   scrwrite(within(helpwords.helpfor, 25, 80));
   scrattr( drawn.accent );
   scrwrite(within(' {@title}', 25 + length(helpwords.helpfor), 80));
   if notfound then notfoundbar else bottombar;
   end;

   procedure showindicator;
   var s : string[3];
       counted : integer;
   begin
   scrattr( drawn.accent );
   counted := count;   { a topic of no lines counts as one }
   if counted = 0 then counted := 1;
{$IFDEF MSDOS}
   percent := trunc( ( currline + totrows - 1 ) / counted * 100 );
{$ELSE}
   percent := topicindicator( currline + totrows - 1, counted );
{$ENDIF}
   if percent > 100 then percent := 100;
   str(percent:3, s);
   scrgoto( 75, bottomstatusline );
   scrwrite(s);
   end;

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

   { The text rows and the indicator, unless the bottom row holds a note. }
   procedure showrows;
   var y : integer;
   begin
   writeline := currline;
   for y := firstrow to lastrow
   do begin
      scrattr( drawn.text );
      scrgoto( 1, y );
      screol;
      if writeline <= count
      then begin
           showline(writeline);
           writeline := writeline + 1;
           end;
      end;
   if not notfound then showindicator;
   end;

   { The last page of the topic shown, and the top line kept within it. }
   procedure lastpage;
   begin
   if count > totrows
   then lastpageline := count - totrows + 1
   else lastpageline := 1;
   if currline > lastpageline then currline := lastpageline;
   if currline < 1 then currline := 1;
   end;

   { The rows of a window of scrrows: the text on rows 2 to scrrows - 1,
     the top line kept within the last page. }
   procedure layout;
   begin
   bottomstatusline := scrrows;
   lastrow := scrrows - 1;
   totrows := lastrow - firstrow + 1;
   lastpage;
   scrattr( drawn.text );
   scrclear;
   statusbars;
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

{@include shared/scroll_find.pas}
   { Finds findtext from the stored line after the last match, or after
     the top line of the topic shown when there is none, on past the end
     from line 1, once round. The topic of the line found is shown with
     the line on top, as far as its last page lets it; where none holds it
     the bottom row says so until the next key. }
   procedure search;
   var n, tried, at, i : integer;
   begin
   if found > 0 then n := found
   else if (shown = 0) or (count = 0) then n := base
   else n := base + currline;
   tried := 0;
   at := 0;
   while not findnone and (at = 0) and (tried < lines) do
     begin
     if n < lines then n := n + 1 else n := 1;
     at := findin(storedline(n));
     tried := tried + 1;
     end;
   if at > 0 then
     begin
     found := n;
     foundat := at;
     foundlength := length(findtext);
     for i := 1 to topics do
       if (n >= topiclist[i].first) and (n < topiclist[i].first + topiclist[i].count) then
         if i <> shown then moveto(i);
     currline := n - base;
     lastpage;
     end
   else
     begin
     action := none;
     notfound := true;
     note := helpwords.notfound + ' ' + findshown;
     notfoundbar;
     end;
   end;

begin
for c := #0 to #255 do lowered[c] := c;
for y := 1 to length(casepairs) div 2 do
  lowered[casepairs[2 * y - 1]] := casepairs[2 * y];

takecolours;
fim := false;
found := 0;
findtext := '';
notfound := nocontext;
note := helpwords.nocontext;
depth := 0;
totrows := 1;
opentopic(start, top, 0);
action := newsize;

scrbegin;

while not fim
do begin

   if action = newsize then layout;

   { refresh screen }
   if action <> none then showrows;

   { reads keyboard }
   action := none;
   c := scrkey;
   case c of
     #27, 'q', 'Q' : action := quit;
     ' ', 'f'      : action := pagedown;
     'b'           : action := pageup;
     'j'           : action := linedown;
     'k'           : action := lineup;
     'g', '<'      : action := gohome;
     'G', '>'      : action := goend;
     '/'           : action := find;
     'n'           : if findtext <> '' then action := findnext;
     #9            : action := nextlink;
     #13           : action := follow;
     #8            : action := goback;
     #0            : begin
                     c := scrkey;
                     case ord(c) of
                          72 : action := lineup;
                          80 : action := linedown;
                          73 : action := pageup;
                          81 : action := pagedown;
                          71 : action := gohome;
                          79 : action := goend;
                          15 : action := previouslink;
                          59 : action := contents;
                         104 : action := goback;
                         118 : action := nexttopic;
                         132 : action := previoustopic;
{$IFDEF OWNSCREEN}
                          ord(resized) : action := newsize;
{$ENDIF}
                          end;
                     end;
     end;
   { the key puts the command bar back where it held a note; a new size
     keeps it }
   if notfound and (action <> newsize) then
     begin
     notfound := false;
     bottombar;
     showindicator;
     end;

   { process action }
   case action of
{@include shared/scroll_moves.pas}
        find : begin
               if asked then search;
               if not notfound then bottombar;
               end;
        findnext : search;
        nextlink : selectlink(true);
        previouslink : selectlink(false);
        follow : if selected > 0 then moveto(linktarget(selected))
                 else action := none;
        goback : back;
        contents : moveto(contentsindex);
        nexttopic : if shown < topics then moveto(shown + 1)
                    else action := none;
        previoustopic : if shown > 1 then moveto(shown - 1)
                        else action := none;
        quit : fim := true;
        end;

   end;

scrattr( $07 );   { the screen left light grey on black }
scrclear;
scrend;
cursoron;

if shown = 0 then helpcontext := 0 else helpcontext := topiclist[shown].number;
helpline := currline;
end;

{ Topic context from its line top; an unknown one as the contents, with a
  note that it is not there. The contents are 0 where the text has none. }
procedure showcontext(context : word; top : integer);
var i : integer;
begin
i := topicindex(context);
if (i = 0) and (context <> 0) then showtopics(topicindex(0), 1, true)
else showtopics(i, top, false);
end;

procedure scroll;
begin
showtopics(1, 1, false);
end;

procedure scrollat(context : word);
begin
showcontext(context, 1);
end;

procedure scrollagain;
begin
showcontext(helpcontext, helpline);
end;
