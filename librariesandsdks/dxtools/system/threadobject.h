// A thin holder of one thread: its handle, id, routine and parameter.
#pragma once

#include <cstdint>

#include "host/thread.h"

struct CThreadObject {
    using Routine = host::ThreadRoutine;

    host::Thread* handle = nullptr;
    uint32_t threadId = 0;
    Routine routine = nullptr;
    void* parameter = nullptr;

    // Starts the thread. 0 when one runs already (handle held) or no routine is known; a non-null
    // routine or parameter replaces the stored one. 1 when a handle was made.
    int32_t Start(Routine newRoutine, void* newParameter);
    // Stores the routine only while no thread handle exists.
    void SetRoutine(Routine newRoutine);
    // Waits without time-out for the thread's end.
    void Join();
    // -1 without a handle, 0 once the thread has ended, 1 while it runs.
    int32_t GetState() const;
    // Closes and clears the handle; clears the id and the parameter. 1 when a handle was closed.
    int32_t Close();
    void Release();
};
