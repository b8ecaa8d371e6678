// The local user's membership in one player session: join, read and leave, each one request held at
// a time, with a pending leave that runs at the next idle moment. A preparation worker runs before
// the first request, as in the joined-room manager; it does no work of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sessions/playersession.h"
#include "platform/sessions/sessionrequestslot.h"

class CPlayerSessionCallbackFuncs {
public:
    virtual ~CPlayerSessionCallbackFuncs() = default;
    virtual void OnPlayerSessionRead(CNpCppWebApiSessionManagerGetPlayerSession* request) = 0;
};

class CPlayerSessionManager {
public:
    enum : int32_t { kIdle = 0, kPreparing = 1, kJoining = 2, kJoined = 3, kInSession = 4, kReading = 5,
                     kRead = 6, kLeaving = 7, kLeft = 8, kFailed = 9 };

    CPlayerSessionManager() { Reset(); }
    ~CPlayerSessionManager();
    CPlayerSessionManager(const CPlayerSessionManager&) = delete;
    CPlayerSessionManager& operator=(const CPlayerSessionManager&) = delete;

    void SetUser(int32_t user) { user_ = user; }
    void SetObserver(CPlayerSessionCallbackFuncs* observer) { observer_ = observer; }
    bool PrepareJoin();
    CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer* GetJoinRequest();
    bool StartJoin();
    bool StartRequest();
    bool PrepareRead();
    CNpCppWebApiSessionManagerGetPlayerSession* GetReadRequest();
    bool StartRead();
    bool StartLeave();
    void Finish(bool keepLast);
    void Abandon(bool keepLast)
    {
        state_ = kIdle;
        Finish(keepLast);
    }
    void FinishAndReset()
    {
        Finish(false);
        Reset();
    }
    void Reset();
    bool Poll();

    [[nodiscard]] const char* SessionId() const { return member_.sessionId; }
    [[nodiscard]] const char* LastSessionId() const { return member_.lastSessionId; }
    [[nodiscard]] bool LastOwner() const { return member_.lastOwner != 0; }
    [[nodiscard]] int32_t State() const { return state_; }
    // No request of its own runs: not preparing, joining, reading or leaving.
    [[nodiscard]] bool IsIdle() const
    {
        return state_ == kIdle || state_ == kInSession || state_ == kRead || state_ == kLeft || state_ == kFailed;
    }
    [[nodiscard]] int32_t Error() const { return error_; }
    [[nodiscard]] bool LeavePending() const { return member_.leavePending; }

private:
    // Kinds of the held request.
    enum : int32_t { kJoinRequest = 2, kReadRequest = 3, kLeaveRequest = 4 };

    bool RefuseWhileBusy();
    void StartHeldRequest();
    void FailWith(int32_t code)
    {
        error_ = code;
        state_ = kFailed;
    }

    int32_t state_ = 0;
    int32_t user_ = 0;
    CPlayerSessionCallbackFuncs* observer_ = nullptr;
    int32_t error_ = 0;
    CSessionMembership member_;
};
