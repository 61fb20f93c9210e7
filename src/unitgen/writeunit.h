#pragma once
// The conversion command: settles the unit name, guards an existing file, writes the unit.

#include "console/console.h"
#include "platform/options.h"
#include "text/linetable.h"

// The U command of the viewer: writes <unitname>.pas for table. The unit name is the fileout
// of options when it is acceptable (unitgen/unitname.h); otherwise it is asked for on row 25,
// with the reason if fileout was refused, until an acceptable one is typed or Enter takes the
// default; Esc gives up. An existing file is replaced only on a lower-case y. What was
// written, or that nothing was, is said after the run.
void writeunit(Console& console, const Options& options, const LineTable& table);

// The conversion without the viewer: asks nothing and writes the unit, or queues on stderr why
// not (a name that is refused, an empty text). An existing unit file is replaced only when
// options.force is set. Returns the exit status: 0 when written, 1 when refused.
int writeunit_at_once(const Options& options, const LineTable& table);
