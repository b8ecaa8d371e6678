// The local user's whole session state in one object: the player-session manager, the search job,
// the joined-room manager, the member list of the joined game session, the signaling manager and
// the match record. It observes three of them and turns their events into changes of the member
// list; signaling events about other peers go on to the signaling ping manager. Most operations
// are the members' own: callers reach them through the accessors.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sessions/joinedroom.h"
#include "platform/sessions/pingmanager.h"
#include "platform/sessions/playersessionmanager.h"
#include "platform/sessions/sessionmatch.h"
#include "platform/sessions/sessionmember.h"
#include "platform/sessions/sessionsearchjob.h"
#include "platform/sessions/signaling.h"

class CSessionManager : public CPlayerSessionCallbackFuncs,
                        public CGameSessionJoinedRoomManagerCallbackFuncs,
                        public CSessionSignalingManagerCallbackFuncs {
public:
    CSessionManager();
    ~CSessionManager() override;
    CSessionManager(const CSessionManager&) = delete;
    CSessionManager& operator=(const CSessionManager&) = delete;

    // Player session.
    void OnPlayerSessionRead(CNpCppWebApiSessionManagerGetPlayerSession* request) override;
    // Joined room (on the game thread, under the joined-room manager's mutex).
    void OnMembersRead() override;
    void OnMaxMembersRead(int32_t count) override;
    void OnOwnerRead(const CNpAccountId& owner) override;
    void OnMemberJoined(const CJoinedSessionAccountEntry& entry, const CNpOnlineId& onlineId) override;
    void OnMemberLeft(const CJoinedSessionAccountEntry& entry) override;
    // Signaling: the id is the joined session's lobby for its members' events.
    void OnSignalingEvent() override {}
    void OnSignalingNotice(uint64_t context, uint64_t peer) override;
    void OnConnectionRequested(uint64_t context, uint64_t id, uint64_t peer) override;
    void OnConnectionDead(uint64_t context, uint64_t id, uint64_t peer) override;
    void OnConnectionEstablished(uint64_t context, uint64_t id, uint64_t peer) override;
    void OnConnectionActivated(uint64_t context, uint64_t id, uint64_t peer) override;

    void SetLocalUser(int32_t userId, const CNpAccountId& account, const CNpOnlineId& onlineId);
    void SetUserContext(int32_t context);
    void SetSignalingObserver() { signalingObserver_ = &GetSignalingP2PPingManager(); }
    void SetSignalingObserver(CSessionManagerSignalingP2PCallbackFuncs* observer) { signalingObserver_ = observer; }
    void RegisterSignaling();
    void Update();
    void Shutdown();
    void ClearUserState();
    [[nodiscard]] const char* GetTargetSessionId() const { return targetSessionId_; }
    void SetTargetSessionId(const char* text);
    using ReadCallback = std::function<void(CPlayerSessionManager* manager, uint32_t user)>;
    void SetPlayerSessionReadCallback(ReadCallback callback, uint32_t user)
    {
        readCallback_ = std::move(callback);
        readUser_ = user;
    }
    void ClearMembers();

    // Operations with additions to the members' own.
    bool StartCreate();
    bool StartJoin();
    bool StartLeave();
    void CloseJoinedRoom();
    bool PrepareSlot(int index);
    bool PreparePlayerSessionRead();
    void FinishPlayerSession(bool keepLast);
    [[nodiscard]] bool HasJoinedSession() const { return joinedRoom_.SessionId()[0] != 0; }
    // The first found session that is neither the joined one nor owned by the local user.
    [[nodiscard]] const CNpGameSessionRecord* FirstForeignFoundSession();

    // A session message ("000:" and a number) for the joined session: true when the session matched.
    bool HandleSessionMessage(const char* sessionId, const char* text);
    // The value while a message is recorded: 4 bytes, else 0.
    size_t GetSessionMessageValue(int32_t* value) const;

    // What a session message from the owner naming this user did to the match layer's session.

    [[nodiscard]] uint64_t SignalingSessionId() const { return signalingSessionId_; }
    CGameSessionJoinedRoomManager& GetJoinedRoomManager() { return joinedRoom_; }
    CSessionSignalingManager& GetSignalingManager() { return signaling_; }
    CConnectSessionMemberList& Members() { return members_; }
    CSessionSearchJob& SearchJob() { return search_; }
    CPlayerSessionManager& PlayerSessions() { return playerSessions_; }
    CSessionMatch& Match() { return match_; }
    [[nodiscard]] int32_t GetMaxMemberCount() const { return maxMembers_; }
    [[nodiscard]] int32_t GetMemberCount() const { return members_.count; }
    [[nodiscard]] int32_t GetMemberListError() const { return members_.error; }
    [[nodiscard]] int32_t LocalUserId() const { return localUserId_; }

private:
    // Connects signaling to the joined session: its members' events touch the member list from now.
    void ConnectSignalingSession(const char* sessionId);
    [[nodiscard]] bool IsJoinedSessionEvent(uint64_t id) const
    {
        return signalingSessionId_ != kNoSession && signalingSessionId_ == id;
    }
    static constexpr uint64_t kNoSession = 32;

    int32_t localUserId_ = -1;
    CNpAccountId localAccount_;
    CNpOnlineId localOnlineId_;
    CPlayerSessionManager playerSessions_;
    CSessionSearchJob search_;
    CGameSessionJoinedRoomManager joinedRoom_;
    int32_t maxMembers_ = 0;
    CConnectSessionMemberList members_;
    CSessionManagerSignalingP2PCallbackFuncs* signalingObserver_ = nullptr;
    CSessionSignalingManager signaling_;
    uint64_t signalingSessionId_ = kNoSession;
    CSessionMatch match_;
    ReadCallback readCallback_;
    uint32_t readUser_ = 0;
    char targetSessionId_[37] = {};
};
