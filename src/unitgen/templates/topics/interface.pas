
{ The topics of the text, the contents among them, and a number for each
  name of each. scroll, scrollat and scrollagain show one topic at a time
  and leave helpcontext at the number of the topic shown last (0 for the
  contents) and helpline at its top line, from 1. }
const topics ={@topiccount};{@helpcontexts}

var helpcontext : word;
    helpline    : integer;

procedure scrollat(context : word);
function topicnumber(const name : string) : word;
procedure scrollagain;
