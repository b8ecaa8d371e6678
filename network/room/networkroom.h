// The online room: up to nine members (two players and their spectators), a member row per
// member with the reliable channel to it, what each member told the room about itself, the
// owner's play order and the cache of the players' entry records per pairing. The room is a star:
// the owner holds member index 0 and talks to every member; a member's index is its row and is
// the same on every peer, because the owner gives it in the join reply.
//
// The program holds one room (`GetNetworkRoom`), whose rows use the current match-session
// context's member channels (so that the receive thread feeds them) and its session members; a
// room built by a test owns channels of its own and is given its member list. Every access happens under the room mutex or on the game thread between updates.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/bytestream.h"
#include "network/match/matchrecords.h"
#include "network/profile/networkprofile.h"
#include "network/room/roommatchorder.h"
#include "network/room/roomselectstate.h"
#include "network/room/roomstate.h"
#include "network/room/roomtrainingkind.h"
#include "network/room/vscharaselect.h"

class CGameSessionJoinedRoomManager;
#include "network/transport/messagecatalogue.h"
#include "network/transport/packetlayer.h"
#include "network/transport/reliablechannel.h"
#include "platform/sessions/sessionmember.h"

class CNetworkRoom;
struct RoomReadPass;

// What a member told the room about itself (its record, card, shown records and name) and the
// room's counters of its games.
struct CRoomMemberProfile {
    static constexpr int32_t kCountCap = 999;
    // Where the profile stands: not asked for yet, sent to the owner and awaited back (a member's
    // own row), awaited from its member (the owner's view), known.
    static constexpr int32_t kInfoNone = 0, kInfoAsked = 1, kInfoAwaited = 2, kInfoKnown = 3;

    int32_t infoState = kInfoNone;
    int32_t refresh = 0;
    int32_t gamesPlayed = 0;
    int32_t gamesWon = 0;
    uint8_t rankByte = 0;
    int32_t rankPoints = 0;
    int32_t subRank = 0;
    int32_t format = 0;  // 5 for profiles of this system
    uint8_t disconnectFlag = 0;
    int32_t frameRateGrade = 0;
    uint64_t memberWords = 0;
    std::array<uint16_t, 4> cardWords{};
    std::array<uint8_t, 3> shownKinds{};
    std::array<uint32_t, 9> profileWords{};
    int32_t entryCharaMatches = 0;
    int32_t pairingGames = 0;
    int32_t seriesWins = 0;
    int32_t winStreak = 0;
    char name[64] = {};

    void Clear() { *this = CRoomMemberProfile{}; }
    // A won game: played and won go up (kept at 999), the streak goes up without a cap.
    static void CountWin(CRoomMemberProfile& profile);
};

// The disconnect flag a profile shows: set when the player left too many of its matches.
[[nodiscard]] uint8_t ProfileDisconnectFlag(int64_t disconnectCount, int64_t matchCount);
// Copies a member name: at most 63 bytes up to the source's first zero, then zeros to the end.
void CopyMemberName(char (&to)[64], const char* from);

// When a room row sends its keep-alive: on the 61st frame since the last one, and at the latest
// two seconds after it. The receiver gives up after 480 of its own frames without a packet, eight
// seconds at 60 frames a second; a copy that runs far below 60 frames a second (a loaded machine)
// would otherwise send only every 61 slow frames and look gone to a receiver that runs at full
// rate, although it is still there.
class CKeepAliveSchedule {
public:
    static constexpr int32_t kIntervalFrames = 60;
    static constexpr int64_t kMaxGapMicroseconds = 2000000;

    void Reset() { countdown_ = kIntervalFrames, lastSent_ = kUnset; }
    // One frame at the clock's time: true when the keep-alive goes out in this frame.
    bool Tick(int64_t nowMicroseconds);

private:
    static constexpr int64_t kUnset = -1;
    int32_t countdown_ = kIntervalFrames;
    int64_t lastSent_ = kUnset;  // the first tick starts the clock
};

// One member row of the room.
class CRoomMemberConnection {
public:
    enum : int32_t { kFree = -1, kConnected = 0, kConnecting = 1, kLost = 2 };
    static constexpr int32_t kKeepAliveTimeout = 480;

    CRoomMemberConnection() = default;
    CRoomMemberConnection(const CRoomMemberConnection&) = delete;
    CRoomMemberConnection& operator=(const CRoomMemberConnection&) = delete;

    // The row's channel: one of its own, or the current context's member channel of the row.
    void Bind(CNetworkRoom* room, uint16_t rowIndex, bool ownChannel);
    void Reset();

    bool AssignAndConnect(uint64_t accountId);
    bool Connect();
    // The member list names a new member: the row links to its account and connects when the
    // session knows it.
    void LinkConnecting(uint64_t accountId);
    bool BindLocal();
    [[nodiscard]] bool IsLost() const;
    bool Poll();
    // A frame of the keep-alive: sends one when it is due (CKeepAliveSchedule) and counts the
    // timeout down; true once it ran out.
    bool KeepAliveTick(int64_t nowMicroseconds);
    // A packet from the member arrived: its keep-alive timeout starts again.
    void RefreshTimeout() { keepAliveTimeout_ = kKeepAliveTimeout; }

