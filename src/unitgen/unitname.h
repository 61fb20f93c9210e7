#pragma once
// The unit's name: the default for an input file, and which names a compiler takes. A name is a
// path without ".pas": the unit file is the name plus ".pas", in the directory the name gives;
// the unit calls itself by the name's last path component.

#include <string>

#include "text/topics.h"
#include "unitgen/unitsource.h"

// A unit name, split once: where its file goes and what the unit calls itself.
struct UnitName {
  std::string directory;   // up to and including the last '/'; empty for a bare name
  std::string identifier;  // the last path component: the unit's own name in its source
  std::string file;        // directory + identifier + ".pas"

  // The name as given or typed: directory and identifier.
  std::string path() const { return directory + identifier; }
};

// The unit name that name, a path without ".pas", gives.
UnitName parse_unitname(const std::string& name);

// The default name for the input filein: its directory, and its last component (leading dots
// aside) up to its first "." made an identifier: my-notes.txt gives my_notes, 1st.txt _1st,
// begin.txt begin_; "stdin" for "-", "help" when nothing is left.
UnitName default_unitname(const std::string& filein, UnitKind kind = UnitKind::dos);

// Why name cannot name a unit, as the end of a sentence that begins with the part of its
// identifier at fault ("is a reserved word"); empty when it can. Taken: one identifier of letters,
// digits and "_" not starting with a digit, or several joined by dots; none of them a reserved word
// or a word the unit's source uses (of the kind of unit); the whole not a unit that the unit or its
// compile needs.
std::string unitname_fault(const UnitName& name, UnitKind kind = UnitKind::dos);

// Why name is refused, as a sentence naming the part of its identifier at fault, the whole or
// one of its dotted parts ("begin" of a.begin), cut to stay on one row; empty when it is taken.
// A unit of topics also refuses the constants of the text's names (hcKeys for a topic Keys),
// which its source declares beside its own name.
std::string unitname_refusal(const UnitName& name, UnitKind kind = UnitKind::dos,
                             const Topics& topics = {});
