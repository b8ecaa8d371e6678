/*
 * Reads the steady clock in nanoseconds, with a fixed frequency to match, and the system clock in
 * whole seconds.
 */
#include "host/clock.h"

#include <chrono>
#include <ctime>

namespace host {

int64_t QueryPerformanceCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t QueryPerformanceFrequency()
{
    return 1000000000;
}

int64_t CurrentTime64()
{
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace host