    // The next received message: its length (code in the first two bytes), or -1 when none.
    int32_t ReadMessage(uint8_t* out, size_t capacity);
    // Sends a message to the member; `local` puts it into this row's own queue instead.
    bool Send(const std::vector<uint8_t>& message, bool local);

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] bool InUse() const { return state_ != kFree; }
    [[nodiscard]] uint16_t RowIndex() const { return rowIndex_; }
    [[nodiscard]] uint64_t AccountId() const { return accountId_; }
    [[nodiscard]] bool IsLinkedTo(uint64_t accountId) const;
    [[nodiscard]] bool SessionRecord(CConnectSessionMember* out) const;
    [[nodiscard]] bool IsBusy() const { return activityA || activityC || activityD; }
    [[nodiscard]] bool ChannelIdle() const { return Channel().UnacknowledgedCount() == 0; }
    [[nodiscard]] int32_t ChannelFill() const { return Channel().UnacknowledgedCount() * 100 / CReliableChannel::kMaxUnacknowledged; }
    [[nodiscard]] CReliableChannel& Channel() const { return ownChannel_ ? *ownChannel_ : GetMemberChannel(rowIndex_); }

    // Test rooms of one process: what this row sends lands in the far row's queue.
    void JoinLoopback(CRoomMemberConnection* far) { loopback_ = far; }

    int32_t phase = 0;
    uint8_t admitted = 0;
    uint8_t hello = 0;
    uint8_t timedOut = 0;
    int32_t statusWord = 0;
    uint8_t activityA = 0, activityB = 0, activityC = 0, activityD = 0;
    uint8_t startByte = 0;
    uint8_t connectedOnce = 0;
    // The local member asked to leave its seat from the extra menu.
    uint8_t leaving = 0;

private:
    void ClearLink() { accountId_ = 0, serial_ = 0, sessionIndex_ = 0; }
    [[nodiscard]] CConnectSessionMemberHandle Handle() const;

    CNetworkRoom* room_ = nullptr;
    int32_t state_ = kFree;
    uint16_t rowIndex_ = 0;
    uint64_t accountId_ = 0;
    uint16_t serial_ = 0;
    uint16_t sessionIndex_ = 0;
    std::unique_ptr<CReliableChannel> ownChannel_;
    CRoomMemberConnection* loopback_ = nullptr;
    CKeepAliveSchedule keepAlive_;
    int32_t keepAliveTimeout_ = kKeepAliveTimeout;
};

// What the room's match steps keep between the messages that set them and the steps that read
// them: stop and watch requests, the result hand-over, the start exchange, the acknowledgement
// bits of the local member's requests and the standings the owner sends after a game.
struct RoomMatchFlags {
    uint8_t matchStopRequest = 0;
    uint8_t watchFlag = 0;
    int32_t watchRequest = 0;
    uint8_t startPending = 0;
    uint16_t startRequester = kNoRoomMember;
    // The result a player reported (0 first player won, -1 draw, else the second) and the owner's
    // hand-over of its processing.
    int32_t gameResult = 0;
    uint8_t resultReceived = 0;
    uint8_t resultPending = 0;
    uint16_t resultRequester = kNoRoomMember;
    uint8_t resetWait = 0, resultWait = 0;
    uint8_t allReady = 0, allReadySent = 0;
    uint8_t startRequested = 0, startAccepted = 0, startRequestSent = 0;
    // The series result arrived, and what it said: -1 none, 0 first player ahead, 1 second, 2 even.
    int32_t seriesResult = 0;
    int32_t seriesState = -1;
    std::array<int32_t, 2> slotValues{-1, -1};
    std::array<uint8_t, kRoomRows> resultMarks{};
    uint8_t roomMarkSeen = 0;  // a room mark message arrived
    std::array<int32_t, kRoomRows> standing{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The local member's requests waiting for the owner's acknowledgement.
    uint8_t pendingReadyRequest = 0, sitOutSent = 0, sideSwapSent = 0;
    uint8_t reentryWait = 0, awayAnswered = 0, awayRequestSent = 0, inTraining = 0, trainingReady = 0;
    // The extra menu's training item was chosen: the training wait runs, then training starts.
    uint8_t trainingRequested = 0;
    // Leaving the room from training: the online menus end the training and the session.
    uint8_t trainingLeave = 0;
    // The training the local member left for: 0 a training while waiting in the room (118), 1 the
    // training asked from the extra menu (119).
    RoomTrainingKind trainingKind = RoomTrainingKind::kWhileWaiting;
    // The extra menu's leave: what the room does on the way out.
    std::array<uint8_t, 12> exitParams{};
    uint8_t ownerGrantPending = 0;
    // The fighters confirm each match: the prompt is on, an entry is required, the local
    // fighter's entry went out.
    uint8_t entryPromptEnabled = 0, entryRequired = 0, entrySent = 0;
    uint16_t ownerGrantMember = kNoRoomMember;
    uint8_t setupFlag = 0;
    int32_t roomBattleMode = 0;
    uint8_t secondToFirst = 0, firstToSecond = 0;
    // A member that left the seats during a match (155 sent to the owner) until the owner answers
    // (156).
    uint8_t spectateRequest = 0;
    uint8_t broadcastSeen = 0;
    // Set on entering the room: the next match set-up starts afresh and takes a new broadcast
    // value.
    uint8_t startFlag = 0;
    uint8_t broadcastSet = 0;
};

// The settings sync: what the last settings message carried and the revisions on each side.
struct RoomSettingsSync {
    CPlayerMatchRoomSettings received;
    int32_t receivedRevision = -1;
    int32_t appliedRevision = -1;
    int32_t ownerRevision = -1;
    uint8_t requestSent = 0, querySent = 0, queryArrived = 0, pending = 0;
};

// The lines one member sent for the room's message log, shown one at a time. An entry that
// arrives while the slot it would take still waits to be shown is dropped. The oldest line waits
// until the member's profile has arrived, so that the log names its sender.
struct RoomRelayRing {
    static constexpr int32_t kEntries = 64;
    enum State : int32_t { kIdle = 1, kWaitingForProfile = 2, kReadyToShow = 3 };
    struct Entry {
        uint8_t full = 0;
        int32_t a = 0, b = 0;
    };
    int32_t state = kIdle;
    int32_t write = 0, read = 0;
    std::array<Entry, kEntries> entries{};

