/*
 * Runs one player-session request at a time, a join, a read or a leave, as a state machine that
 * Poll advances. A Prepare call puts the request in held_, the caller fills it in, the matching
 * Start call checks and starts it, and Poll later collects the result and frees the request. A
 * leave needs no Prepare call, and one asked for during other work waits in leavePending_ until
 * Poll finds the manager idle.
 */
#include "platform/playersessionmanager.h"

#include <cstring>

CPlayerSessionManager::~CPlayerSessionManager()
{
    // Finish joins the worker first; Reset by itself only clears fields and drops the request.
    Finish(false);
    Reset();
}

bool CPlayerSessionManager::RefuseWhileBusy()
{
    const int32_t refusal = SessionBusyRefusal(leavePending_, IsIdle());
    if (refusal != 0) error_ = refusal;
    return refusal != 0;
}

void CPlayerSessionManager::Reset()
{
    state_ = 0;
    user_ = 0;
    observer_ = nullptr;
    error_ = 0;
    held_.ResetPreparation();
    std::memset(parameterBlock_, 0, sizeof parameterBlock_);
    owner_ = lastOwner_ = 0;
    std::memset(sessionId_, 0, sizeof sessionId_);
    std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    leavePending_ = false;
    held_.Drop();
}

// True means only that the manager was not busy: with a session id already stored the call goes to
// FailWith with -996 and still returns true.
bool CPlayerSessionManager::PrepareJoin()
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    lastOwner_ = 0;
    std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    if (sessionId_[0] != 0) {
        FailWith(-996);
        return true;
    }
    held_.Hold(kJoinRequest, std::make_unique<CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer>());
    return true;
}

CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer* CPlayerSessionManager::GetJoinRequest()
{
    return held_.As<CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer>(kJoinRequest);
}

bool CPlayerSessionManager::StartJoin()
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    lastOwner_ = 0;
    std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    if (sessionId_[0] != 0) FailWith(-996);
    else if (GetJoinRequest() == nullptr) FailWith(-995);
    else if (user_ == 0) FailWith(-994);
    else return StartRequest();
    return true;
}

// The first request goes by way of kPreparing and Poll starts it once the worker has ended; after
// that, requests start here at once.
bool CPlayerSessionManager::StartRequest()
{
    if (held_.BeginPreparation()) StartHeldRequest();
    else state_ = kPreparing;
    return true;
}

void CPlayerSessionManager::StartHeldRequest()
{
    const int32_t failure = held_.StartHeld(held_.Kind() == kJoinRequest, user_, -987);
    if (failure != 0) FailWith(failure);
    else state_ = kJoining;
}

bool CPlayerSessionManager::PrepareRead()
{
    if (RefuseWhileBusy()) return false;
    held_.Hold(kReadRequest, std::make_unique<CNpCppWebApiSessionManagerGetPlayerSession>());
    return true;
}

CNpCppWebApiSessionManagerGetPlayerSession* CPlayerSessionManager::GetReadRequest()
{
    return held_.As<CNpCppWebApiSessionManagerGetPlayerSession>(kReadRequest);
}

bool CPlayerSessionManager::StartRead()
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    // An empty slot or a held join makes GetReadRequest null and ends in -984. A read does not go
    // through the preparation worker.
    if (GetReadRequest() == nullptr) FailWith(-984);
    else if (user_ == 0) FailWith(-994);
    else if (!held_.Get()->Start(uintptr_t(user_))) FailWith(-983);
    else state_ = kReading;
    return true;
}

bool CPlayerSessionManager::StartLeave()
{
    if (leavePending_) return true;
    if (!IsIdle()) {
        leavePending_ = true;
        return true;
    }
    error_ = 0;
    if (sessionId_[0] == 0 || user_ == 0) {
        const int32_t code = sessionId_[0] == 0 ? -981 : -994;
        state_ = kLeft;
        Finish(false);
        error_ = code;
        return true;
    }
    auto leave = std::make_unique<CNpCppWebApiSessionManagerLeavePlayerSession>();
    leave->SetSessionId(sessionId_);
    held_.Hold(kLeaveRequest, std::move(leave));
    // The id and owner move to the last-session fields before they are cleared, so Finish can keep
    // them when the leave fails.
    std::memcpy(lastSessionId_, sessionId_, sizeof lastSessionId_);
    lastOwner_ = owner_;
    std::memset(sessionId_, 0, sizeof sessionId_);
    owner_ = 0;
    std::memset(parameterBlock_, 0, sizeof parameterBlock_);
    held_.Get()->Start(uintptr_t(user_));
    state_ = kLeaving;
    return true;
}

void CPlayerSessionManager::Finish(bool keepLast)
{
    leavePending_ = false;
    held_.StopWorker();
    held_.Drop();
    std::memset(parameterBlock_, 0, sizeof parameterBlock_);
    held_.ClearJobWords();
    owner_ = 0;
    std::memset(sessionId_, 0, sizeof sessionId_);
    if (!keepLast) {
        lastOwner_ = 0;
        std::memset(lastSessionId_, 0, sizeof lastSessionId_);
    }
}

bool CPlayerSessionManager::Poll()
{
    if (IsIdle() && leavePending_) {
        // Cleared first, because StartLeave returns at once while the flag is set.
        leavePending_ = false;
        StartLeave();
    }
    switch (state_) {
    case kPreparing:
        if (!held_.WorkerDone()) return true;
        // WorkerDone is already true, so this join does not hold up the poll for long.
        held_.StopWorker();
        if (error_ != 0) {
            state_ = kFailed;
            return false;
        }
        held_.MarkPreparationFinished();
        StartHeldRequest();
        return true;
    case kJoining: {
        if (held_.Get()->Poll()) return true;
        const int32_t result = held_.Get()->Result();
        if (result < 0) {
            FailWith(-986);
        } else if (held_.Kind() != kJoinRequest) {
            FailWith(-999);
        } else {
            owner_ = 0;
            // Read before the Drop below frees the request; an id longer than 36 characters is
            // cut, not refused.
            SetSessionIdText(sessionId_, GetJoinRequest()->SessionId(), false);
            if (user_ != 0) state_ = kJoined;
            else FailWith(-994);
        }
        held_.Drop();
        return false;
    }
    // The joined state lasts until the next poll, so a caller can see it before it becomes
    // kInSession.
    case kJoined: state_ = kInSession; return true;
    case kReading: {
        if (held_.Get()->Poll()) return true;
        if (held_.Get()->Result() < 0) {
            FailWith(-982);
        } else {
            // The observer may use the request only during this call, since Drop frees it right
            // after.
            if (observer_) observer_->OnPlayerSessionRead(GetReadRequest());
            state_ = kRead;
        }
        held_.Drop();
        return false;
    }
    case kLeaving: {
        CNpCppWebApiBase* leave = held_.Get();
        if (leave && leave->Poll()) return true;
        const int32_t result = leave ? leave->Result() : 0;
        // A result of -9988 counts as a leave that worked; other negative results make Finish keep
        // the last session's id and owner.
        const bool failed = result < 0 && result != -9988;
        if (failed) error_ = -978;
        state_ = kLeft;
        Finish(failed);
        return false;
    }
    default: return false;
    }
}
