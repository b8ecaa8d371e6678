/*
 * Implements mutexes whose handles share one state object, so two handles opened under one name
 * contend for the same ownership. Creation looks the name up in a registry under g_registryMutex,
 * while waiting and releasing use only the shared state and its own lock. Closing counts the
 * handles down and drops the name with the last one. The registry lock is given up before a wait,
 * so a blocked waiter does not stop others from opening or closing mutexes.
 */
#include "host/sync.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "host/thread.h"

namespace host {
namespace {

// mutex guards owner and depth; g_registryMutex guards handles and name. owner counts only while
// depth is above zero.
struct MutexState {
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    uint32_t depth = 0;
    std::string name;
    uint32_t handles = 0;
};

std::mutex g_registryMutex;
std::map<std::string, std::shared_ptr<MutexState>> g_registry;

}  // namespace

struct Mutex {
    std::shared_ptr<MutexState> state;
};

Mutex* CreateMutex(const char* name, bool initialOwner, bool* alreadyExisted)
{
    std::shared_ptr<MutexState> state;
    bool existed = false;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        if (name != nullptr && name[0] != '\0') {
            auto found = g_registry.find(name);
            if (found != g_registry.end()) {
                state = found->second;
                existed = true;
            } else {
                state = std::make_shared<MutexState>();
                state->name = name;
                g_registry.emplace(name, state);
            }
        } else {
            state = std::make_shared<MutexState>();
        }
        // Counted under the registry lock, so that a close on another thread cannot erase the name
        // between the lookup and this step.
        ++state->handles;
    }
    if (alreadyExisted != nullptr) {
        *alreadyExisted = existed;
    }
    auto* mutex = new Mutex{state};
    if (initialOwner && !existed) {
        WaitForMutex(mutex, INFINITE);
    }
    return mutex;
}

uint32_t WaitForMutex(Mutex* mutex, uint32_t timeoutMs)
{
    if (mutex == nullptr) {
        return WAIT_FAILED;
    }
    MutexState& state = *mutex->state;
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(state.mutex);
    // The owner passes straight through: its second wait raises depth from 1 to 2, and two
    // releases are then needed.
    auto free = [&] { return state.depth == 0 || state.owner == self; };
    // INFINITE is a marker, not a number of milliseconds, so it takes the untimed wait. A time-out
    // of 0 tests once and returns.
    if (timeoutMs == INFINITE) {
        state.released.wait(lock, free);
    } else if (!state.released.wait_for(lock, std::chrono::milliseconds(timeoutMs), free)) {
        return WAIT_TIMEOUT;
    }
    state.owner = self;
    ++state.depth;
    return WAIT_OBJECT_0;
}

bool ReleaseMutex(Mutex* mutex)
{
    if (mutex == nullptr) {
        return false;
    }
    MutexState& state = *mutex->state;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.depth == 0 || state.owner != std::this_thread::get_id()) {
            return false;
        }
        if (--state.depth == 0) {
            state.owner = std::thread::id();
        }
    }
    // Waiters are woken after inner releases too; they find depth still above zero and sleep on.
    state.released.notify_all();
    return true;
}

bool CloseMutex(Mutex* mutex)
{
    if (mutex == nullptr) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        // An unnamed mutex was never registered. The erase drops only the registry's reference;
        // the state itself goes with the handle deleted below.
        if (--mutex->state->handles == 0 && !mutex->state->name.empty()) {
            g_registry.erase(mutex->state->name);
        }
    }
    delete mutex;
    return true;
}

}  // namespace host