    void Put(int32_t a, int32_t b);
    // The oldest line not shown yet: false when none waits.
    bool Take(int32_t* a, int32_t* b);
    [[nodiscard]] bool HasWaitingLine() const { return entries[size_t(read)].full != 0; }
};

struct RoomKeyPress;

// What the room asks of the screens and the sound above it; each may be left unset.
struct RoomScreenHooks {
    void (*playMenuSound)(int32_t id) = nullptr;
    // The online menus' mode word and whether the online menu scene is the current scene.
    int32_t (*onlineMenuMode)() = nullptr;
    bool (*inOnlineMenuScene)() = nullptr;
    // The four player panels restart their animation after the order changed.
    void (*restartPlayerPanels)() = nullptr;
    // The player-match room view's stored rank-point rule (rule 14), and its setter, which the
    // room hands a changed rule to when it applies the owner's settings.
    int32_t (*roomViewRuleValue)() = nullptr;
    void (*setRoomViewRuleValue)(int32_t value) = nullptr;
    // The character select withdraws its online choice (a start request while busy).
    void (*withdrawCharacterSelect)() = nullptr;
    // A member's player card (by card number) is cleared, so that it is built again.
    void (*clearPlayerCard)(int32_t card) = nullptr;
    // The online menus' help bar shows a text number; the menu screen over the room is showing.
    void (*showHelpText)(int32_t text) = nullptr;
    bool (*menuScreenShowing)() = nullptr;
    // The room screens' resources are still loading: the match connection waits for them.
    bool (*resourceLoaderBusy)() = nullptr;
    // The network input display of the battle screens starts empty again.
    void (*clearInputDisplay)() = nullptr;
    // What the local player pressed this frame on the room screens.
    void (*readRoomKeys)(RoomKeyPress* out) = nullptr;
    // Left and right entered in the room change the menu number the help line prints.
    void (*adjustMenuNumber)(int32_t enteredDirection) = nullptr;
    // The in-room windows of the room screens: their step inside the in-room step, and whether the
    // training wait runs (the match set-up waits for it).
    void (*stepInRoomWindows)(CNetworkRoom& room) = nullptr;
    bool (*trainingWaitActive)() = nullptr;
    // Every window of the room over the screens closes (the match starts).
    void (*closeRoomOverlays)() = nullptr;
    // The battle's two sides before a room battle starts: `ownSide` plays with the local pad, the
    // other side follows its peer.
    void (*setBattleSides)(int32_t ownSide) = nullptr;
    // The room match's shared selection handed to the battle's select choices.
    void (*copySelectToBattle)(const RoomBattleChoices& choices) = nullptr;
    // The owner's settings arrived as a broadcast: the room's message log shows that they changed.
    void (*addSettingsChangedLine)() = nullptr;
    // A line a member sent for the room's message log (category and row of the message table).
    void (*addRoomLogLine)(const CNetworkRoom& room, uint16_t member, int32_t category, int32_t row) = nullptr;
};

// What the local player pressed this frame on the room screen: the sit-out button, confirm,
// cancel and the snapshot's two direction values (numpad directions).
struct RoomKeyPress {
    bool sitOut = false;
    bool confirm = false;
    bool cancel = false;
    std::array<int32_t, 2> direction{};
};
RoomScreenHooks& GetRoomScreenHooks();

// The members of a room that the local peer met, reported to the platform now and then.
struct MetMemberRecord {
    CNpAccountId account;
    uint8_t address[16] = {};
};

class CNetworkRoom {
public:
    enum : uint32_t { kOpenOwner = 1u << 0, kOpenHello = 1u << 3, kOpenNotice = 1u << 4,
                      // The local member never counts as owner on the room screens.
                      kOpenNoOwnerView = 1u << 5 };
    static constexpr int32_t kMetMembers = 16;
    static constexpr int32_t kMetReportFrames = 5400;
    // The joiner's waits: for the owner's notice (ten restarts of 3,600 frames), for the owner
    // (one countdown), for the join reply (resent at each restart) and for the hello to be
    // acknowledged.
    static constexpr int32_t kNoticeRetries = 10, kNoticeFrames = 3600, kOwnerWaitFrames = 600;
    static constexpr int32_t kJoinRetries = 10, kJoinInterval = 30, kHelloWaitFrames = 30;

    // `sessionMembers` is the member list that the rows resolve members in (null: the current
    // session's); with `ownChannels` the rows have channels of their own instead of the current
    // context's member channels.
    explicit CNetworkRoom(CConnectSessionMemberList* sessionMembers = nullptr, bool ownChannels = false);
    CNetworkRoom(const CNetworkRoom&) = delete;
    CNetworkRoom& operator=(const CNetworkRoom&) = delete;

