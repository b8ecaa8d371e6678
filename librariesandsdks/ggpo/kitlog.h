// The kit's diagnostics: written to the event log, at most a few of each kind a second so that a
// peer flooding bad packets cannot flood the log.
#pragma once

#include <cstdint>

class KitLogLimiter {
public:
    // True when a line may be written now (10 per second per limiter); counts what it refuses.
    bool Allow(uint64_t nowMs);
    [[nodiscard]] uint32_t Suppressed() const { return suppressed_; }

private:
    uint64_t windowStart_ = 0;
    uint32_t inWindow_ = 0;
    uint32_t suppressed_ = 0;
};

void KitLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
