/*
 * Ties one user's session parts together by passing events between them. SetUserContext makes this
 * object the observer of the player-session and joined-room managers, and RegisterSignaling does
 * the same for signaling, so both must run before events are expected. Once the room's members are
 * read, the lobby id is kept in signalingSessionId_; connection events with that id change the
 * member list, and those with another id go to the signaling observer. Update drives the
 * background work, and Shutdown ends it.
 */
#include "platform/sessions/sessionmanager.h"

#include <cstdlib>
#include <cstring>

#include "platform/storefront/steamsession.h"

CSessionManager::CSessionManager() = default;

CSessionManager::~CSessionManager()
{
    Shutdown();
    match_.ClearAll();
    search_.Destroy();
    playerSessions_.Finish(false);
    playerSessions_.Reset();
}

void CSessionManager::OnPlayerSessionRead(CNpCppWebApiSessionManagerGetPlayerSession*)
{
    if (readCallback_) readCallback_(&playerSessions_, readUser_);
}

void CSessionManager::OnMembersRead()
{
    // The old id goes first: if the new session id does not parse, connection events pass to the
    // observer and leave the member list alone.
    signalingSessionId_ = kNoSession;
    ConnectSignalingSession(joinedRoom_.SessionId());
}

void CSessionManager::ConnectSignalingSession(const char* sessionId)
{
    uint64_t lobby = 0;
    if (!ParseSessionLobbyId(sessionId, &lobby)) return;
    // Stored before the requests go out, so an event for this lobby already matches.
    signalingSessionId_ = lobby;
    SteamSessionManager& lobbies = GetSteamSessionManager();
    lobbies.EnableSignaling();
    // Every other member hears from us; its reply (and its own request) report it reachable.
    const CSteamLobby joined(lobby);
    const uint64_t self = lobbies.GetOwnUserId();
    const int32_t n = joined.GetMemberCount();
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t member = joined.GetMemberByIndex(i);
        if (member != 0 && member != self) SendSignalingRequest(member);
    }
}

void CSessionManager::OnMaxMembersRead(int32_t count)
{
    maxMembers_ = count;
}

void CSessionManager::OnOwnerRead(const CNpAccountId& owner)
{
    members_.ownerAccountId = owner.id;
}

void CSessionManager::OnMemberJoined(const CJoinedSessionAccountEntry& entry, const CNpOnlineId& onlineId)
{
    const CSessionAccountEntry member{entry.account.id, entry.account.word, entry.joinTime};
    // Both the id and the word must match; the same id with another word takes a slot but is not
    // the local member.
    if (entry.account.id == localAccount_.id && entry.account.word == localAccount_.word) {
        members_.SetLocalMember(member, onlineId);
    }
    // A refused member, such as the 65th for a list of 64, is reported through the room's status
    // word.
    if (!members_.AddMember(member, onlineId)) joinedRoom_.SetStatusWord(-3, -10000);
}

void CSessionManager::OnMemberLeft(const CJoinedSessionAccountEntry& entry)
{
    if (entry.account.id == 0) return;
    const int index = members_.FindSessionMemberIndex(entry.account.id);
    if (index < 0) return;
    // The slot is emptied in place and the others keep their indexes, so count does not mark the
    // end of the used slots.
    members_.members[index].Clear();
    --members_.count;
}

void CSessionManager::OnSignalingNotice(uint64_t context, uint64_t peer)
{
    if (signalingObserver_) signalingObserver_->OnSignalingNotice(context, peer);
}

void CSessionManager::OnConnectionRequested(uint64_t context, uint64_t, uint64_t peer)
{
    if (signalingObserver_ == nullptr) return;
    uint8_t address[16] = {};
    // The peer goes lowest byte first into the first 8 bytes, and the other 8 stay zero: peer
    // 0x0102 gives 02 01 00 and so on.
    for (int i = 0; i < 8; ++i) address[i] = uint8_t(peer >> (8 * i));
    signalingObserver_->OnConnectionRequested(context, peer, address);
}

void CSessionManager::OnConnectionDead(uint64_t context, uint64_t id, uint64_t peer)
{
    if (IsJoinedSessionEvent(id)) members_.SetMemberPeerStateByKey(peer, 2);
    else if (signalingObserver_) signalingObserver_->OnConnectionDead(context, peer);
}

void CSessionManager::OnConnectionEstablished(uint64_t context, uint64_t id, uint64_t peer)
{
    if (IsJoinedSessionEvent(id)) members_.SetMemberPeerStateByKey(peer, 1);
    else if (signalingObserver_) signalingObserver_->OnConnectionEstablished(context, peer);
}

void CSessionManager::OnConnectionActivated(uint64_t context, uint64_t id, uint64_t peer)
{
    if (IsJoinedSessionEvent(id)) members_.SetMemberSignalingKey(peer);
    else if (signalingObserver_) signalingObserver_->OnConnectionActivated(context, peer, id);
}

