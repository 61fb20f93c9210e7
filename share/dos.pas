{ A stand-in for the dos unit, for checking on Linux that a unit written by qorvamel compiles:
  Free Pascal's own dos unit for Linux has no Registers and no Intr. Here Registers is the
  record of the word and byte registers and Intr does nothing. The unit's scroll still runs on
  DOS only: its cursor routines are 16-bit assembler that calls the video BIOS. }
unit dos;

interface

type
  Registers = record
    case integer of
      0: (AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags: word);
      1: (AL, AH, BL, BH, CL, CH, DL, DH: byte);
  end;

procedure Intr(intno: byte; var regs: Registers);

implementation

procedure Intr(intno: byte; var regs: Registers);
begin
end;

end.
