// The mutex holder the online flows lock their shared records with.
#pragma once

#include "platform/system/namedmutex.h"

// A pointer to a heap mutex named after its holder, made on first use.
class CMutexHolder {
public:
    ~CMutexHolder() { Destroy(); }
    bool Create();
    bool Lock();
    bool Unlock();
    void Destroy();
    [[nodiscard]] bool Exists() const { return mutex_ != nullptr; }

private:
    CNamedMutex* mutex_ = nullptr;
};
