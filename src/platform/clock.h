#pragma once
// The time, for what waits and what shows how long things take.

#include <cstdint>

// Milliseconds on a clock that only goes forward.
int64_t steady_ms();
