{ A stand-in for the dos unit: the register record and an interrupt call that does nothing, so
  that a unit written for real-mode interrupts compiles and links on this system. }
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
