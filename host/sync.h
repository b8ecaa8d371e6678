// Locks: critical sections (re-entrant, one process) and mutexes that can carry a name. Named
// mutexes live in an in-process registry: creating one under a name that is open already gives
// the same mutex and reports that it existed.
#pragma once

#include <cstdint>
#include <mutex>

namespace host {

// Re-entrant lock for one process; the owning thread may enter it again.
class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

struct Mutex;

// Creates a mutex, or opens the one of that name (null or empty name: always a new one).
// alreadyExisted tells which; an opened mutex is not taken even when initialOwner is set.
Mutex* CreateMutex(const char* name, bool initialOwner, bool* alreadyExisted);

// Takes the mutex (re-entrant for its owner). Returns WAIT_OBJECT_0 or WAIT_TIMEOUT (host/thread.h),
// WAIT_FAILED for null.
uint32_t WaitForMutex(Mutex* mutex, uint32_t timeoutMs);

// Gives one level of ownership back; false when the calling thread does not own it.
bool ReleaseMutex(Mutex* mutex);

// Closes the handle; the named mutex leaves the registry with its last handle. False for null.
bool CloseMutex(Mutex* mutex);

}  // namespace host
