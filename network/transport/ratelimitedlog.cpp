/*
 * Drops lines over the limiter's allowance before any formatting; only the limiter is under the
 * mutex, and text longer than 511 characters is cut before it goes to the log.
 */
#include "network/transport/ratelimitedlog.h"

#include <cstdarg>
#include <cstdio>

#include "host/clock.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

void CRateLimitedLog::Write(int line, const char* format, ...)
{
    const uint64_t nowMs = uint64_t(host::QueryPerformanceCounter() / (host::QueryPerformanceFrequency() / 1000));
    {
        std::lock_guard lock(mutex_);
        if (!limiter_.Allow(nowMs)) return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogDataError(function_, line, "%s", text);
}
