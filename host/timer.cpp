/*
 * Reads milliseconds from the steady clock, which does not jump when the system time is set,
 * sleeps, and counts period requests.
 */
#include "host/timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace host {
namespace {
std::atomic<int32_t> g_periodRequests{0};
}

uint32_t TimeBeginPeriod(uint32_t)
{
    ++g_periodRequests;
    return 0;
}

uint32_t TimeEndPeriod(uint32_t)
{
    --g_periodRequests;
    return 0;
}

uint32_t TimeGetTime()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, which wrap after about 49.7 days; the unsigned difference of
    // two readings stays right across one wrap.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace host
