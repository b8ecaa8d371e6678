// Millisecond timers and sleeping.
#pragma once

#include <cstdint>

namespace host {

// Asks for a timer resolution of the given milliseconds; EndPeriod gives it back. Linux timers are
// already finer than 1 ms, so only the requests are counted. Both return 0 (success).
uint32_t TimeBeginPeriod(uint32_t milliseconds);
uint32_t TimeEndPeriod(uint32_t milliseconds);

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t TimeGetTime();

// Gives up the processor for at least the given milliseconds (0: yields).
void Sleep(uint32_t milliseconds);

}  // namespace host