    std::recursive_mutex& Mutex() { return mutex_; }
    void Reset();
    // Opens a room session as owner (flag bit 0) or joiner.
    void Open(uint32_t openFlags);
    // Joining and the connection states (roomjoin.cpp). The state step runs once a frame after the
    // messages are read; the packet handlers run on the receive thread.
    void StepRoomState();
    void EnterRoom();
    void SendRoomJoinRequest();
    bool BuildRoomJoinRequest(PacketBuffer& out) const;
    // The owner's answer to packet 64: nothing when the packet is malformed, names another sender
    // than the storefront's, or finds no free row.
    std::optional<PacketBuffer> AnswerJoinRequest(ReceivedPacket& p);
    void HandleJoinRequest(ReceivedPacket& p);
    void OnJoinReply(ReceivedPacket& p);
    void SendMemberHello();
    // Back in the room from a training: the return preparation (training over, every profile
    // refreshed, the room view's flags for the local role), then 121 with the mode to the owner,
    // or 122 with the local member's nine profile words and entry record.
    void SendMemberReturn(uint16_t mode);
    void SendMemberReturnProfile();
    void OnRoomPacket(ReceivedPacket& p);
    // Any packet of a member keeps its row alive.
    void RefreshMember(uint64_t storeId);
    [[nodiscard]] uint8_t NoticeFlag() const { return noticeFlag_; }
    // An owner in notice mode tells the member who asked for the match that its room is open.
    void SendRoomNotice();
    [[nodiscard]] uint8_t NoticeOwner() const { return noticeOwner_; }
    // The owner keeps its session's searchable description in step with the member table: each
    // row's character record once the list changed, then the session's attribute update, polled
    // until it settles (kPublishingDescription waits for it).
    void StepSessionAttributes();
    [[nodiscard]] uint8_t AttributeJob() const { return attributeJob_; }
    void Close();

    // The room update's steps around the message reading (roomupdate.cpp). Outside the lobby
    // phase a failing connection sets the battle end code (a lost player-match rollback peer also
    // ends the online session); in the lobby phase the rollback session is polled, an away owner
    // takes part in the reported phase barrier, counts the battle and sends the players' entries,
    // and the second refresh byte clears once the session layer's requests are done.
    void CheckRoomNetwork();
    void StepLobbyPhase();
    void StepSecondRefresh();
    [[nodiscard]] bool MatchStopRequested() const { return flags_.matchStopRequest != 0; }
    [[nodiscard]] int32_t EntryBroadcastWait() const { return entryBroadcastWait_; }

    // Queries.
    [[nodiscard]] RoomState State() const { return state_; }
    void SetState(RoomState state) { state_ = state; }
    [[nodiscard]] RoomError ErrorCode() const { return errorCode_; }
    [[nodiscard]] uint16_t Capacity() const { return capacity_; }
    [[nodiscard]] uint16_t LocalIndex() const { return localIndex_; }
    // The join reply's indexes: the local member's row and the owner's.
    void SetMemberIndexes(uint16_t local, uint16_t owner) { localIndex_ = local, ownerIndex_ = owner; }
    [[nodiscard]] uint16_t OwnerIndex() const { return ownerIndex_; }
    // A joiner learns the room's size from the owner; the table has nine rows whatever it says.
    void SetCapacity(uint16_t capacity) { capacity_ = std::min<uint16_t>(capacity, kRoomRows); }
    [[nodiscard]] bool IsOwner() const { return localIndex_ != kNoRoomMember && localIndex_ == ownerIndex_; }
    [[nodiscard]] uint32_t OpenFlags() const { return openFlags_; }
    CRoomMemberConnection& Row(int32_t index) { return rows_[size_t(index)]; }
    [[nodiscard]] const CRoomMemberConnection& Row(int32_t index) const { return rows_[size_t(index)]; }
    CRoomMemberProfile& Profile(int32_t index) { return profiles_[size_t(index)]; }
    [[nodiscard]] const CRoomMemberProfile& Profile(int32_t index) const { return profiles_[size_t(index)]; }
    CRoomMatchOrder& Order() { return order_; }
    [[nodiscard]] const CRoomMatchOrder& Order() const { return order_; }
    CNetworkEntryRecord& MemberEntry(int32_t index) { return memberEntries_[size_t(index)]; }
    CNetworkEntryRecord& PlayerEntry(int32_t slot) { return playerEntries_[size_t(slot & 1)]; }
    CNetworkEntryRecord& TemporaryEntry() { return temporaryEntry_; }
    VsCharaSelectData& SelectPages() { return selectPages_; }
    CPlayerEntryBroadcast& SetupBroadcast() { return setupBroadcast_; }
    [[nodiscard]] RoomSetupStep SetupStep() const { return setupStep_; }
    [[nodiscard]] int32_t SetupAnswer(int32_t k) const { return setupAnswers_[size_t(k & 1)]; }
    [[nodiscard]] bool IsMemberLost(uint16_t member) const { return member < kRoomRows && rows_[member].State() == CRoomMemberConnection::kLost; }
    [[nodiscard]] bool IsLocalSpectator() const { return order_.OrderPosition(localIndex_) > 1; }
    [[nodiscard]] bool EveryRowInRoom() const;
    [[nodiscard]] uint8_t FirstRefresh() const { return firstRefresh_; }
    // In the room's lobby phase (IsRoomLobbyState) the first refresh after a member list that
    // asked for it plays the room's refresh sound once.
    void StepRefreshSound();
    [[nodiscard]] uint8_t SecondRefresh() const { return secondRefresh_; }
    void SetOwnerSound() { ownerSound_ = 1; }
    CConnectSessionMemberList& SessionMembers();
    // The joined-room manager that marks a member whose session message failed: the program's for
    // the program's room; a room over a list of its own has one only when it is given one.
    CGameSessionJoinedRoomManager* SessionMessageManager();
    void UseJoinedRoom(CGameSessionJoinedRoomManager* manager) { joinedRoom_ = manager; }
    // The online profile that the local member shows (the program's by default).
    void SetLocalProfile(CNetworkPlayerProfile* profile) { localProfile_ = profile; }
    CNetworkPlayerProfile& LocalProfile() { return *localProfile_; }
    uint8_t& ConnectedOnce() { return connectedOnce_; }