void CSessionManager::SetLocalUser(int32_t userId, const CNpAccountId& account, const CNpOnlineId& onlineId)
{
    localUserId_ = userId;
    localAccount_ = SetAccountIdRecord(account.id, account.word);
    localOnlineId_ = onlineId;
}

void CSessionManager::SetUserContext(int32_t context)
{
    playerSessions_.SetUser(context);
    search_.SetUser(context);
    joinedRoom_.SetUser(context);
    match_.SetUser(context);
    playerSessions_.SetObserver(this);
    joinedRoom_.SetObserver(this);
}

void CSessionManager::RegisterSignaling()
{
    RegisterSignalingManager(&signaling_, this);
}

// The joined room gets its background step here but not its Poll, and the search job gets nothing,
// so the caller's frame must poll those two itself.
void CSessionManager::Update()
{
    playerSessions_.Poll();
    joinedRoom_.UpdateBackground();
    match_.Poll();
}

void CSessionManager::Shutdown()
{
    playerSessions_.Finish(false);
    playerSessions_.Reset();
    ResetSignalingManager(&signaling_);
    signalingObserver_ = nullptr;
    joinedRoom_.Close(false);
    joinedRoom_.Reset();
    search_.Destroy();
    match_.ClearAll();
    match_.Init();
}

void CSessionManager::ClearUserState()
{
    localUserId_ = -1;
    localAccount_.Clear();
    localOnlineId_ = CNpOnlineId();
    maxMembers_ = 0;
    std::memset(targetSessionId_, 0, sizeof targetSessionId_);
    signalingObserver_ = nullptr;
    readCallback_ = nullptr;
    readUser_ = 0;
}

void CSessionManager::SetTargetSessionId(const char* text)
{
    std::memset(targetSessionId_, 0, sizeof targetSessionId_);
    // At most 36 characters are copied, so the 37th byte stays zero and ends the text; null leaves
    // it empty.
    if (text) std::memcpy(targetSessionId_, text, strnlen(text, 36));
}

void CSessionManager::ClearMembers()
{
    members_.Clear();
    maxMembers_ = 0;
}

bool CSessionManager::StartCreate()
{
    // Cleared before the start, so old members do not mix with the new room's; the list stays
    // empty even if the start fails.
    ClearMembers();
    return joinedRoom_.StartCreate();
}

bool CSessionManager::StartJoin()
{
    ClearMembers();
    return joinedRoom_.StartJoin();
}

bool CSessionManager::StartLeave()
{
    // From here on, events of the session being left no longer touch the member list, even if the
    // leave fails to start.
    signalingSessionId_ = kNoSession;
    return joinedRoom_.StartLeave();
}

void CSessionManager::CloseJoinedRoom()
{
    joinedRoom_.Abandon();
}

bool CSessionManager::PrepareSlot(int index)
{
    return HasJoinedSession() && joinedRoom_.IsOwner() && joinedRoom_.PrepareSlot(index);
}

bool CSessionManager::PreparePlayerSessionRead()
{
    // A callback left from an earlier read must not get this one's result, so a new callback has
    // to be set after this call.
    readCallback_ = nullptr;
    readUser_ = 0;
    return playerSessions_.PrepareRead();
}

void CSessionManager::FinishPlayerSession(bool keepLast)
{
    playerSessions_.Abandon(keepLast);
}

const CNpGameSessionRecord* CSessionManager::FirstForeignFoundSession()
{
    CNpCppWebApiSessionManagerGetGameSessions* read = search_.GetReadRequest();
    if (read == nullptr || search_.Result() != 1) return nullptr;
    for (int32_t index : read->FoundIndexes()) {
        const CNpGameSessionRecord* r = read->Record(index);
        if (r == nullptr) continue;
        if (HasJoinedSession() && std::strncmp(r->sessionId, joinedRoom_.SessionId(), 37) == 0) continue;
        if (r->representative && r->representative->id == localAccount_.id) continue;
        return r;
    }
    return nullptr;
}

bool CSessionManager::HandleSessionMessage(const char* sessionId, const char* text)
{
    if (sessionId == nullptr || !HasJoinedSession() || std::strncmp(sessionId, joinedRoom_.SessionId(), 37) != 0) return false;
    // The number starts after the four-character prefix, so "000:7" records 7. Text of another
    // form is ignored, yet the result is still true because the session matched.
    if (IsSessionMessageText(text)) joinedRoom_.RecordSessionMessage(int32_t(std::strtol(text + 4, nullptr, 10)));
    return true;
}

size_t CSessionManager::GetSessionMessageValue(int32_t* value) const
{
    return joinedRoom_.ReceivedSessionMessage(value) ? sizeof(int32_t) : 0;
}
