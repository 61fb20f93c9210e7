#pragma once
// What the command line asks of a run. The driver reads it once; the viewer and the conversion
// take this value and never look at the arguments themselves.

#include <optional>
#include <string>

struct Options {
  std::string filein;                  // the input text as typed; "-" is standard input
  std::optional<std::string> fileout;  // the unit name, when the command line gives it
  std::optional<std::string> title;    // the program name the unit shows on row 1, code page 437
  bool unit = false;                   // write the unit at once: no viewer, no terminal
  bool force = false;                  // with unit: an existing unit file may be replaced
  bool dos = false;                    // read the text by the DOS rules alone
  bool portable = false;               // write the unit whose scroll runs on Linux and Windows too

  bool reads_stdin() const { return filein == "-"; }
  // The input as messages name it.
  std::string input_name() const { return reads_stdin() ? "standard input" : filein; }
};
