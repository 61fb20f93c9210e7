#include "main/view.h"

#include "platform/run.h"

// The viewer needs a terminal this build does not have; the conversion needs none.
void view(const Options& /*options*/) {
  fail_run("the viewer is not built for Windows yet; --unit writes the unit without it.");
}
