// Threads as the program's code expects them: a handle that can be waited on with a time-out and
// closed while the thread still runs.
#pragma once

#include <cstdint>

namespace host {

struct Thread;

using ThreadRoutine = uint32_t (*)(void* parameter);

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0x0u;
constexpr uint32_t WAIT_TIMEOUT = 0x102u;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// Starts the routine on a new thread. Null when it could not be started. The id is written when
// the pointer is given.
Thread* CreateThread(ThreadRoutine routine, void* parameter, uint32_t* threadId);

// WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT when the time-out passed first,
// WAIT_FAILED for a null handle.
uint32_t WaitForThread(Thread* thread, uint32_t timeoutMs);

// The routine's result once it has ended; false while it runs.
bool GetThreadExitCode(Thread* thread, uint32_t* exitCode);

// Closes the handle; the thread runs on to its end. False for null.
bool CloseThread(Thread* thread);

}  // namespace host
