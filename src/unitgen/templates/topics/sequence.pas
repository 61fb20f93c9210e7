key := topicsequence(at, n);
if key >= 0 then
  begin
  sequence := n - at + 1;
  exit;
  end;
