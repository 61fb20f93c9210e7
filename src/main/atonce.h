#pragma once
// The conversion without the viewer (--unit), for a build: it asks nothing.

#include "main/options.h"
#include "text/linetable.h"

// Writes the unit of table under the name options give, or the default, saying on stderr which
// unit it wrote where that is the DOS unit, and nothing of the portable one; or queues on stderr
// why not (an empty text, a name that is refused, an existing unit file without options.force).
// Returns the exit status: 0 when written, 1 when refused.
int writeunit_at_once(const Options& options, const LineTable& table);
