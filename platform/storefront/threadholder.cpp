#include "platform/storefront/threadholder.h"

#include <thread>

#include "platform/storefront/onlinecontext.h"

// The thread and its running flag outlive a detached holder: the thread owns them with it.
struct CThreadHolder::Shared {
    std::thread thread;
    std::atomic<bool> running{true};
    std::atomic<int> owners{2};
};

CThreadHolder::~CThreadHolder()
{
    // A holder going away waits for a thread still running, so the thread never outlives what it
    // works on.
    if (shared_ && shared_->thread.joinable()) shared_->thread.join();
    if (shared_ && --shared_->owners == 0) delete shared_;
    shared_ = nullptr;
}

bool CThreadHolder::Start(std::function<void()> routine)
{
    if (shared_) {
        if (shared_->thread.joinable()) shared_->thread.join();
        if (--shared_->owners == 0) delete shared_;
    }
    shared_ = new Shared;
    done = 0;
    Shared* shared = shared_;
    OnlineContext* context = &GetOnlineContext();
    shared->thread = std::thread([shared, context, routine = OnStartersContexts(std::move(routine))]() mutable {
        OnlineContextBinding binding(*context);
        routine();
        shared->running = false;
        if (--shared->owners == 0) delete shared;
    });
    return true;
}

bool CThreadHolder::IsRunning() const
{
    return shared_ && shared_->running;
}

void CThreadHolder::End()
{
    if (endCallback_) endCallback_(endUser_);
    if (shared_ == nullptr || done) return;
    if (detached) {
        shared_->thread.detach();
    } else if (shared_->thread.joinable()) {
        shared_->thread.join();
    }
    if (--shared_->owners == 0) delete shared_;
    shared_ = nullptr;
    done = 1;
}

void CThreadHolder::Wait()
{
    if (shared_ == nullptr || detached) return;
    if (shared_->thread.joinable()) shared_->thread.join();
    if (--shared_->owners == 0) delete shared_;
    shared_ = nullptr;
}
