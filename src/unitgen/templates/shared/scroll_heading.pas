   end;
end;

{-------------------------------------------------------------------
 ---                           SCROLL                            ---
 ---                    Divranschuk   6.94                       ---
 ---  Modifications: Brastoveniel 94                             ---
 -------------------------------------------------------------------}
 procedure scroll;

 type actions = ( lineup, linedown, pageup, pagedown, gohome, goend,
                 quit, none );

 const topstatusline = 1;
       bottomstatusline = 25;
       firstrow = 2;
       lastrow = 24;
       totrows = 23;

 label 1;

 var fim                                         : boolean;
     y, key 					 : byte;
     i, currline, writeline,
     lastpageline, percent    			 : integer;
     c 						 : char;
     action 					 : actions;
     textfile 					 : text;
     textline 					 : string[80];


   procedure statusbars;
   begin
   {top bar}
