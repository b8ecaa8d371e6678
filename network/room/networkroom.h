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

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/bytestream.h"
#include "network/match/matchrecords.h"
#include "network/profile/networkprofile.h"
#include "network/room/roommatchorder.h"
#include "network/room/vscharaselect.h"
#include "network/transport/reliablechannel.h"
#include "platform/sessions/sessionmember.h"

class CNetworkRoom;

// What a member told the room about itself (its record, card, shown records and name) and the
// room's counters of its games.
struct CRoomMemberProfile {
    static constexpr int32_t kCountCap = 999;

    int32_t infoState = 0;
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

// One member row of the room.
class CRoomMemberConnection {
public:
    enum : int32_t { kFree = -1, kConnected = 0, kConnecting = 1, kLost = 2 };
    static constexpr int32_t kKeepAliveInterval = 60;
    static constexpr int32_t kKeepAliveTimeout = 480;

    CRoomMemberConnection() = default;
    CRoomMemberConnection(const CRoomMemberConnection&) = delete;
    CRoomMemberConnection& operator=(const CRoomMemberConnection&) = delete;

    // The row's channel: one of its own, or the current context's member channel of the row.
    void Bind(CNetworkRoom* room, uint16_t rowIndex, bool ownChannel);
    void Reset();

    bool AssignAndConnect(uint64_t accountId);
    bool Connect();
    bool BindLocal();
    [[nodiscard]] bool IsLost() const;
    bool Poll();
    bool KeepAliveTick();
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
    int32_t keepAliveCountdown_ = kKeepAliveInterval;
    int32_t keepAliveTimeout_ = kKeepAliveTimeout;
};

// The members of a room that the local peer met, reported to the platform now and then.
struct MetMemberRecord {
    CNpAccountId account;
    uint8_t address[16] = {};
};

class CNetworkRoom {
public:
    enum : uint32_t { kOpenOwner = 1u << 0, kOpenHello = 1u << 3, kOpenNotice = 1u << 4 };
    static constexpr int32_t kMetMembers = 16;
    static constexpr int32_t kMetReportFrames = 5400;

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
    void Close();

    // Once a frame: every connected row is polled (a lost member's row becomes lost) and rows
    // still connecting try again; keep-alives go out.
    void PollMembers();

    // Queries.
    [[nodiscard]] int32_t State() const { return state_; }
    void SetState(int32_t state) { state_ = state; }
    [[nodiscard]] int32_t ErrorCode() const { return errorCode_; }
    [[nodiscard]] uint16_t Capacity() const { return capacity_; }
    [[nodiscard]] uint16_t LocalIndex() const { return localIndex_; }
    // The join reply's indexes: the local member's row and the owner's.
    void SetMemberIndexes(uint16_t local, uint16_t owner) { localIndex_ = local, ownerIndex_ = owner; }
    [[nodiscard]] uint16_t OwnerIndex() const { return ownerIndex_; }
    [[nodiscard]] bool IsOwner() const { return localIndex_ != kNoRoomMember && localIndex_ == ownerIndex_; }
    [[nodiscard]] uint32_t OpenFlags() const { return openFlags_; }
    CRoomMemberConnection& Row(int32_t index) { return rows_[size_t(index)]; }
    [[nodiscard]] const CRoomMemberConnection& Row(int32_t index) const { return rows_[size_t(index)]; }
    CRoomMemberProfile& Profile(int32_t index) { return profiles_[size_t(index)]; }
    CRoomMatchOrder& Order() { return order_; }
    [[nodiscard]] const CRoomMatchOrder& Order() const { return order_; }
    CNetworkEntryRecord& MemberEntry(int32_t index) { return memberEntries_[size_t(index)]; }
    CNetworkEntryRecord& PlayerEntry(int32_t slot) { return playerEntries_[size_t(slot & 1)]; }
    CNetworkEntryRecord& TemporaryEntry() { return temporaryEntry_; }
    VsCharaSelectData& SelectPages() { return selectPages_; }
    CPlayerEntryBroadcast& SetupBroadcast() { return setupBroadcast_; }
    [[nodiscard]] int32_t SetupStep() const { return setupStep_; }
    [[nodiscard]] int32_t SetupAnswer(int32_t k) const { return setupAnswers_[size_t(k & 1)]; }
    [[nodiscard]] bool IsMemberLost(uint16_t member) const { return member < kRoomRows && rows_[member].State() == CRoomMemberConnection::kLost; }
    [[nodiscard]] bool IsLocalSpectator() const { return order_.OrderPosition(localIndex_) > 1; }
    [[nodiscard]] bool AllChannelsIdle() const;
    [[nodiscard]] bool EveryRowInRoom() const;
    [[nodiscard]] uint8_t FirstRefresh() const { return firstRefresh_; }
    [[nodiscard]] uint8_t SecondRefresh() const { return secondRefresh_; }
    void SetOwnerSound() { ownerSound_ = 1; }
    CConnectSessionMemberList& SessionMembers();
    // The online profile that the local member shows (the program's by default).
    void SetLocalProfile(CNetworkPlayerProfile* profile) { localProfile_ = profile; }
    CNetworkPlayerProfile& LocalProfile() { return *localProfile_; }
    uint8_t& ConnectedOnce() { return connectedOnce_; }

