// The one storefront request a session manager holds at a time, with its kind, and the
// preparation worker that runs once before a manager's first request; and the membership around
// it: the joined session, the one left last, and a leave asked for while a request ran. The
// game-session room and the player session each hold one membership.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "platform/sessions/gamesession.h"
#include "platform/storefront/npwebapi.h"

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

// The session a manager's user is in, the one it left last, and the leave that waits for the
// running request to end. The manager's own state machine says when each step runs.
class CSessionMembership {
public:
    // A new request is refused while a leave waits (-998) or another request runs (-997); 0 lets
    // it go.
    [[nodiscard]] int32_t BusyRefusal(bool idle) const
    {
        if (leavePending) return -998;
        return idle ? 0 : -997;
    }
    [[nodiscard]] bool InSession() const { return sessionId[0] != 0; }
    // A leave asked for while a request runs waits for it: true when it was put off (or one
    // already waits), false when the leave may run now.
    bool PutOffLeave(bool idle);
    // At an idle moment the waiting leave is taken (true), to be run now.
    bool TakeWaitingLeave(bool idle);
    // Starts the leave request for the session and keeps the session as the one left last.
    template <class Leave>
    void StartLeave(int32_t kind, int32_t user)
    {
        auto leave = std::make_unique<Leave>();
        leave->SetSessionId(sessionId);
        KeepAsLast();
        leave->Start(uintptr_t(user));
        held.Hold(kind, std::move(leave));
    }
    // While the held leave runs, none; then whether it failed (a leave of a session that was gone
    // already, -9988, did not).
    [[nodiscard]] std::optional<bool> LeaveFailed();
    // Ends the held request and its worker and forgets the session (with keepLast, not the one
    // left last).
    void Close(bool keepLast);
    void ClearLast();
    void Reset();

    CSessionRequestSlot held;
    bool leavePending = false;
    uint8_t owner = 0;
    CNpSessionIdText sessionId = {};
    uint8_t lastOwner = 0;
    CNpSessionIdText lastSessionId = {};
    uint8_t parameterBlock[32] = {};

private:
    void KeepAsLast();
};
