/*
 * Runs one player-session request at a time as a state machine. A Prepare call holds a new
 * request, the caller fills it in, a Start call launches it, and Poll moves it on until it
 * settles. The Start calls return false only when refused as busy; other failures return true and
 * show in the state and error. The held request, the session ids and a waiting leave live in
 * member_.
 */
#include "platform/sessions/playersessionmanager.h"

#include <cstring>

CPlayerSessionManager::~CPlayerSessionManager()
{
    Finish(false);
    Reset();
}

bool CPlayerSessionManager::RefuseWhileBusy()
{
    // A refusal changes only the error; the state stays, so the running request carries on.
    const int32_t refusal = member_.BusyRefusal(IsIdle());
    if (refusal != 0) error_ = refusal;
    return refusal != 0;
}

void CPlayerSessionManager::Reset()
{
    state_ = 0;
    user_ = 0;
    // User and observer are forgotten too, so both must be set again before the manager is reused.
    observer_ = nullptr;
    error_ = 0;
    member_.Reset();
}

bool CPlayerSessionManager::PrepareJoin()
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    member_.ClearLast();
    if (member_.InSession()) {
        // Already being in a session counts as a handled call: it returns true with the failed
        // state and holds no join request.
        FailWith(-996);
        return true;
    }
    member_.held.Hold(kJoinRequest, std::make_unique<CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer>());
    return true;
}

CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer* CPlayerSessionManager::GetJoinRequest()
{
    return member_.held.As<CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer>(kJoinRequest);
}

bool CPlayerSessionManager::StartJoin()
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    member_.ClearLast();
    if (member_.InSession()) FailWith(-996);
    else if (GetJoinRequest() == nullptr) FailWith(-995);
    else if (user_ == 0) FailWith(-994);
    else return StartRequest();
    return true;
}

bool CPlayerSessionManager::StartRequest()
{
    // If preparation has nothing to wait for, the request starts now; otherwise Poll starts it
    // once the worker is done.
    if (member_.held.BeginPreparation()) StartHeldRequest();
    else state_ = kPreparing;
    return true;
}

void CPlayerSessionManager::StartHeldRequest()
{
    const int32_t failure = member_.held.StartHeld(member_.held.Kind() == kJoinRequest, user_, -987);
    if (failure != 0) FailWith(failure);
    else state_ = kJoining;
}

bool CPlayerSessionManager::PrepareRead()
{
    if (RefuseWhileBusy()) return false;
    member_.held.Hold(kReadRequest, std::make_unique<CNpCppWebApiSessionManagerGetPlayerSession>());
    return true;
}

CNpCppWebApiSessionManagerGetPlayerSession* CPlayerSessionManager::GetReadRequest()
{
    return member_.held.As<CNpCppWebApiSessionManagerGetPlayerSession>(kReadRequest);
}

// Reading needs a user but no membership, so it also works outside a session. It skips the
// preparation step that a join goes through.
bool CPlayerSessionManager::StartRead()
{
    if (RefuseWhileBusy()) return false;
    error_ = 0;
    if (GetReadRequest() == nullptr) FailWith(-984);
    else if (user_ == 0) FailWith(-994);
    else if (!member_.held.Get()->Start(uintptr_t(user_))) FailWith(-983);
    else state_ = kReading;
    return true;
}

bool CPlayerSessionManager::StartLeave()
{
    // While another request runs the leave is only noted, and Poll starts it at the next idle
    // moment.
    if (member_.PutOffLeave(IsIdle())) return true;
    error_ = 0;
    if (!member_.InSession() || user_ == 0) {
        // Chosen before Finish closes the membership, since the choice depends on being in a
        // session. With nothing to leave the state is still kLeft, not kFailed.
        const int32_t code = !member_.InSession() ? -981 : -994;
        state_ = kLeft;
        Finish(false);
        error_ = code;
        return true;
    }
    member_.StartLeave<CNpCppWebApiSessionManagerLeavePlayerSession>(kLeaveRequest, user_);
    state_ = kLeaving;
    return true;
}

void CPlayerSessionManager::Finish(bool keepLast)
{
    member_.Close(keepLast);
}

bool CPlayerSessionManager::Poll()
{
    // Done before the switch, so a leave started here is already polled in this same call.
    if (member_.TakeWaitingLeave(IsIdle())) StartLeave();
    switch (state_) {
    case kPreparing:
        if (!member_.held.WorkerDone()) return true;
        member_.held.StopWorker();
        if (error_ != 0) {
            state_ = kFailed;
            return false;
        }
        member_.held.MarkPreparationFinished();
        StartHeldRequest();
        return true;
    case kJoining: {
        if (member_.held.Get()->Poll()) return true;
        const int32_t result = member_.held.Get()->Result();
        if (result < 0) {
            FailWith(-986);
        } else if (member_.held.Kind() != kJoinRequest) {
            FailWith(-999);
        } else {
            member_.owner = 0;
            // The id is copied out of the request, which Drop releases below.
            SetSessionIdText(member_.sessionId, GetJoinRequest()->SessionId(), false);
            if (user_ != 0) state_ = kJoined;
            else FailWith(-994);
        }
        member_.held.Drop();
        return false;
    }
    // Joining ends with a false return at kJoined, and only the next Poll reaches kInSession.
    // IsIdle excludes kJoined, so callers should wait for the state, not the return value.
    case kJoined: state_ = kInSession; return true;
    case kReading: {
        if (member_.held.Get()->Poll()) return true;
        if (member_.held.Get()->Result() < 0) {
            FailWith(-982);
        } else {
            // The request is valid only during this call, as it is dropped right after. The state
            // is still kReading, so the manager is not idle for the observer.
            if (observer_) observer_->OnPlayerSessionRead(GetReadRequest());
            state_ = kRead;
        }
        member_.held.Drop();
        return false;
    }
    case kLeaving: {
        const std::optional<bool> failed = member_.LeaveFailed();
        // No value means the leave is still running. A failed leave also ends in kLeft, but with
        // -978 and the last session kept.
        if (!failed) return true;
        if (*failed) error_ = -978;
        state_ = kLeft;
        Finish(*failed);
        return false;
    }
    default: return false;
    }
}
