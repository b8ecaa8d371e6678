// Lock interface of the platform layer and its busy-wait lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace plx {

class LockObject {
public:
    virtual ~LockObject() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Spins on an interlocked compare-exchange without yielding: for very short critical sections.
class SpinLock : public LockObject {
public:
    SpinLock() = default;
    void Lock() override;
    void Unlock() override;

private:
    std::atomic<int32_t> state_{0};
    int32_t lockedValue_ = 1;
    int32_t freeValue_ = 0;
};

// The process-wide spin lock.
SpinLock& GetGlobalSpinLock();

}  // namespace plx
