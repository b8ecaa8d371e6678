// The local user's membership in one game session: create or join it, read its owner and members
// (again while members change), keep the member accounts up to date from lobby events, run the
// owner's property and attribute requests, touch the owned session periodically, deliver short
// session messages to members, and leave. The game-session client drives it once a frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sessions/gamesession.h"
#include "platform/storefront/npaccount.h"
#include "platform/sessions/sessionrequestslot.h"

namespace host::store {
struct Event;
}

// An account of the joined session and when it joined (server seconds).
struct CJoinedSessionAccountEntry {
    CNpAccountId account;
    uint64_t joinTime = 0;
};

class CGameSessionJoinedRoomManagerCallbackFuncs {
public:
    virtual ~CGameSessionJoinedRoomManagerCallbackFuncs() = default;
    virtual void OnMembersRead() = 0;
    virtual void OnMaxMembersRead(int32_t maxMembers) = 0;
    virtual void OnOwnerRead(const CNpAccountId& owner) = 0;
    virtual void OnMemberJoined(const CJoinedSessionAccountEntry& entry, const CNpOnlineId& onlineId) = 0;
    virtual void OnMemberLeft(const CJoinedSessionAccountEntry& entry) = 0;
};

class CJoinedSessionAccountList {
public:
    static constexpr int kEntries = 64;
    void SetOwner(const CNpAccountId& owner);
    [[nodiscard]] int FindAccount(const CNpAccountId& account, const uint64_t* joinTime) const;
    // Returns the index the account landed in, or -1 (present already, or the list is full).
    int AddAccount(const CNpAccountId& account, uint64_t joinTime);
    bool RemoveAccount(const CNpAccountId& account);
    void ClearEntry(int index);
    void Clear();
    void MarkFailed(int index);

    CNpAccountId owner;
    uint8_t ownerConfirmed = 0;
    CJoinedSessionAccountEntry entries[kEntries];
    int32_t flags[kEntries] = {};
};

// Session message text: "000:" and the value.
std::string SessionMessageText(int32_t value);
bool IsSessionMessageText(const char* text);

class CGameSessionJoinedRoomManager {
public:
    enum : int32_t { kIdle = 0, kPreparing = 1, kRequesting = 2, kEntered = 3, kReadingMembers = 4, kInSession = 5,
                     kLeaving = 6, kLeft = 7, kFailed = 8 };
    // Kinds of the held request: the kind stays after a create or join so that later steps know
    // whether this user created the session.
    enum : int32_t { kCreateRequest = 1, kJoinRequest = 2, kLeaveRequest = 3 };
    enum : int32_t { kSlotPut = 0, kSlotPropertiesA = 1, kSlotPropertiesB = 2, kSlotPatch = 3, kSlotMembers = 4 };
    static constexpr int kSlots = 5;
    static constexpr int kMessageSlots = 16;
    static constexpr int kRecentTargets = 30;
    static constexpr int32_t kTouchInterval = 10800;
    static constexpr int32_t kTouchFailureLimit = 4;
    static constexpr int32_t kMembersReadRepeats = 30;

    CGameSessionJoinedRoomManager();
    virtual ~CGameSessionJoinedRoomManager();
    CGameSessionJoinedRoomManager(const CGameSessionJoinedRoomManager&) = delete;
    CGameSessionJoinedRoomManager& operator=(const CGameSessionJoinedRoomManager&) = delete;

    void SetUser(int32_t user) { user_ = user; }
    void SetObserver(CGameSessionJoinedRoomManagerCallbackFuncs* observer) { observer_ = observer; }

    bool PrepareCreate() { return Prepare(1); }
    bool PrepareJoin() { return Prepare(2); }
    CNpCppWebApiSessionManagerCreateGameSession* GetCreateRequest();
    CNpCppWebApiSessionManagerJoinGameSessionAsPlayer* GetJoinRequest();
    bool StartCreate() { return StartEntry(1); }
    bool StartJoin() { return StartEntry(2); }
    bool StartLeave();
    void Close(bool keepLast);
    void CloseAndReset()
    {
        Close(false);
        Reset();
    }
    void Abandon()
    {
        state_ = kIdle;
        Close(false);
    }
    void Reset();

    bool PrepareMembersRead();
    bool StartMembersRead(bool again);
    bool PrepareSlot(int index);
    CNpCppWebApiBase* GetSlotRequest(int index) const;
    bool StartSlot(int index);
    bool PollRequestSlot(int index);
    bool PollRequestSlots();
    [[nodiscard]] bool IsSlotRunning(int index) const;
    [[nodiscard]] bool IsAnySlotRunning() const;
    void ReleaseRequestSlot(int index);
    [[nodiscard]] int32_t SlotResult(int index) const { return index >= 0 && index < kSlots ? slots_[index].result : 0; }

    [[nodiscard]] int32_t GetStatus() const;
    bool IsMemberFlagged(const CNpAccountId& account, uint64_t joinTime);
    bool HasAccountOnOtherPlatform(const CNpAccountId& account);
    bool WasRecentTarget(uint64_t accountId);
    int32_t SendSessionMessage(const CNpAccountId& target, uint64_t joinTime, int32_t value);
    bool HasActiveMessages();

    bool Poll();
    bool UpdateBackground();

