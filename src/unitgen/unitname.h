#pragma once
// The unit's name: the default for an input file, and which names a compiler takes. The unit
// file is the name plus ".pas", in the directory the name gives; the unit's own name in the
// source is the name's last path component.

#include <string>

#include "unitgen/unitsource.h"

// The default name for the input filein: its directory, and its last component (leading dots
// aside) up to its first "." made an identifier: my-notes.txt gives my_notes, 1st.txt _1st,
// begin.txt begin_; "stdin" for "-", "help" when nothing is left.
std::string default_unitname(const std::string& filein, UnitKind kind = UnitKind::dos);

// Why name cannot name a unit, as the end of a sentence that begins with its last component
// ("is a reserved word"); empty when it can. Taken: one identifier of letters, digits and "_"
// not starting with a digit, or several joined by dots; none of them a reserved word or a word
// the unit's source uses (of the kind of unit); the whole not a unit that the unit or its
// compile needs.
std::string unitname_fault(const std::string& name, UnitKind kind = UnitKind::dos);

// The name the unit calls itself: the last path component of name.
std::string unit_identifier(const std::string& name);
