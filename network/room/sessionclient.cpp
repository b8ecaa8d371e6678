#include "network/room/sessionclient.h"

#include <cstring>
#include <vector>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/networkversion.h"
#include "network/match/sessionsearch.h"
#include "network/room/sessionsequence.h"
#include "network/transport/packetlayer.h"
#include "platform/sessions/sessionmanager.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/steamsession.h"

namespace {

CSessionManager& Sessions() { return GetNetwork().Session(); }

// The joined-room manager's poll adds the members its read finds to the session member list, and
// the start of a create or join clears that list; the receive thread reads the list (its member
// check) under the network mutex. Neither step waits for the receive thread.
bool PollJoinedRoom(CGameSessionJoinedRoomManager& room)
{
    std::lock_guard lock(NetworkMutex());
    return room.Poll();
}

bool StartJoinedRoomCreate(CSessionManager& sessions)
{
    std::lock_guard lock(NetworkMutex());
    return sessions.StartCreate();
}

bool StartJoinedRoomJoin(CSessionManager& sessions)
{
    std::lock_guard lock(NetworkMutex());
    return sessions.StartJoin();
}

// The request's integer attribute entries from a search-attribute block.
void CopyAttributes(CNpSessionAttributes& attributes, const SearchAttributeBlock& block)
{
    attributes.AllocateInts();
    for (int i = 0; i < kSearchAttributeCount; ++i) {
        if (block[i].set) attributes.SetInt(i, block[i].value);
    }
}

// Fills the held create request for the match kind; false for a kind that is neither match kind.
bool FillCreateRequest(CNpCppWebApiSessionManagerCreateGameSession& request, int32_t kind)
{
    SearchAttributeBlock attributes = {};
    std::vector<uint8_t>& properties = request.Properties();
    properties.clear();
    uint8_t block1[1024] = {};
    uint8_t block2[1024] = {};
    size_t length1 = 0;
    size_t length2 = 0;
    if (kind == kSessionRankMatch) {
        request.SetRoomType("RANK_MATCH");
        request.SetMaxPlayers(2);
        GetRankMatchSearchSettings().WriteSearchAttributes(attributes);
        WriteRankMatchProperties(properties);
        bytes::SpanWriter writer(std::span<uint8_t>(block1, sizeof block1));
        length1 = WriteRankMatchSessionData(writer);
    } else if (kind == kSessionPlayerMatch) {
        const CRoomSettingDraft& draft = GetRoomSettingDraft();
        request.SetRoomType("PLAYER_MATCH");
        request.SetMaxPlayers(draft.GetMaxMembers());
        draft.WriteSearchAttributes(attributes);
        draft.WriteProperties(properties);
        GetCurrentRoomSettings().WriteSessionData(block1, &length1, block2, &length2);
    } else {
        return false;
    }
    request.SetLocalUser(1);
    request.SetPlatform();
    request.SetTypeWord(3);
    CopyAttributes(request.Attributes(), attributes);
    if (kind == kSessionPlayerMatch) {
        // The text attribute a player-match search compares its keyword with: a room publishes it
        // empty, so a search without a keyword finds it.
        request.Attributes().AllocateStrings();
        request.Attributes().SetString(0, "");
    }
    request.SetCustomData(0, block1, uint32_t(length1));
    if (kind == kSessionPlayerMatch) request.SetCustomData(1, block2, uint32_t(length2));
    return true;
}

}  // namespace

int32_t JoinedRoomError(const CGameSessionJoinedRoomManager& room)
{
    return room.StatusWord() == -3 ? room.StatusDetail() : room.Error();
}

bool IsJoinedRoomSettled(const CGameSessionJoinedRoomManager& room)
{
    return room.IsIdle();
}

bool IsPlayerSessionSettled(const CPlayerSessionManager& manager)
{
    return manager.IsIdle();
}

// ---------------------------------------------------------------------------------------------
// Steps

