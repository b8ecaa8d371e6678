#include "platform/system/namedmutex.h"

#include <cstdio>

#include "host/thread.h"

CNamedMutex* CNamedMutex::Create()
{
    char name[256];
    std::snprintf(name, sizeof(name), "%p", static_cast<void*>(this));
    handle_ = host::CreateMutex(name, false, nullptr);
    return this;
}

void CNamedMutex::Lock()
{
    host::WaitForMutex(handle_, host::INFINITE);
}

void CNamedMutex::Unlock()
{
    host::ReleaseMutex(handle_);
}

void CNamedMutex::Close()
{
    host::CloseMutex(handle_);
    handle_ = nullptr;
}
