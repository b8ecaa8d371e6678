// The data-error log of one kind of refusal, at most ten lines a second: a peer that sends many
// bad packets or records cannot flood the log. Any thread may write to it.
#pragma once

#include <cstdint>
#include <mutex>

#include "librariesandsdks/ggpo/kitlog.h"

class CRateLimitedLog {
public:
    // The function named on every line (a literal: the log keeps the pointer).
    constexpr explicit CRateLimitedLog(const char* function) : function_(function) {}
    CRateLimitedLog(const CRateLimitedLog&) = delete;
    CRateLimitedLog& operator=(const CRateLimitedLog&) = delete;

    // Writes the line (LogDataError) unless ten were written in the last second.
    void Write(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    const char* function_;
    std::mutex mutex_;
    KitLogLimiter limiter_;
};
