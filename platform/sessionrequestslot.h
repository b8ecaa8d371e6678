// The one storefront request a session manager holds at a time, with its kind, and the
// preparation worker that runs once before a manager's first request. The game-session room and
// the player session each hold one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/npwebapi.h"

class CSessionRequestSlot {
public:
    CSessionRequestSlot() = default;
    ~CSessionRequestSlot() { StopWorker(); }
    CSessionRequestSlot(const CSessionRequestSlot&) = delete;
    CSessionRequestSlot& operator=(const CSessionRequestSlot&) = delete;

    // Ends the request held before, then holds this one.
    void Hold(int32_t kind, std::unique_ptr<CNpCppWebApiBase> request);
    // Ends and frees the request; with keepKind the kind still tells what it was.
    void Drop(bool keepKind = false);
    [[nodiscard]] CNpCppWebApiBase* Get() const { return request_.get(); }
    [[nodiscard]] int32_t Kind() const { return kind_; }
    // The request as its own type when it is of that kind, else none.
    template <class T>
    [[nodiscard]] T* As(int32_t kind) const
    {
        return kind_ == kind ? static_cast<T*>(request_.get()) : nullptr;
    }

    // The preparation worker has no work of its own: the first request starts once it has ended.
    // True when it already ended (start the request now); else it is started.
    bool BeginPreparation();
    // Starts the held request for the user: 0 when it started, -999 for a kind the manager does
    // not start this way, -995 without a request, else startFailure.
    [[nodiscard]] int32_t StartHeld(bool kindAccepted, int32_t user, int32_t startFailure);
    [[nodiscard]] bool WorkerDone() const { return workerDone_; }
    void MarkPreparationFinished();
    void StopWorker();
    void ClearJobWords();
    void ResetPreparation();

private:
    int32_t kind_ = 0;
    std::unique_ptr<CNpCppWebApiBase> request_;
    std::atomic<bool> workerDone_{false};
    std::thread worker_;
    bool workerFinished_ = false;
    int32_t jobWords_[3] = {-1, -1, -1};
};

// A new request is refused while a leave waits (-998) or another request runs (-997); 0 lets it go.
[[nodiscard]] inline int32_t SessionBusyRefusal(bool leavePending, bool idle)
{
    if (leavePending) return -998;
    return idle ? 0 : -997;
}