    // The selection both players share before a match, as the owner sends it (message 10).
    CRoomSelectState& SharedSelect() { return select_; }
    // The match starts: the shared selection becomes the battle's select choices.
    void CopySelectStateToBattle();
    CPlayerMatchRoomSettings& OwnerDraft() { return draft_; }
    [[nodiscard]] int32_t PublishedRevision() const { return publishedRevision_; }

    // Play order (owner only; the room's lost test is installed in the order).
    void AddToPlayOrder(uint16_t member) { order_.AddToPlayOrder(member); }

    // The match set-up's entry step: on the owner the broadcast of the players' entries starts
    // (kBroadcastingEntries); a member has nothing to send (answers 1, kAwaitingEntries).
    void StartPlayerEntryExchange();

    // Send operations: see roomsend.cpp.
    void SendRoomMemberList(bool refreshLayout, bool refreshView);
    void SendRoomSubstateReset();
    void SendRequestAcks();
    void SendSharedSelectUpdate(uint8_t valueA, uint8_t valueB, uint8_t decided);
    void SendSelectState(bool force);
    void SendRoomSettingsTo(uint16_t member, uint8_t flag, const uint8_t* data, uint32_t length);
    void SendRoomSettingsToAll(const uint8_t* data, uint32_t length);
    void SendFullRoomSettingsTo(uint16_t member, uint8_t flag);
    void SendRoomSettingsRevision(uint16_t member);
    void SendRoomMemberStats();
    void SendRoomLogEntry(uint32_t a, uint32_t b);
    void SendRoomMemberStatus();
    void SendPlayerValue(int32_t value);
    void SendPlayerValues();
    void SendRoomClosing();
    void SendMemberBroadcastValue(int32_t value);
    void SendSeriesGameCount();
    void SendPlayerResultReport(int32_t matchKind);
    void SendPlayerResultRelay(const std::array<uint32_t, 7>& words);
    void SendAllMembersReady(uint8_t flag);
    void SendPlayerStanding(uint16_t member, uint16_t standing);
    void SendPlayersEven();
    void SendAllMemberInfo();
    void SendMemberInfoRequest(uint16_t member);
    void SendPlayerSlotValues();
    void SendAddSpectator(uint16_t member);
    void SendSpectatorAdded(uint16_t member);
    void SendGameResult(int32_t result);
    void SendPlayerSlotValueReport(int32_t slot, int32_t value);
    // A message without a payload to the member in a player slot (its own queue when local).
    void SendToPlayer(int32_t slot, RoomMessageCode code);
    // Messages without a payload that go to the owner (O) or from the owner to one member (Mo).
    void SendToOwner(RoomMessageCode code);
    void SendOwnerToMember(RoomMessageCode code, uint16_t member);
    // The owner's player entry message to one row: one player slot's entry with the pairing's serial.
    void SendPlayerEntryTo(CRoomMemberConnection& row, int32_t slot);

    // The reader: every row serviced, every message applied (roomreader.cpp). `listChanged` seeds
    // the pass's member-list-changed flag.
    void HandleRoomMessages(bool listChanged);
    // One message from row `sender`: false when it was dropped (unknown code, wrong layout, a code
    // only the owner sends arriving from another row, an index beyond the table).
    bool ApplyRoomMessage(uint16_t sender, const uint8_t* data, size_t length);
    // Keep-alives towards the members (owner) or the owner (member), and what a silent peer means.
    void CheckRoomConnections();
    // The owner takes lost members out of the room once no channel is crowded.
    void RemoveLostMembers();

    // Results, series and the ready time limit (roomresults.cpp).
    bool UpdateGameResultStep();
    void ProcessRoomGameResult();
    void SetLeaveSeatMarks();
    bool UpdateReadyTimeLimit();
    void ResetReadyTimers(bool send);
    void ClearSeriesCounters();
    bool RotateAndClearSeries(int32_t side);
    bool SwapPlayerSides();
    [[nodiscard]] bool IsSeriesRunning() const;
    void ClearMemberBoard(uint16_t member);
    // The match's rule words and kind for the screens.
    [[nodiscard]] int32_t MatchKind() const { return matchKind_; }
    void SetMatchKind(int32_t kind) { matchKind_ = kind; }
    // The coming battle keeps its two players (match kinds 2 and 3, the series goes on): they sit
    // down ready, and the room screens take no pad input meanwhile.
    [[nodiscard]] bool KeepsItsPlayers() const { return matchKind_ == 2 || matchKind_ == 3; }
    [[nodiscard]] bool CheckRoomMatchFlag() const;
    [[nodiscard]] bool IsWatchHandlingApplicable() const;

