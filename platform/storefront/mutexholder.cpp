/*
 * Makes a heap mutex on the first Create and forwards locking to it; before Create and after
 * Destroy, Lock and Unlock answer false and do nothing.
 */
#include "platform/storefront/mutexholder.h"

bool CMutexHolder::Create()
{
    if (mutex_ == nullptr) {
        mutex_ = new CNamedMutex;
        mutex_->Create();
    }
    return true;
}

bool CMutexHolder::Lock()
{
    if (mutex_ == nullptr) return false;
    mutex_->Lock();
    return true;
}

bool CMutexHolder::Unlock()
{
    if (mutex_ == nullptr) return false;
    mutex_->Unlock();
    return true;
}

void CMutexHolder::Destroy()
{
    if (mutex_ == nullptr) return;
    mutex_->Unlock();
    mutex_->Close();
    delete mutex_;
    mutex_ = nullptr;
}
