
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