    // The help text and the player keys (roomkeys.cpp). `SendToRoomHost` tells the owner the local
    // player's ready state (0, 1, or 2 to give up the seat) and waits for its acknowledgement.
    int32_t UpdateRoomHelpText();
    void CheckSitOutKey(const RoomKeyPress& press);
    void CheckPlayerReadyKey(const RoomKeyPress& press);
    void SendToRoomHost(uint8_t state);
    // An after-match question or an overlay of the room screens holds the keys back.
    void SetKeysBlocked(bool blocked) { keysBlocked_ = blocked ? 1 : 0; }

    // The in-room step (roominroom.cpp): admission, the leave question, the players' ready time
    // (at most kReadyWaitFrames) and the match set-up up to the match connection.
    static constexpr int32_t kReadyWaitFrames = 3600;
    void StepInRoom(const RoomKeyPress& press);
    [[nodiscard]] int32_t ReadyWaitCounter() const { return readyWaitCounter_; }
    [[nodiscard]] RoomSetupPhase SetupPhase() const { return setupPhase_; }

    // After a match and back into the room (roomreturn.cpp). The room-view flags (twelve) say which
    // of the room's commands the screens offer.
    static constexpr int32_t kViewFlags = 12;
    static constexpr int32_t kAfterMatchFrames = 300;
    // The online menus are done with a room battle's screens: back to the room, or into the
    // after-match wait when the owner closed the room for a watch.
    void FinishRoomMatch();
    // Back to the room after a match (kReturnToRoom); the result is the match kind.
    int32_t ReturnToRoom(bool continueSeries);
    // A match left for the online menus (its end code taken): the room waits in kAfterMatchIdle
    // with no after-match question and no stop request.
    void EnterAfterMatchIdle();
    // The local member comes back to the room view from another scene (kReentering).
    void RequestRoomReentry();
    // The local member comes back to the after-match question of a watched battle
    // (kAfterWatchedMatch, kWatchedBattleOver): the profiles are exchanged again and the watch flags follow the room's match
    // flag as after any match.
    void ReturnToAfterMatchQuestion();
    // The match is starting (kMatchStarting): the screens' commands for a match, the result marks set
    // for everyone but the two players.
    void StartRoomMatch();
    // Match connection; its step starts the match once the connection is made.
    void StartMatchConnection() { state_ = RoomState::kMatchConnection; }
    // The match has started (kMatchStarting to kMatchStarted; the first player tells the owner)
    // and reaches its battle start barrier (kBattleBarrier). Past the barrier (phase 5) the room's
    // step sets the battle sides and the battle runs (kInBattle).
    void SetRoomMatchStarted();
    void SetRoomBattleBarrier();
    void SetBattleSides();
    // The owner answers the first player's reset request after a match: the series words start
    // again for the match kinds that count a series, and the requester is told it is done.
    void AnswerRoomResetRequest();
    // An after-match wait with the question the caller chose.
    void StartAfterMatchWait(RoomState state, RoomPrompt prompt);
    void SetAfterMatchAnswer(int32_t answer) { afterAnswer_ = answer; }
    [[nodiscard]] RoomPrompt AfterMatchPrompt() const { return afterPrompt_; }
    [[nodiscard]] int32_t AfterMatchAnswer() const { return afterAnswer_; }
    [[nodiscard]] const std::array<uint8_t, kViewFlags>& ViewFlags() const { return viewFlags_; }
    // The member went into training: the screens offer only the member list and leaving.
    void SetTrainingViewFlags();
    [[nodiscard]] int32_t ExtraMenuLayer() const { return extraMenuLayer_; }
    [[nodiscard]] int32_t PreviousMatchKind() const { return previousMatchKind_; }

    // Synchronisation steps (roomsync.cpp).
    bool SyncRoomPhase(int32_t phase, bool flag);
    bool UpdateRoomSettingsSync();
    void ApplyReceivedRoomSettings();
    void PublishRoomSettings(const uint8_t* data, uint32_t length);
    // False when the list is refused whole (a count or an index beyond the table).
    bool ApplyRoomMemberList(bytes::ByteReader& in);
    void UpdateMemberProfiles();
    void RemoveMemberPairs(uint16_t member);
    void SendRoomPhase(uint16_t phase, uint16_t flag);
    void SendRoomRuleChanged();
    [[nodiscard]] const std::vector<std::pair<int32_t, int32_t>>& Pairs() const { return pairs_; }

    RoomMatchFlags& Flags() { return flags_; }
    RoomSettingsSync& SettingsSync() { return settingsSync_; }
    RoomRelayRing& RelayRing(int32_t member) { return relayRings_[size_t(member)]; }
    // Each member's oldest waiting log line goes to the message log, one per member a frame, once
    // the room holds that member's profile.
    void StepRelayRings();
    // A ready, sit-out or side request of the local member waits for the owner's answer.
    [[nodiscard]] bool RoomRequestPending() const;
    [[nodiscard]] uint8_t MemberListDirty() const { return memberListDirty_; }
    // The member went away to its entry screen: its entry record is being changed.
    [[nodiscard]] bool IsEntryBusy(uint16_t member) const { return member < kRoomRows && entryBusy_[member] != 0; }

