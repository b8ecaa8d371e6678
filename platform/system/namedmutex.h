// A mutex private to the process, named with the "%p" text of the address of its holder, so each
// holder names a mutex of its own.
#pragma once

#include "host/sync.h"

class CNamedMutex {
public:
    // Creates an unowned mutex named with the holder's own address; the handle stays null when
    // creation fails. Returns the holder.
    CNamedMutex* Create();
    // Waits without limit for the mutex.
    void Lock();
    void Unlock();
    // Closes the handle; accepts a holder already closed.
    void Close();
    [[nodiscard]] host::Mutex* Handle() const { return handle_; }

private:
    host::Mutex* handle_ = nullptr;
};
