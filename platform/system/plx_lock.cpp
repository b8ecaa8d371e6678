#include "platform/system/plx_lock.h"

namespace plx {

void SpinLock::Lock()
{
    for (;;) {
        int32_t expected = freeValue_;
        if (state_.compare_exchange_strong(expected, lockedValue_, std::memory_order_acquire)) {
            return;
        }
    }
}

void SpinLock::Unlock()
{
    state_.store(0, std::memory_order_release);
}

SpinLock& GetGlobalSpinLock()
{
    static SpinLock lock;
    return lock;
}

}  // namespace plx