    // Member profiles and identity: see roommemberprofile.cpp.
    void FillLocalMemberProfile();
    void SendLocalMemberProfile(uint8_t subject);
    // Message 11 as the local member sends it.
    [[nodiscard]] std::vector<uint8_t> BuildLocalMemberProfile(uint8_t subject) const;
    // Message 12: what the room knows of `member`, as the owner answers a profile request.
    [[nodiscard]] std::vector<uint8_t> BuildMemberProfileUpdate(uint16_t member) const;
    // The member's session record goes to the user cache (its name and address are kept there).
    void RegisterMemberNetInfo(uint16_t member) const;
    // Set while the room's temporary entry stands in the online profile: profiles wait.
    void SetEntrySwapMark(bool on) { entrySwapMark_ = on ? 1 : 0; }
    [[nodiscard]] bool EntrySwapMark() const { return entrySwapMark_ != 0; }
    // The room's own entry and character records stand in the online profile while its match
    // runs (the profile's are kept aside), and go back afterwards (roomentryswap.cpp).
    void RestoreSavedMatchEntry();
    void PutBackSavedMatchEntry();
    CNetworkCharaRecord& CharaRecord(int32_t chara) { return charaRecords_[size_t(chara)]; }
    void ReadMemberProfileWords(uint16_t member, bytes::ByteReader& data);
    size_t WriteMemberProfileWords(uint16_t member, bytes::ByteWriter& out) const;
    size_t WriteLocalProfileWords(bytes::ByteWriter& out) const;
    [[nodiscard]] CNpAccountId GetRoomMemberAccountId(uint16_t member) const;
    // A member's 16-byte session address, or its whole session record: false when the row is
    // free or its member left the session (the serial no longer matches).
    bool GetRoomMemberAddress(uint16_t member, uint8_t (&address)[16]) const;
    bool CopyRoomMemberSessionRecord(uint16_t member, CConnectSessionMember* out) const;
    // A game-session message about a member (0 a removal, 1 a member that stopped answering), only
    // while the member's row still names the session record of that serial (not 0); false else.
    bool PostMemberSessionMessage(uint16_t member, uint16_t serial, int32_t value) const;
    [[nodiscard]] bool GetOrderSlotRank(int32_t slot, uint8_t* rank, int32_t* points, int32_t* subRank) const;
    [[nodiscard]] bool GetOrderSlotRecord(int32_t slot, int32_t* played, int32_t* won) const;
    [[nodiscard]] int32_t GetMemberProfileFormat(uint16_t member) const;
    [[nodiscard]] bool IsConnectedRoomMember(const CNpAccountId& account) const;
    // Whether a member in the play order has that storefront account.
    [[nodiscard]] bool IsAccountInPlayOrder(uint64_t accountId) const;
    void AddMetMember(const MetMemberRecord& record);
    void RemoveMetMember(int32_t index);
    void UpdateMetMembers();
    [[nodiscard]] int32_t MetMemberCount() const { return metCount_; }
    [[nodiscard]] const MetMemberRecord& MetMember(int32_t i) const { return met_[size_t(i)]; }

private:
    friend class CPlayerEntryBroadcast;
    // Who a room-wide send addresses and which recipient takes the local queue.
    enum class Group { kOwner, kOwnerAlways, kMember, kMemberOwnerQueue, kPlayer0, kAll, kAllLocal, kCapacity,
                       kNotAway, kNotAwayLocal, kOthers, kOthersLocal, kLinked, kAdmitted, kIdle };
    void SendToGroup(Group group, const std::vector<uint8_t>& message, int32_t member = -1, bool fillGate = false);
    bool SendToRow(int32_t row, const std::vector<uint8_t>& message, bool local);
    [[nodiscard]] bool OwnerOnly() const { return IsOwner(); }
    void NoteListChanged();
    [[nodiscard]] bool AcceptsRoomKeys() const;
    void SetWait(int32_t retries, int32_t interval, int32_t countdown);
    // One frame of a wait: true when the countdown restarted; exhausted, the room fails.
    bool Wait(RoomError errorCode);
    void Fail(RoomError code);
    // In the room (kInRoom) with the next match's set-up armed: the leave-seat marks cleared, the
    // settings sync and the start request due, the set-up to prepare, the ready wait from zero.
    void ArmRoomEntry();
    void StartSessionAttributeJob();
    // One poll of the session-attribute job: false once it has settled (or none runs).
    bool PollSessionAttributeJob();
    // The state steps after a match (roomreturn.cpp).
    void StepAfterMatchWait();
    void StepReturnToRoom();
    void StepMatchConnection();
    // The state step's share of the states after a match and of the match's start: false for a
    // state it does not step.
    bool StepAfterMatchStates();
    void AdmitMembers();
    // The leave question: false while it holds the step for this frame (or closed the room).
    bool StepLeaveQuestion(const RoomKeyPress& press);
    void StepMatchSetup();
    void StepMatchStart();
    void StepAwayOwnerEntryBroadcast();
    // The two fighter seats are filled with the local member in one: the sounds play once.
    void StepPlayersPresentSound();
    // The one-to-one match the room's players connect through; a spectator takes the seed only.
    void PrepareRoomMatch();
    // Open-flags bit 5 clear and the local member is the owner.
    [[nodiscard]] bool CountsAsOwnerOnScreens() const;
    // The room-view flags of the room between matches: 0, 5 and 10, and 4 and 6 for a member.
    void SetLobbyViewFlags();
    void FlagProfilesForRefresh();
    void PrepareMemberReturn();
    // The join or the return profile: the local member's nine profile words and its entry record.
    void SendLocalMemberInfo(RoomMessageCode code);
    // 2 plus the spectator count of the room settings, at most the table's nine rows.
    [[nodiscard]] uint16_t SettingsCapacity() const;
    // A member's nine profile words (when their length is given) and its entry record.
    void ReadMemberInfo(uint16_t member, bytes::ByteReader& in);
    // The member info message about `member` to one row.
    void SendMemberInfoTo(uint16_t row, uint16_t member);