    // Lobby events (registered once, with the lobby session manager).
    void OnLobbyChatUpdate(const host::store::Event& event);
    void OnMemberEntered(uint64_t user);
    void OnMemberLeftLobby(uint64_t user);
    void OnLobbyChatMessage(const host::store::Event& event);
    // A finished members read: runs on the game thread from Poll.
    void OnSessionsRead(CNpCppWebApiSessionManagerGetGameSessions* request);

    [[nodiscard]] int32_t State() const { return state_; }
    // No request of its own runs: not preparing, requesting, reading the members or leaving.
    [[nodiscard]] bool IsIdle() const
    {
        return state_ == kIdle || state_ == kInSession || state_ == kLeft || state_ == kFailed;
    }
    [[nodiscard]] int32_t Error() const { return error_; }
    [[nodiscard]] int32_t TouchError() const { return touchError_; }
    [[nodiscard]] int32_t TouchState() const { return touch_.state; }
    [[nodiscard]] int32_t RequestKind() const { return member_.held.Kind(); }
    [[nodiscard]] int32_t StatusWord() const { return statusWord_; }
    [[nodiscard]] int32_t StatusDetail() const { return statusDetail_; }
    void SetStatusWord(int32_t word, int32_t detail)
    {
        statusWord_ = word;
        statusDetail_ = detail;
    }
    // A received session message: recorded (status word -2, detail 0) only while the status word
    // is 4; false otherwise.
    bool RecordSessionMessage(int32_t value);
    // The recorded message's value while one is recorded.
    bool ReceivedSessionMessage(int32_t* value) const;
    [[nodiscard]] bool IsOwner() const { return member_.owner != 0; }
    [[nodiscard]] const char* SessionId() const { return member_.sessionId; }
    [[nodiscard]] const char* LastSessionId() const { return member_.lastSessionId; }
    [[nodiscard]] bool LeavePending() const { return member_.leavePending; }
    [[nodiscard]] int32_t MembersReadRepeats() const { return repeat_; }
    [[nodiscard]] uint32_t EventFlags() const { return eventFlags_; }
    [[nodiscard]] int32_t TouchRequestsStarted() const { return touch_.started; }
    [[nodiscard]] int32_t MessageRequestsStarted() const { return messageRequests_; }
    // A copy of the account list, taken under the mutex.
    CJoinedSessionAccountList Accounts();
    std::mutex& Mutex() { return mutex_; }

private:
    struct Slot {
        int32_t kind = 0;
        int32_t result = 0;
        std::unique_ptr<CNpCppWebApiBase> request;
    };
    struct MessageSlot {
        int32_t state = 0;  // 0 new, 1 sending, 2 sent, 3 done, 4 failed
        int32_t result = 0;
        int32_t user = 0;
        CNpSessionIdText sessionId = {};
        int32_t retries = 0;
        int32_t frames = 0;
        CNpAccountId target;
        uint64_t joinTime = 0;
        int32_t value = 0;
        std::unique_ptr<CNpCppWebApiSessionManagerSendGameSessionMessage> request;
    };
    struct Toucher {
        int32_t state = 0;
        int32_t counter = 0;
        int32_t failures = 0;
        int32_t user = 0;
        CNpSessionIdText sessionId = {};
        int32_t started = 0;
        std::unique_ptr<CNpCppWebApiSessionManagerPostGameSessionsTouch> request;
    };

    bool Prepare(int32_t kind);
    bool StartEntry(int32_t kind);
    bool StartRequest();
    void StartHeldRequest();
    void ResetRequest();
    bool RefuseWhileBusy();
    void Fail(int32_t code)
    {
        error_ = code;
        state_ = kFailed;
    }
    void AddAccountLocked(const CNpAccountId& account, const CNpOnlineId& onlineId, uint64_t joinTime);

    void ArmTouch();
    void StopTouch();
    void StepTouch();
    void GiveUpTouch();

    int32_t SendMessage(const CNpAccountId& target, uint64_t joinTime, int32_t value);
    MessageSlot* TakeSlot();
    void SendSlot(MessageSlot* slot);
    void FailSlot(MessageSlot* slot);
    void DropSlot(MessageSlot* slot);
    void StepSlot(MessageSlot* slot);
    void ClearMessages();

    int32_t state_ = 0;
    int32_t user_ = 0;
    CGameSessionJoinedRoomManagerCallbackFuncs* observer_ = nullptr;
    int32_t touchError_ = 0;
    int32_t error_ = 0;
    int32_t statusWord_ = 4;
    int32_t statusDetail_ = 0;
    uint8_t receivedMessage_ = 0;
    int32_t messageValue_ = 0;
    CSessionMembership member_;
    int32_t requestResult_ = 0;
    int32_t repeat_ = 0;
    Slot slots_[kSlots];
    Toucher touch_;
    CNpAccountId recent_[kRecentTargets];
    int32_t recentNext_ = 0;
    MessageSlot messages_[kMessageSlots];
    MessageSlot* active_[kMessageSlots] = {};
    int32_t activeCount_ = 0;
    int32_t messageRequests_ = 0;
    std::mutex mutex_;
    CJoinedSessionAccountList accounts_;
    uint32_t eventFlags_ = 0;
    // The lobby session manager the lobby handlers are registered with (none before Reset).
    class SteamSessionManager* lobbies_ = nullptr;
};