bool CSessionStepRequest::Update()
{
    if (state != kFirstFrame && state != kSecondFrame) return false;
    Enter(state == kFirstFrame ? kSecondFrame : kDone);
    result = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Create

void CCreateSessionRequest::Start()
{
    result = detail = 0;
    CSessionManager& sessions = Sessions();
    CGameSessionJoinedRoomManager& room = sessions.GetJoinedRoomManager();
    // A busy or terminating manager refuses with its error set.
    if (!room.PrepareCreate()) return Fail(kFailed, kSessionClientNotStarted, JoinedRoomError(room));
    const int32_t kind = GetMatchSession().onlineMode;
    // When a session is held already the manager keeps its earlier request: only a create request
    // is filled, so a held join request never gets a create's parameters.
    CNpCppWebApiSessionManagerCreateGameSession* request = room.GetCreateRequest();
    if (kind != kSessionRankMatch && kind != kSessionPlayerMatch) return Fail(kFailed, kSessionClientBadKind, 0);
    if (request != nullptr) {
        FillCreateRequest(*request, kind);
        if (!request->ReserveOptions()) return Fail(kFailed, kSessionClientNotStarted, 0);
    }
    // Clears the member list and its maximum, then starts; a prepare error the manager keeps
    // (already in a session, nothing prepared, no user) is reported by the next Update.
    if (!StartJoinedRoomCreate(sessions)) return Fail(kFailed, kSessionClientNotStarted, JoinedRoomError(room));
    Enter(kCreating);
}

bool CCreateSessionRequest::Update()
{
    if (state == kCreated) {
        Enter(kDone);
        result = 0;
        return false;
    }
    if (state != kCreating) return false;
    Tick();
    CGameSessionJoinedRoomManager& room = Sessions().GetJoinedRoomManager();
    PollJoinedRoom(room);
    if (!IsJoinedRoomSettled(room)) return true;
    const int32_t error = JoinedRoomError(room);
    if (error != 0) {
        Fail(kFailed, kSessionClientEndedWithError, error);
        return false;
    }
    Enter(kCreated);
    result = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Join

void CJoinSessionRequest::Start(int32_t kind)
{
    ClearResult();
    if (kind == 1) StartJoinPlayerSession();
    else StartJoinGameSession();
}

void CJoinSessionRequest::StartJoinPlayerSession()
{
    CPlayerSessionManager& players = Sessions().PlayerSessions();
    if (!players.PrepareJoin()) return Fail(kFailed, kSessionClientPlayerJoinNotStarted, players.Error());
    if (CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer* request = players.GetJoinRequest()) {
        request->SetLocalUser(1);
        request->SetWord(1);
        request->SetSessionId(SessionJoinTarget().text);
    }
    if (!players.StartJoin()) return Fail(kFailed, kSessionClientPlayerJoinNotStarted, players.Error());
    Enter(kJoiningPlayerSession);
}

void CJoinSessionRequest::StartGetPlayerSession()
{
    CSessionManager& sessions = Sessions();
    CPlayerSessionManager& players = sessions.PlayerSessions();
    readRejected = false;
    if (!sessions.PreparePlayerSessionRead()) return Fail(kFailed, kSessionClientReadNotStarted, players.Error());
    if (CNpCppWebApiSessionManagerGetPlayerSession* read = players.GetReadRequest()) {
        read->SetSessionId(players.SessionId());
        read->RequestCustomData();
        read->AllocateResponse();
    }
    sessions.SetPlayerSessionReadCallback(&OnPlayerSessionDataRead, 0);
    if (!players.StartRead()) return Fail(kFailed, kSessionClientReadNotStarted, players.Error());
    Enter(kReadingPlayerSession);
}

void OnPlayerSessionDataRead(CPlayerSessionManager* manager, uint32_t)
{
    CNpCppWebApiSessionManagerGetPlayerSession* read = manager->GetReadRequest();
    if (read == nullptr) return;
    Sessions().SetTargetSessionId(manager->SessionId());
    // Another user's lobby data: a body that does not decode leaves the room settings as they
    // were and ends the join as a failed read.
    if (!GetCurrentRoomSettings().ReadDelta(read->Response(), read->ResponseLength())) {
        LogDataError(__func__, __LINE__, "player session %s: room settings do not decode", manager->SessionId());
        SessionJoinRequest().readRejected = true;
    }
}

void CJoinSessionRequest::StartJoinGameSession()
{
    CSessionManager& sessions = Sessions();
    CGameSessionJoinedRoomManager& room = sessions.GetJoinedRoomManager();
    if (!room.PrepareJoin()) return Fail(kFailed, kSessionClientBadKind, JoinedRoomError(room));
    if (CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* request = room.GetJoinRequest()) {
        request->SetLocalUser(1);
        request->SetSessionId(sessions.GetTargetSessionId());
    }
    if (!StartJoinedRoomJoin(sessions)) return Fail(kFailed, kSessionClientBadKind, JoinedRoomError(room));
    Enter(kJoiningGameSession);
}

bool CJoinSessionRequest::Update()
{
    CSessionManager& sessions = Sessions();
    switch (state) {
    case kJoiningPlayerSession: {
        Tick();
        CPlayerSessionManager& players = sessions.PlayerSessions();
        players.Poll();
        if (!IsPlayerSessionSettled(players)) return true;
        if (players.Error() < 0) Fail(kFailed, kSessionClientPlayerJoinFailed, players.Error());
        else if (players.State() == CPlayerSessionManager::kInSession) StartGetPlayerSession();
        else Fail(kFailed, kSessionClientPlayerNotJoined, 0);
        return state != kFailed;
    }
    case kReadingPlayerSession: {
        Tick();
        CPlayerSessionManager& players = sessions.PlayerSessions();
        players.Poll();
        if (!IsPlayerSessionSettled(players)) return true;
        if (players.Error() < 0) {
            Fail(kFailed, kSessionClientReadFailed, players.Error());
            return false;
        }
        if (readRejected) {
            Fail(kFailed, kSessionClientReadFailed, 0);
            return false;
        }
        // The room settings carry the version as one byte: the local version is compared in the
        // same form, so a version of -1 (no version file) meets its own rooms.
        if (GetCurrentRoomSettings().dataVersion == (GetNetworkVersion() & 0xFF)) {
            StartJoinGameSession();
            return state != kFailed;
        }
        // Another data version: the player session stays joined for the caller to leave.
        SteamSessionManager& lobbies = GetSteamSessionManager();
        if (lobbies.IsInLobby()) {
            lobbies.SetCurrentLobby(0);
            Fail(kFailed, kSessionClientPlayerJoinNotStarted, players.Error());
        } else {
            Fail(kFailed, kSessionClientVersionMismatch, players.Error());
        }
        return false;
    }
    case kJoiningGameSession: {
        Tick();
        CGameSessionJoinedRoomManager& room = sessions.GetJoinedRoomManager();
        PollJoinedRoom(room);
        if (!IsJoinedRoomSettled(room)) return true;
        const int32_t error = JoinedRoomError(room);
        if (error == 0) {
            Enter(kJoined);
            result = 0;
        } else {
            const int32_t code = error == -983   ? kSessionClientNotStarted
                                 : error == -984 ? kSessionClientEndedWithError
                                                 : kSessionClientJoinOther;
            Fail(kFailed, code, error);
        }
        return false;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Leave the game session

void CLeaveGameSessionRequest::Start()
{
    if (state != kIdle) return;
    result = detail = 0;
    // A leave may start inside the room's update (a lost owner, the room's leave item), under the
    // room mutex, which comes after the network mutex: the start only looks whether the manager
    // works, and the waiting step polls it.
    if (!Sessions().GetJoinedRoomManager().IsIdle()) Enter(kWaiting);
    else Leave();
}

void CLeaveGameSessionRequest::Leave()
{
    CSessionManager& sessions = Sessions();
    if (!sessions.HasJoinedSession()) {
        Enter(kDone);
        result = 0;
        return;
    }
    // The session manager forgets the signaling session, then the manager leaves (or, while
    // busy, marks the leave to run when it settles).
    sessions.StartLeave();
    Enter(kLeaving);
}

namespace {
// The sequencing's step of a leave request, one a frame: a working leave steps on; a finished one
// goes back to idle; a state past the failure counts as ended with an error.
template <class LeaveRequest>
bool StepLeaveRequest(LeaveRequest& request)
{
    if (request.state == LeaveRequest::kWaiting || request.state == LeaveRequest::kLeaving) {
        request.Update();
        return true;
    }
    if (request.state == LeaveRequest::kDone || request.state == LeaveRequest::kFailed) {
        request.state = 0;
    } else if (request.state > LeaveRequest::kFailed) {
        request.result = kSessionClientEndedWithError;
        request.detail = 0;
        request.Enter(0);
    }
    return false;
}
} // namespace

bool CLeaveGameSessionRequest::Update()
{
    CGameSessionJoinedRoomManager& room = Sessions().GetJoinedRoomManager();
    switch (state) {
    case kWaiting:
        if (!PollJoinedRoom(room)) Leave();
        return true;
    case kLeaving: {
        Tick();
        const bool slots = room.PollRequestSlots();
        if (PollJoinedRoom(room) || slots) return true;
        const int32_t error = JoinedRoomError(room);
        if (error == 0) {
            Enter(kDone);
            result = 0;
        } else {
            Fail(kFailed, kSessionClientNotStarted, error);
        }
        return false;
    }
    default:
        if (state > kFailed) {
            Fail(kFailed, kSessionClientEndedWithError, 0);
            return false;
        }
        return false;
    }
}

bool CLeaveGameSessionRequest::Step() { return StepLeaveRequest(*this); }

// ---------------------------------------------------------------------------------------------
// Leave the player session

void CLeavePlayerSessionRequest::Start()
{
    if (state != kIdle) return;
    result = detail = 0;
    if (!IsPlayerSessionSettled(Sessions().PlayerSessions())) state = kWaiting;
    else LeaveOrFinish();
}

void CLeavePlayerSessionRequest::LeaveOrFinish()
{
    CPlayerSessionManager& players = Sessions().PlayerSessions();
    if (players.SessionId()[0] != 0) {
        players.StartLeave();
        state = kLeaving;
    } else {
        state = kDone;
        result = 0;
    }
}

void CLeavePlayerSessionRequest::Settle()
{
    CSessionManager& sessions = Sessions();
    CPlayerSessionManager& players = sessions.PlayerSessions();
    const int32_t error = players.Error();
    sessions.FinishPlayerSession(error != 0);
    if (error == 0) {
        state = kDone;
        result = 0;
    } else {
        state = kFailed;
        result = kSessionClientNotStarted;
        detail = error;
    }
}

bool CLeavePlayerSessionRequest::Update()
{
    CPlayerSessionManager& players = Sessions().PlayerSessions();
    switch (state) {
    case kWaiting:
        players.Poll();
        if (IsPlayerSessionSettled(players)) LeaveOrFinish();
        return state == kWaiting || state == kLeaving;
    case kLeaving:
        players.Poll();
        if (!IsPlayerSessionSettled(players)) return true;
        Settle();
        return false;
    default:
        if (state > kFailed) {
            state = kFailed;
            result = kSessionClientEndedWithError;
            detail = 0;
        }
        return false;
    }
}

bool CLeavePlayerSessionRequest::Step() { return StepLeaveRequest(*this); }
