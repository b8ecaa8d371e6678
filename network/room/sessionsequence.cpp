#include "network/room/sessionsequence.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "network/room/sessionclientcontext.h"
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
    std::memcpy(text, decimal, strnlen(decimal, sizeof text - 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sequence

void CSessionSequence::StartCreate()
{
    failedStep = failureCode = 0;
    state = kCreateSteps;
    SessionClient().steps[0].Start();
}

void CSessionSequence::StartPrepare()
{
    failedStep = failureCode = 0;
    state = kPrepareSteps;
    SessionClient().steps[0].Start();
}

void CSessionSequence::StartJoin(int32_t kind)
{
    failedStep = failureCode = 0;
    SessionClient().join.Start(kind);
    state = kJoining;
}

bool CSessionSequence::PollStep(int32_t index, int32_t next)
{
    CSessionStepRequest& step = SessionClient().steps[index];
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
    CSessionClientContext& client = SessionClient();
    switch (state) {
    case kCreateSteps:
    case kPrepareSteps: {
        const int32_t next = state == kCreateSteps ? kCreateStep2 : kPrepareStep2;
        if (!PollStep(0, next)) return false;
        if (state == next) client.steps[1].Start();
        return true;
    }
    case kCreateStep2:
        if (!PollStep(1, kCreating)) return false;
        if (state == kCreating) client.create.Start();
        return true;
    case kPrepareStep2:
        if (!PollStep(1, kDone)) return false;
        return state != kDone;
    case kCreating:
    case kJoining: {
        CSessionRequestRecord& record = state == kCreating ? static_cast<CSessionRequestRecord&>(client.create)
                                                           : static_cast<CSessionRequestRecord&>(client.join);
        const bool busy = state == kCreating ? client.create.Update() : client.join.Update();
        if (busy) return true;
        if (record.result != 0) Fail(state == kCreating ? 4 : 5, record.result);
        else state = kDone;
        return false;
    }
    case kDone:
    case kFailed: return false;
    default: return true;
    }
}

void StartSessionTeardown()
{
    // Each leave starts only from idle: a leave already running is not restarted.
    CSessionClientContext& client = SessionClient();
    client.leaveGame.Start();
    client.leavePlayer.Start();
    CSessionMatch& match = SequenceSessions().Match();
    if (IsMatchRecordBusy(match) || match.HasMatchId()) match.UpdateStatus(4);
}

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
    CSessionClientContext& client = SessionClient();
    bool working = client.leaveGame.Step();
    working = client.leavePlayer.Step() || working;
    if (IsMatchRecordBusy(SequenceSessions().Match())) return true;
    return working;
}

bool IsSessionLeaveBusy() { return UpdateSessionLeave(); }

void EndOnlineSession()
{
    StartSessionTeardown();
    OnlineMenuSessionOpenFlag() = 0;
}

uint8_t& OnlineMenuSessionOpenFlag()
{
    static uint8_t open = 0;
    return open;
}

bool IsOnlineSessionBusy()
{
    CSessionClientContext& client = SessionClient();
    // Every test polls its record, so asking also moves the records on; the order is the menus'.
    if (client.steps[0].Update() || client.steps[1].Update() || client.steps[2].Update()) return true;
    if (client.create.Update() || client.join.Update() || client.create.Update()) return true;
    if (client.search.Update()) return true;
    if (GetRequestWorkerState() != 0) return true;
    if (UpdateSessionLeave()) return true;
    if (client.search.Update()) return true;
    if (GetSignalingP2PPingManager().measurementState == 1) return true;
    if (SequenceSessions().GetJoinedRoomManager().HasActiveMessages()) return true;
    return IsJoinTargetWaiting();
}

void ResetSessionClientRecordsKeepSequence()
{
    CSessionClientContext& client = SessionClient();
    for (CSessionStepRequest& step : client.steps) step.Clear();
    client.create.Clear();
    client.join.Clear();
    client.join.ClearResult();
    client.leaveGame.Clear();
    client.leavePlayer.Clear();
}

void ResetSessionClientRecords()
{
    ResetSessionClientRecordsKeepSequence();
    SessionClient().sequence.Reset();
}

void ResetSessionClientRecordsAndSearch()
{
    ResetSessionClientRecords();
    SessionClient().search.ResetResults();
}

// ---------------------------------------------------------------------------------------------
// Join target

void ResetRoomSearchState() { SessionClient().joinTarget = CSessionJoinTarget(); }

void StartJoinTarget(int32_t mode)
{
    ResetRoomSearchState();
    CSessionJoinTarget& target = SessionClient().joinTarget;
    target.mode = uint8_t(mode);
    if (mode == 1) {
        WritePendingLobbyText(target.text);
        ClearLobbyJoinRequest();
        target.state = CSessionJoinTarget::kReady;
        return;
    }
    GetSteamSessionManager().OpenOverlay();
    SetNowLoadingMessage(900);
    target.state = CSessionJoinTarget::kOverlayOpen;
}

bool UpdateJoinTarget()
{
    CSessionJoinTarget& target = SessionClient().joinTarget;
    if (target.state != CSessionJoinTarget::kOverlayOpen) return false;
    if (!GetSteamSessionManager().IsOverlayActive()) {
        WritePendingLobbyText(target.text);
        target.state = CSessionJoinTarget::kOverlayClosed;
    }
    return true;
}

bool IsJoinTargetReady() { return SessionClient().joinTarget.state == CSessionJoinTarget::kReady; }
bool IsJoinTargetWaiting() { return SessionClient().joinTarget.state == CSessionJoinTarget::kOverlayOpen; }

int32_t& NowLoadingMessageNumber()
{
    static int32_t number = 0;
    return number;
}

void SetNowLoadingMessage(int32_t number) { NowLoadingMessageNumber() = number; }

// ---------------------------------------------------------------------------------------------
// Found sessions

void SelectFoundSession(int32_t position)
{
    const CNpGameSessionRecord* found = GetFoundSession(position);
    SequenceSessions().SetTargetSessionId(found != nullptr ? found->sessionId : nullptr);
}

int32_t GetSessionSearchFoundFlag() { return SessionClient().search.found; }
int32_t GetSessionSearchResult() { return SessionClient().search.result; }
int32_t GetSessionSearchFailKind() { return SessionClient().search.result != 0 ? 6 : 0; }

bool IsFoundSessionExcluded(int32_t position, bool fullTest, bool closedTest)
{
    const CNpGameSessionRecord* found = GetFoundSession(position);
    if (found == nullptr) return false;
    if (fullTest && IsFoundSessionFull(position)) return true;
    return closedTest && IsFoundSessionClosed(position);
}
