// The performance counter and the wall clock.
#pragma once

#include <cstdint>

namespace host {

// A monotonic counter and its ticks per second (nanoseconds here).
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Seconds since 1970-01-01 UTC.
int64_t CurrentTime64();

}  // namespace host
