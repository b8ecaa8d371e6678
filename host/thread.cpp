/*
 * Starts threads behind handles that can be waited on with a time-out. Each worker is detached and
 * shares a ThreadState with its handle; when the routine returns, the worker stores the exit code,
 * sets finished and wakes the waiters. Waiting and reading the exit code look only at that state,
 * so one thread's end can be waited for repeatedly and from several threads.
 */
#include "host/thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace host {
namespace {

// finished and exitCode change together, once, under mutex.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    uint32_t exitCode = 0;
};

std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;

}  // namespace

struct Thread {
    std::shared_ptr<ThreadState> state;
};

Thread* CreateThread(ThreadRoutine routine, void* parameter, uint32_t* threadId)
{
    if (routine == nullptr) {
        return nullptr;
    }
    auto state = std::make_shared<ThreadState>();
    // Taken before the start, so a start that fails still uses up an id.
    const uint32_t id = g_nextThreadId.fetch_add(1);
    try {
        // The captured copy of the shared_ptr keeps the state alive when the handle is closed
        // before the routine ends.
        std::thread worker([state, routine, parameter, id] {
            t_threadId = id;
            const uint32_t code = routine(parameter);
            {
                // Without the lock, a waiter could find finished false, miss the notification and
                // then sleep on.
                std::lock_guard<std::mutex> lock(state->mutex);
                state->finished = true;
                state->exitCode = code;
            }
            state->ended.notify_all();
        });
        // The handle, not the std::thread, tracks the thread's end, so a handle can be closed
        // while the thread runs on.
        worker.detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    if (threadId != nullptr) {
        *threadId = id;
    }
    return new Thread{state};
}

uint32_t WaitForThread(Thread* thread, uint32_t timeoutMs)
{
    if (thread == nullptr) {
        return WAIT_FAILED;
    }
    ThreadState& state = *thread->state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (timeoutMs == INFINITE) {
        // The predicate covers spurious wake-ups and a thread that ended before the wait began.
        state.ended.wait(lock, [&] { return state.finished; });
        return WAIT_OBJECT_0;
    }
    const bool done = state.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state.finished; });
    return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool GetThreadExitCode(Thread* thread, uint32_t* exitCode)
{
    if (thread == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(thread->state->mutex);
    // exitCode stays untouched while the thread runs, so only the return value tells a result of 0
    // from no result yet.
    if (!thread->state->finished) {
        return false;
    }
    if (exitCode != nullptr) {
        *exitCode = thread->state->exitCode;
    }
    return true;
}

bool CloseThread(Thread* thread)
{
    if (thread == nullptr) {
        return false;
    }
    delete thread;
    return true;
}

}  // namespace host
