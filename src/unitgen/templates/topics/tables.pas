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
     { a place Backspace goes back to: the topic, its top line and the link
       selected }
     place = record
       topic, top, selected : integer;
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

