#pragma once
// The rows the DOS unit and the portable unit share, each piece in one place, and the joining of
// pieces into a unit's rows.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The rows of pieces, one piece after the other.
template <size_t... N>
constexpr std::array<std::string_view, (N + ...)> join_rows(
    const std::array<std::string_view, N>&... pieces) {
  std::array<std::string_view, (N + ...)> rows{};
  auto at = rows.begin();
  ((at = std::copy(pieces.begin(), pieces.end(), at)), ...);
  return rows;
}

// PrinterOnLine's body: it asks the BIOS printer service.
inline constexpr auto bios_printer_rows = std::to_array<std::string_view>({
    " Const   PrnStatusInt  : Byte = $17;    (*  Dos interrupt *)",
    "         StatusRequest : Byte = $02;    (*  Interrupt Function Call *)",
    "         PrinterNum    : Word = 0;  { 0 for LPT1, 1 for LPT2, etc. }",
    " Var     Regs : Registers ;         { Type is defined in Dos Unit }",
    " Begin",
    " Regs.AH := StatusRequest;",
    " Regs.DX := PrinterNum;",
    " Intr(PrnStatusInt, Regs);",
    " PrinterOnLine := (Regs.AH and $80) = $80;",
    " End;",
});

// CursorOff and CursorOn through the video BIOS, with their banner.
inline constexpr auto bios_cursor_rows = std::to_array<std::string_view>({
    "{------------------------------------------------------------------",
    " ---             Cursor ON/OFF (Tessilburgon, Quib)             ---",
    " ------------------------------------------------------------------}",
    "Procedure CursorOff; Assembler;",
    "Asm",
    "    xor  ax, ax",
    "    mov  es, ax",
    "    mov  bh, Byte ptr es:[462h]  { get active page }",
    "    mov  ah, 3",
    "    int  10h           { get cursor Characteristics }",
    "    or   ch, 00100000b",
    "    mov  ah, 1",
    "    int  10h           { set cursor Characteristics }",
    "end;",
    "",
    "Procedure CursorOn; Assembler;",
    "Asm",
    "    xor  ax, ax",
    "    mov  es, ax",
    "    mov  bh, Byte ptr es:[462h]  { get active page }",
    "    mov  ah, 3",
    "    int  10h           { get cursor Characteristics }",
    "    and  ch, 00011111b",
    "    mov  ah, 1",
    "    int  10h           { set cursor Characteristics }",
    "end;",
});

// The end of linhas, and scroll's heading up to statusbars's top bar.
inline constexpr auto scroll_heading_rows = std::to_array<std::string_view>({
    "   end;",
    "end;",
    "",
    "{-------------------------------------------------------------------",
    " ---                           SCROLL                            ---",
    " ---                    Divranschuk   6.94                       ---",
    " ---  Modifications: Brastoveniel 94                             ---",
    " -------------------------------------------------------------------}",
    " procedure scroll;",
    "",
    " type actions = ( lineup, linedown, pageup, pagedown, gohome, goend,",
    "                 quit, none );",
    "",
    " const topstatusline = 1;",
    "       bottomstatusline = 25;",
    "       firstrow = 2;",
    "       lastrow = 24;",
    "       totrows = 23;",
    "",
    " label 1;",
    "",
    " var fim                                         : boolean;",
    "     y, key \t\t\t\t\t : byte;",
    "     i, currline, writeline,",
    "     lastpageline, percent    \t\t\t : integer;",
    "     c \t\t\t\t\t\t : char;",
    "     action \t\t\t\t\t : actions;",
    "     textfile \t\t\t\t\t : text;",
    "     textline \t\t\t\t\t : string[80];",
    "",
    "",
    "   procedure statusbars;",
    "   begin",
    "   {top bar}",
});

// scroll's scan codes and movement rules, up to the label its loop ends at: the viewer's twin.
inline constexpr auto movement_rows = std::to_array<std::string_view>({
    "        key := ord(c);",
    "        case key of",
    "             72 : action := lineup;",
    "             80 : action := linedown;",
    "             73 : action := pageup;",
    "             81 : action := pagedown;",
    "             71 : action := gohome;",
    "             79 : action := goend;",
    "             end;",
    "        end;",
    "",
    "   { process action }",
    "   case action of",
    "        lineup : if currline > 1",
    "                 then currline := currline - 1",
    "                 else action := none;",
    "        linedown : if currline < lastpageline",
    "                   then currline := currline + 1",
    "                   else action := none;",
    "        pageup : if currline > totrows",
    "                 then currline := currline - totrows",
    "                 else if currline > 1",
    "                      then currline := 1",
    "                      else action := none;",
    "        pagedown : if currline + totrows < lastpageline",
    "                   then currline := currline + totrows",
    "                   else if currline < lastpageline",
    "                        then currline := lastpageline",
    "                        else action := none;",
    "        gohome : if currline <> 1",
    "                 then currline := 1",
    "                 else action := none;",
    "        goend : if currline <> lastpageline",
    "                then currline := lastpageline",
    "                else action := none;",
    "        quit : fim := true;",
    "        end;",
    "",
    "   end;",
    "",
    "",
    "",
    "1 :",
    "",
});
