/*
 * Formats kit messages for the event log and counts lines per limiter; KitLog itself does not
 * consult a limiter, so callers that want the cap ask Allow first.
 */
#include "librariesandsdks/ggpo/kitlog.h"

#include <cstdarg>
#include <cstdio>

#include "librariesandsdks/dxtools/files/eventlog.h"

bool KitLogLimiter::Allow(uint64_t nowMs)
{
    // The window starts at a call, not on a clock second.
    if (nowMs >= windowStart_ + 1000) {
        windowStart_ = nowMs;
        inWindow_ = 0;
    }
    if (inWindow_ >= 10) {
        ++suppressed_;
        return false;
    }
    ++inWindow_;
    return true;
}

void KitLog(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    GetEventLog().Write("ggpo", 0, "%s", text);
}