    // The selection both players share before a match, as the owner sends it (message 10).
    struct SelectState {
        std::array<uint8_t, 2> decided{}, value1{}, value2{};
        uint8_t sharedDecided = 0, sharedB = 0, sharedA = 0;
    };
    SelectState& SharedSelect() { return select_; }
    CPlayerMatchRoomSettings& OwnerDraft() { return draft_; }
    [[nodiscard]] int32_t PublishedRevision() const { return publishedRevision_; }

    // Play order (owner only; the room's lost test is installed in the order).
    void AddToPlayOrder(uint16_t member) { order_.AddToPlayOrder(member); }

    // The match set-up's entry step: on the owner the broadcast of the players' entries starts
    // (step 3); a member has nothing to send (answers 1, step 4).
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
    // Messages without a payload that go to the owner (O) or from the owner to one member (Mo).
    void SendToOwner(uint16_t code);
    void SendOwnerToMember(uint16_t code, uint16_t member);
    // The owner's message 143 to one row: one player slot's entry with the pairing's serial.
    void SendPlayerEntryTo(CRoomMemberConnection& row, int32_t slot);

    // Member profiles and identity: see roommemberprofile.cpp.
    void FillLocalMemberProfile();
    void SendLocalMemberProfile(uint8_t subject);
    // Message 11 as the local member sends it.
    [[nodiscard]] std::vector<uint8_t> BuildLocalMemberProfile(uint8_t subject) const;
    void ReadMemberProfileWords(uint16_t member, bytes::ByteReader& data);
    size_t WriteMemberProfileWords(uint16_t member, bytes::ByteWriter& out) const;
    size_t WriteLocalProfileWords(bytes::ByteWriter& out) const;
    [[nodiscard]] CNpAccountId GetRoomMemberAccountId(uint16_t member) const;
    [[nodiscard]] bool GetOrderSlotRank(int32_t slot, uint8_t* rank, int32_t* points, int32_t* subRank) const;
    [[nodiscard]] bool GetOrderSlotRecord(int32_t slot, int32_t* played, int32_t* won) const;
    [[nodiscard]] int32_t GetMemberProfileFormat(uint16_t member) const;
    [[nodiscard]] bool IsConnectedRoomMember(const CNpAccountId& account) const;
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

    std::recursive_mutex mutex_;
    CConnectSessionMemberList* sessionMembers_;
    CNetworkPlayerProfile* localProfile_;
    int32_t state_ = 0;
    int32_t errorCode_ = 0;
    int32_t matchKind_ = -1;
    uint16_t capacity_ = 0;
    uint16_t localIndex_ = kNoRoomMember;
    uint16_t ownerIndex_ = kNoRoomMember;
    uint32_t openFlags_ = 0;
    uint8_t firstRefresh_ = 0, secondRefresh_ = 0, ownerSound_ = 0;
    uint8_t connectedOnce_ = 0;
    std::array<CRoomMemberConnection, kRoomRows> rows_;
    std::array<CRoomMemberProfile, kRoomRows> profiles_;
    CRoomMatchOrder order_;
    SelectState select_;
    CPlayerMatchRoomSettings draft_;
    int32_t publishedRevision_ = -1;
    std::array<CNetworkEntryRecord, kRoomRows> memberEntries_;
    std::array<CNetworkEntryRecord, 2> playerEntries_;
    CNetworkEntryRecord temporaryEntry_;
    std::array<CNetworkCharaRecord, kProfileCharas> charaRecords_;
    VsCharaSelectData selectPages_;
    CPlayerEntryBroadcast setupBroadcast_{*this};
    CPlayerEntryBroadcast updateBroadcast_{*this};
    int32_t setupStep_ = 0;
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