    std::recursive_mutex mutex_;
    CConnectSessionMemberList* sessionMembers_;
    CGameSessionJoinedRoomManager* joinedRoom_ = nullptr;
    CNetworkPlayerProfile* localProfile_;
    // The state and the local member index are written under the room mutex (the game thread's
    // room update, the receive thread's join reply); the screens read them on the game thread
    // without the lock.
    std::atomic<RoomState> state_ = RoomState::kIdle;
    RoomError errorCode_ = RoomError::kNone;
    int32_t matchKind_ = -1;
    uint16_t capacity_ = 0;
    std::atomic<uint16_t> localIndex_ = kNoRoomMember;
    uint16_t ownerIndex_ = kNoRoomMember;
    uint32_t openFlags_ = 0;
    uint8_t firstRefresh_ = 0, secondRefresh_ = 0, ownerSound_ = 0;
    uint8_t connectedOnce_ = 0;
    std::array<CRoomMemberConnection, kRoomRows> rows_;
    std::array<CRoomMemberProfile, kRoomRows> profiles_;
    CRoomMatchOrder order_;
    CRoomSelectState select_;
    RoomMatchFlags flags_;
    RoomSettingsSync settingsSync_;
    std::array<RoomRelayRing, kRoomRows> relayRings_{};
    std::vector<std::pair<int32_t, int32_t>> pairs_;
    uint8_t memberListDirty_ = 0;
    std::array<uint8_t, kRoomRows> entryBusy_{};
    uint8_t entrySwapMark_ = 0;
    // The connection states' wait: retries left, the interval a retry restarts, frames left.
    int32_t retries_ = 0, interval_ = 0, countdown_ = 0;
    uint8_t noticeFlag_ = 0, noticeOwner_ = 0;
    // The session-attribute update this room started is still running.
    uint8_t attributeJob_ = 0;
    int32_t helpText_ = 0;
    uint8_t keysBlocked_ = 0;
    uint8_t playersPresentSound_ = 0;
    int32_t readyWaitCounter_ = 0;
    // After a match: the question asked, the screens' answer, its frame counter and the return
    // step's continue byte.
    RoomPrompt afterPrompt_ = RoomPrompt::kNone;
    int32_t afterAnswer_ = -1, frameCounter_ = 0;
    uint8_t continueSeries_ = 0;
    int32_t previousMatchKind_ = -1;
    std::array<uint8_t, kViewFlags> viewFlags_{};
    int32_t extraMenuLayer_ = 0;
    RoomReadPass* pass_ = nullptr;
    CPlayerMatchRoomSettings draft_;
    int32_t publishedRevision_ = -1;
    std::array<CNetworkEntryRecord, kRoomRows> memberEntries_;
    std::array<CNetworkEntryRecord, 2> playerEntries_;
    CNetworkEntryRecord temporaryEntry_;
    std::array<CNetworkCharaRecord, kProfileCharas> charaRecords_;
    // The profile's own entry and records while the room's stand in for them.
    CNetworkEntryRecord savedEntry_;
    std::array<CNetworkCharaRecord, kProfileCharas> savedCharaRecords_;
    uint8_t swapHadEntry_ = 0;
    VsCharaSelectData selectPages_;
    CPlayerEntryBroadcast setupBroadcast_{*this};
    CPlayerEntryBroadcast updateBroadcast_{*this};
    // The away owner's entry broadcast: 1 idle, 2 running; a broadcast asked for meanwhile waits.
    int32_t entryBroadcastWait_ = 1;
    uint8_t entryBroadcastPending_ = 0;
    RoomSetupStep setupStep_ = RoomSetupStep::kNone;
    // Set-up phase and the local role in it (1 the first player before its step-done message,
    // else 2).
    RoomSetupPhase setupPhase_ = RoomSetupPhase::kIdle;
    int32_t setupRole_ = 2;
    std::array<int32_t, 2> setupAnswers_{};
    std::array<MetMemberRecord, kMetMembers> met_{};
    int32_t metCount_ = 0;
    std::array<MetMemberRecord, kMetMembers> metSnapshot_{};
    int32_t metSnapshotCount_ = 0;
    int32_t metReportState_ = 0;
    int32_t metCountdown_ = kMetReportFrames;
};

// The program's room, over the current session's members and the member channels.
CNetworkRoom& GetNetworkRoom();
// Back to idle, under the room mutex: used when an online session starts or ends.
void ResetNetworkRoom();
// What the room update counts as a network problem while a match runs: the network layer's
// problem kind, else 13 for the owner's match stop request, 18 or 19 for a lost rollback peer (rank
// or player match), 21 once for a rollback connection that timed out; 0 for none.
[[nodiscard]] int32_t GetRoomNetworkErrorKind(const CNetworkRoom& room);
