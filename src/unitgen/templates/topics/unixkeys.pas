{ The keys of the topics by the bytes of ESC [ and ESC O sequences after
  the ESC at keybuf[at], up to the final one at keybuf[last]: Shift-Tab,
  F1, Alt-F1 (rxvt's: ESC and F1), Ctrl-PgUp and Ctrl-PgDn; -1 for none
  of them. }
function topicsequence(at, last : integer) : integer;
var s : string[8];
    i, key : integer;
begin
s := '';
for i := at + 1 to last do
  if length(s) < 8 then s := s + keybuf[i];
if s = '[Z' then key := 256 + 15
else if (s = 'OP') or (s = '[11~') then key := 256 + 59
else if s = '[1;3P' then key := 256 + 104
else if (s = '[5;5~') or (s = '[5^') then key := 256 + 132
else if (s = '[6;5~') or (s = '[6^') then key := 256 + 118
else key := -1;
if (at > 1) and (key = 256 + 59) then key := 256 + 104;
topicsequence := key;
end;

