/*
 * Chains the session client's requests for the online menus: a Start method launches the first
 * request and sets the state, and Update polls the current request and launches the next when it
 * ends without error. A failing request leads to Fail, which starts the teardown and keeps the
 * step and its code for the menus. Teardown is only started there and finishes through later
 * UpdateSessionLeave calls. The remaining functions poll all activity for the menus, reset the
 * records, and keep the join target, which has a small state of its own.
 */
#include "network/room/sessionsequence.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "network/room/sessionclient.h"
#include "network/room/sessionsearchclient.h"
#include "network/transport/requestworker.h"
#include "platform/sessions/sessionmanager.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

CSessionManager& SequenceSessions() { return GetNetwork().Session(); }

bool IsMatchRecordBusy(const CSessionMatch& match)
{
    const int32_t s = match.State();
    return s == 1 || s == 3 || s == 5;
}

// The decimal text of the lobby id the storefront lobby layer holds as its pending invitation.
void WritePendingLobbyText(char (&text)[37])
{
    char decimal[61] = {};
    std::snprintf(decimal, sizeof decimal, "%" PRIu64, PendingLobbyId());
    std::memset(text, 0, sizeof text);
    // A 64-bit number has at most 20 digits, so it fits; the cap at 36 and the cleared buffer keep
    // a terminating zero in any case.
    std::memcpy(text, decimal, strnlen(decimal, sizeof text - 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sequence

void CSessionSequence::StartCreate()
{
    failedStep = failureCode = 0;
    state = kCreateSteps;
    SessionStepRequests()[0].Start();
}

// Runs the same first two steps as StartCreate but under its own states, because it ends after
// step 1 without creating a session.
void CSessionSequence::StartPrepare()
{
    failedStep = failureCode = 0;
    state = kPrepareSteps;
    SessionStepRequests()[0].Start();
}

// A join has no steps before it: its request starts here, and Update only waits for it to end.
void CSessionSequence::StartJoin(int32_t kind)
{
    failedStep = failureCode = 0;
    SessionJoinRequest().Start(kind);
    state = kJoining;
}

// Has three outcomes: true with the state unchanged while the step runs, true with the state at
// next once it has succeeded, and false after a failure. Callers therefore compare the state to
// tell running from finished. Steps are reported from 1, so a failure at index 1 is recorded as
// step 2.
bool CSessionSequence::PollStep(int32_t index, int32_t next)
{
    CSessionStepRequest& step = SessionStepRequests()[index];
    if (step.Update()) return true;
    if (step.result != 0) {
        Fail(index + 1, step.result);
        return false;
    }
    state = next;
    return true;
}

bool CSessionSequence::Update()
{
    switch (state) {
    case kCreateSteps:
    case kPrepareSteps: {
        const int32_t next = state == kCreateSteps ? kCreateStep2 : kPrepareStep2;
        if (!PollStep(0, next)) return false;
        // True only in the call in which step 0 ended, so step 1 is started exactly once.
        if (state == next) SessionStepRequests()[1].Start();
        return true;
    }
    case kCreateStep2:
        if (!PollStep(1, kCreating)) return false;
        if (state == kCreating) SessionCreateRequest().Start();
        return true;
    case kPrepareStep2:
        if (!PollStep(1, kDone)) return false;
        // Reports the end in the same call in which step 1 succeeds.
        return state != kDone;
    case kCreating:
    case kJoining: {
        CCreateSessionRequest& create = SessionCreateRequest();
        CJoinSessionRequest& join = SessionJoinRequest();
        // Both requests are viewed as their common record, so the result test below serves either
        // one. The casts give the two branches one type.
        CSessionRequestRecord& record = state == kCreating ? static_cast<CSessionRequestRecord&>(create)
                                                           : static_cast<CSessionRequestRecord&>(join);
        const bool busy = state == kCreating ? create.Update() : join.Update();
        if (busy) return true;
        // Steps use 1 and 2, so 4 for creating and 5 for joining stay distinct from them.
        if (record.result != 0) Fail(state == kCreating ? 4 : 5, record.result);
        else state = kDone;
        return false;
    }
    case kDone:
    case kFailed: return false;
    // kIdle lands here as well: only kDone and kFailed report an end.
    default: return true;
    }
}

void StartSessionTeardown()
{
    // Each leave starts only from idle: a leave already running is not restarted.
    SessionLeaveGameRequest().Start();
    SessionLeavePlayerRequest().Start();
    CSessionMatch& match = SequenceSessions().Match();
    if (IsMatchRecordBusy(match) || match.HasMatchId()) match.UpdateStatus(4);
}

// The code arrives by value, so starting the teardown first cannot change what is recorded. The
// state becomes kFailed at once, while the leaves may still be running.
void CSessionSequence::Fail(int32_t step, int32_t code)
{
    StartSessionTeardown();
    failedStep = step;
    state = kFailed;
    failureCode = code;
}

// ---------------------------------------------------------------------------------------------
// Leaving and ending

bool UpdateSessionLeave()
{
    bool working = SessionLeaveGameRequest().Step();
    // Step stands before the ||, so the player session's leave advances even while the game
    // session's leave is still working.
    working = SessionLeavePlayerRequest().Step() || working;
    if (IsMatchRecordBusy(SequenceSessions().Match())) return true;
    return working;
}

// Asking also advances both leaves by one step.
bool IsSessionLeaveBusy() { return UpdateSessionLeave(); }

// Only starts the leaving; UpdateSessionLeave has to be called until it returns false.
void EndOnlineSession()
{
    StartSessionTeardown();
    OnlineMenuSessionOpenFlag() = 0;
}

bool IsOnlineSessionBusy()
{
    // Every test polls its record, so asking also moves the records on; the order is the menus'.
    const std::span<CSessionStepRequest, 3> steps = SessionStepRequests();
    CCreateSessionRequest& create = SessionCreateRequest();
    // The first busy record ends the call, and those behind it are not polled in that call. With
    // step 0 running, steps 1 and 2 are left alone. False therefore means that every test passed
    // within one call.
    if (steps[0].Update() || steps[1].Update() || steps[2].Update()) return true;
    if (create.Update() || SessionJoinRequest().Update() || create.Update()) return true;
    if (SessionSearch().Update()) return true;
    if (GetRequestWorkerState() != RequestWorkerState::kIdle) return true;
    if (UpdateSessionLeave()) return true;
    if (SessionSearch().Update()) return true;
    if (!GetSignalingP2PPingManager().IsMeasurementSettled()) return true;
    if (SequenceSessions().GetJoinedRoomManager().HasActiveMessages()) return true;
    return IsJoinTargetWaiting();
}

// Leaves the sequence's state, failed step and failure code readable after the requests themselves
// are cleared.
void ResetSessionClientRecordsKeepSequence()
{
    for (CSessionStepRequest& step : SessionStepRequests()) step.Clear();
    SessionCreateRequest().Clear();
    SessionJoinRequest().Clear();
    SessionJoinRequest().ClearResult();
    SessionLeaveGameRequest().Clear();
    SessionLeavePlayerRequest().Clear();
}

void ResetSessionClientRecords()
{
    ResetSessionClientRecordsKeepSequence();
    SessionSequence().Reset();
}

// ---------------------------------------------------------------------------------------------
// Join target

void ResetRoomSearchState() { SessionJoinTarget() = CSessionJoinTarget(); }

// Mode 1 takes the pending lobby at once and is ready on return. Any other mode opens the overlay
// and waits for UpdateJoinTarget to see it close.
void StartJoinTarget(int32_t mode)
{
    ResetRoomSearchState();
    CSessionJoinTarget& target = SessionJoinTarget();
    target.mode = uint8_t(mode);
    if (mode == 1) {
        // The lobby id is copied into the target before the join request is cleared.
        WritePendingLobbyText(target.text);
        ClearLobbyJoinRequest();
        target.state = CSessionJoinTarget::kReady;
        return;
    }
    GetSteamSessionManager().OpenOverlay();
    SetNowLoadingMessage(900);
    target.state = CSessionJoinTarget::kOverlayOpen;
}

// Still returns true in the call that notices the closed overlay, and false from the next one on.
// This path ends in kOverlayClosed, so IsJoinTargetReady stays false for it.
bool UpdateJoinTarget()
{
    CSessionJoinTarget& target = SessionJoinTarget();
    if (target.state != CSessionJoinTarget::kOverlayOpen) return false;
    if (!GetSteamSessionManager().IsOverlayActive()) {
        WritePendingLobbyText(target.text);
        target.state = CSessionJoinTarget::kOverlayClosed;
    }
    return true;
}

bool IsJoinTargetReady() { return SessionJoinTarget().state == CSessionJoinTarget::kReady; }
bool IsJoinTargetWaiting() { return SessionJoinTarget().state == CSessionJoinTarget::kOverlayOpen; }

void SetNowLoadingMessage(int32_t number) { NowLoadingMessageNumber() = number; }

// ---------------------------------------------------------------------------------------------
// Found sessions

void SelectFoundSession(int32_t position)
{
    const CNpGameSessionRecord* found = GetFoundSession(position);
    SequenceSessions().SetTargetSessionId(found != nullptr ? found->sessionId : nullptr);
}

int32_t GetSessionSearchFoundFlag() { return SessionSearch().found; }
int32_t GetSessionSearchResult() { return SessionSearch().result; }
// Continues the sequence's step numbers: 1 and 2 for the steps, 4 for creating, 5 for joining and
// 6 for a failed search.
int32_t GetSessionSearchFailKind() { return SessionSearch().result != 0 ? 6 : 0; }

bool IsFoundSessionExcluded(int32_t position, bool fullTest, bool closedTest)
{
    const CNpGameSessionRecord* found = GetFoundSession(position);
    // False means only that no test excluded the position; it does not prove that a session exists
    // there.
    if (found == nullptr) return false;
    if (fullTest && IsFoundSessionFull(position)) return true;
    return closedTest && IsFoundSessionClosed(position);
}
