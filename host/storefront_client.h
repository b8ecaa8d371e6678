// The storefront client: users and friends, utilities, statistics and achievements, leaderboards,
// cloud files and shared files, lobbies with their data and chat, peer-to-peer packets on numbered
// channels with their sender, networking messages, ping locations and the overlay.
//
// Every call is thread-safe. Asynchronous calls answer a call handle at once; their result, and
// every callback, is queued and delivered only by RunCallbacks, which the game thread runs once a
// frame, so handlers never run on another thread.
//
// Two backends stand behind the one client: the in-process hub (host/storefront_hub.h), which
// serves several users of one process with a manual clock and network knobs, and the local
// service (host/storefront_service.h), a program that serves the users of several processes over
// loopback sockets. Both run the same request code.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::store {

using StoreId = uint64_t;
using CallHandle = uint64_t;  // 0: the call could not be made

// Ids are laid out as the storefront lays them out: universe 1 in the top byte, the account type
// in the next four bits, the instance in the twenty below, the account number in the low word.
// A user is type 1, instance 1; a lobby is a chat (type 8) with the lobby instance flag 0x40000.
constexpr StoreId MakeUserId(uint32_t account)
{
    return (1ull << 56) | (1ull << 52) | (1ull << 32) | account;
}
constexpr StoreId MakeLobbyId(uint32_t number)
{
    return (1ull << 56) | (8ull << 52) | (0x40000ull << 32) | number;
}
constexpr bool IsLobbyId(StoreId id)
{
    return ((id >> 52) & 0xF) == 8 && ((id >> 32) & 0xFFFFF & 0x40000) != 0;
}
constexpr bool IsUserId(StoreId id)
{
    return ((id >> 52) & 0xF) == 1 && uint32_t(id) != 0;
}

// Callback codes: the storefront's own numbers, which the callers register for.
enum EventCode : int32_t {
    kServersConnected = 101,         // -
    kServersDisconnected = 103,      // result
    kOverlayActivated = 331,         // value[0] active
    kLobbyJoinRequested = 333,       // id[0] lobby, id[1] inviting friend
    kLobbyEnter = 504,               // id[0] lobby, result: 1 ok, 2 missing, 4 full, 5 error
    kLobbyDataUpdate = 505,          // id[0] lobby, id[1] member (the lobby for lobby-wide data), result 1
    kLobbyChatUpdate = 506,          // id[0] lobby, id[1] changed user, id[2] making change, value[0] state
    kLobbyChatMsg = 507,             // id[0] lobby, id[1] sender, value[0] entry type, value[1] chat id; data
    kLobbyMatchList = 510,           // value[0] count; data: the ids, 8 bytes each little-endian
    kLobbyCreated = 513,             // result: 1 ok; id[0] lobby
    kShutdown = 704,                 // -
    kGamepadTextInputDismissed = 714,  // value[0] submitted; text: the entered text
    kUserStatsReceived = 1101,       // id[0] game id, result
    kUserStatsStored = 1102,         // id[0] game id, result
    kUserAchievementStored = 1103,   // id[0] game id, text: the achievement name
    kLeaderboardFindResult = 1104,   // id[0] board handle, value[0] found
    kLeaderboardScoresDownloaded = 1105,  // id[0] board, value[0] count; data: EncodeEntries
    kLeaderboardScoreUploaded = 1106,  // result 1 ok; id[0] board, value[0] score, [1] changed, [2] new rank, [3] previous rank
    kLeaderboardUGCSet = 1111,       // result; id[0] board
    kP2PSessionRequest = 1202,       // id[0] remote user
    kP2PSessionConnectFail = 1203,   // id[0] remote user, packets to that user were dropped (its queue
                                     // was full); told once until that user reads again
    kFileShareResult = 1307,         // result; id[0] shared-file handle; text: file name
    kDownloadUGCResult = 1317,       // result; id[0] handle, id[1] owner; text: name; data
};

// Lobby chat update states.
constexpr int64_t kChatMemberEntered = 0x1;
constexpr int64_t kChatMemberLeft = 0x2;
constexpr int64_t kChatMemberDisconnected = 0x4;

// Result codes of the storefront that the callers compare with.
constexpr int32_t kResultOk = 1;
constexpr int32_t kResultFail = 2;
constexpr int32_t kResultNoConnection = 3;
constexpr int32_t kResultFileNotFound = 9;

// The relay network's availability once it is current.
constexpr int32_t kRelayCurrent = 100;

struct Event {
    int32_t code = 0;
    CallHandle call = 0;
    int32_t result = 0;
    uint64_t id[3] = {};
    int64_t value[4] = {};
    std::string text;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> EncodeEvent(const Event& event);
std::optional<Event> DecodeEvent(const uint8_t* data, size_t size);

enum SendType : int32_t { kUnreliable = 0, kUnreliableNoDelay = 1, kReliable = 2, kReliableWithBuffering = 3 };

// Limits of what one call may carry; larger sends fail.
constexpr size_t kMaxPacketBytes = 1024 * 1024;
// Unreliable packets carry up to the rollback kit's largest message.
constexpr size_t kMaxUnreliablePacketBytes = 8191;
constexpr size_t kMaxLobbyKeyBytes = 255;
constexpr size_t kMaxLobbyValueBytes = 8192;
constexpr size_t kMaxChatBytes = 4096;
constexpr size_t kMaxCloudFileBytes = 1024 * 1024;
constexpr size_t kMaxMessageBytes = 512 * 1024;
constexpr int32_t kMaxLobbyMembers = 250;

struct LobbyFilter {
    enum Kind : int32_t { kString = 0, kNumber = 1 };
    Kind kind = kString;
    std::string key;
    std::string text;
    int64_t number = 0;
    // -2 less or equal, -1 less, 0 equal, 1 greater, 2 greater or equal, 3 not equal: the lobby's
    // value compared with the filter's.
    int32_t comparison = 0;
};

struct LeaderboardEntry {
    StoreId user = 0;
    int32_t rank = 0;
    int32_t score = 0;
    uint64_t ugc = 0;
    std::vector<int32_t> details;
};
std::vector<uint8_t> EncodeEntries(const std::vector<LeaderboardEntry>& entries);
std::vector<LeaderboardEntry> DecodeEntries(const std::vector<uint8_t>& data);

struct ReceivedMessage {
    StoreId sender = 0;
    std::vector<uint8_t> data;
};

// Carries request frames to a backend and brings their replies back. A false answer means the
// backend is gone; the client then answers every call as failed.
class Transport {
public:
    virtual ~Transport() = default;
    virtual bool Call(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply) = 0;
};

// Upload methods and download requests of leaderboards.
enum : int32_t { kKeepBest = 1, kForceUpdate = 2 };
enum : int32_t { kGlobal = 0, kAroundUser = 1, kFriends = 2 };

class Client {
public:
    Client(std::unique_ptr<Transport> transport, StoreId self, std::string personaName, uint32_t appId);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Queues an event for the next RunCallbacks (any thread; the backend calls it).
    void PostEvent(Event event);
    using Handler = std::function<void(const Event&)>;
    // Registers a handler for a callback code; answers a token for UnregisterCallback.
    int RegisterCallback(int32_t code, Handler handler);
    void UnregisterCallback(int token);
    // The handler runs once, with the result of that call, also when the result came before the
    // handler was set.
    void SetCallResult(CallHandle call, Handler handler);
    void CancelCallResult(CallHandle call);
    // Delivers every queued event to its handlers, in arrival order, on the calling thread.
    void RunCallbacks();
    [[nodiscard]] size_t PendingEventCount() const;

    // User, friends, utilities.
    [[nodiscard]] StoreId GetSteamID() const { return self_; }
    bool BLoggedOn();
    [[nodiscard]] std::string GetPersonaName() const { return personaName_; }
    std::string GetFriendPersonaName(StoreId user);
    [[nodiscard]] uint32_t GetAppID() const { return appId_; }
    uint32_t GetServerRealTime();
    std::string GetIPCountry();
    bool GetCurrentBetaName(std::string* name);
    void ActivateGameOverlay(std::string_view dialog);
    void ActivateGameOverlayToStore(uint32_t appId, int32_t flag);
    // A user's page of the overlay: recorded as "<dialog>:<user>".
    void ActivateGameOverlayToUser(std::string_view dialog, StoreId user);
    // Closes the overlay (the user's action): the overlay callback reports it.
    void CloseOverlay();
    [[nodiscard]] std::string LastOverlayRequest() const;
    bool InviteUserToLobby(StoreId lobby, StoreId user);
    // Controllers and the on-screen keyboard. The local storefront drives no controller of its
    // own and has no on-screen keyboard: it answers no controller (0) and a keyboard not shown.
    [[nodiscard]] uint64_t GetControllerForGamepadIndex(int32_t) const { return 0; }
    [[nodiscard]] int32_t GetInputTypeForHandle(uint64_t) const { return 0; }
    bool ShowGamepadTextInput(int32_t, int32_t, std::string_view, uint32_t, std::string_view) { return false; }

    // Statistics and achievements.
    bool RequestCurrentStats();
    bool GetAchievement(std::string_view name, bool* achieved);
    bool SetAchievement(std::string_view name);
    bool StoreStats();
    uint32_t GetNumAchievements();
    std::string GetAchievementName(uint32_t index);

    // Leaderboards.
    CallHandle FindOrCreateLeaderboard(std::string_view name, int32_t sortMethod, int32_t displayType);
    CallHandle FindLeaderboard(std::string_view name);
    CallHandle UploadLeaderboardScore(uint64_t board, int32_t method, int32_t score,
                                      const std::vector<int32_t>& details);
    CallHandle DownloadLeaderboardEntries(uint64_t board, int32_t request, int32_t start, int32_t end);
    CallHandle DownloadLeaderboardEntriesForUsers(uint64_t board, const std::vector<StoreId>& users);
    CallHandle AttachLeaderboardUGC(uint64_t board, uint64_t ugc);
    int32_t GetLeaderboardEntryCount(uint64_t board);

    // Cloud files of the user, and files shared from them.
    // Cloud storage is on for the application and for the signed-in account; IsCloudEnabled
    // answers both.
    bool IsCloudEnabledForApp();
    bool IsCloudEnabledForAccount();
    bool IsCloudEnabled() { return IsCloudEnabledForApp() && IsCloudEnabledForAccount(); }
    bool FileWrite(std::string_view name, const void* data, size_t size);
    std::optional<std::vector<uint8_t>> FileRead(std::string_view name);
    bool FileExists(std::string_view name);
    bool FileDelete(std::string_view name);
    CallHandle FileShare(std::string_view name);
    CallHandle UGCDownload(uint64_t ugc);

    // Lobbies.
    CallHandle CreateLobby(int32_t type, int32_t maxMembers);
    CallHandle JoinLobby(StoreId lobby);
    void LeaveLobby(StoreId lobby);
    CallHandle RequestLobbyList(const std::vector<LobbyFilter>& filters, int32_t maxResults);
    // The lobbies of the last list result.
    StoreId GetLobbyByIndex(int32_t index);
    bool RequestLobbyData(StoreId lobby);
    std::string GetLobbyData(StoreId lobby, std::string_view key);
    bool SetLobbyData(StoreId lobby, std::string_view key, std::string_view value);
    bool SetLobbyMemberData(StoreId lobby, std::string_view key, std::string_view value);
    std::string GetLobbyMemberData(StoreId lobby, StoreId user, std::string_view key);
    std::vector<StoreId> GetLobbyMembers(StoreId lobby);
    int32_t GetNumLobbyMembers(StoreId lobby) { return int32_t(GetLobbyMembers(lobby).size()); }
    StoreId GetLobbyMemberByIndex(StoreId lobby, int32_t index);
    StoreId GetLobbyOwner(StoreId lobby);
    bool SetLobbyOwner(StoreId lobby, StoreId user);
    bool SetLobbyJoinable(StoreId lobby, bool joinable);
    int32_t GetLobbyMemberLimit(StoreId lobby);
    bool SetLobbyMemberLimit(StoreId lobby, int32_t limit);
    bool SendLobbyChatMsg(StoreId lobby, const void* data, size_t size);
    // A chat entry that a chat callback named (kept for the last 64 messages): its bytes, up to
    // capacity, the sender and the entry type. Answers the byte count, 0 when unknown.
    int32_t GetLobbyChatEntry(StoreId lobby, int32_t chatId, StoreId* sender, void* buffer,
                              int32_t capacity, int32_t* entryType);

    // Peer-to-peer packets.
    bool SendP2PPacket(StoreId to, const void* data, uint32_t size, SendType type, int32_t channel);
    bool IsP2PPacketAvailable(uint32_t* size, int32_t channel);
    // Reads the next packet of the channel into the buffer. A packet larger than the capacity is
    // taken off the queue and dropped: false, with its size reported.
    bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, StoreId* sender, int32_t channel);
    bool AcceptP2PSessionWithUser(StoreId user);
    // Decides whether a packet from the sender on the channel is taken: ReadP2PPacket drops a
    // refused packet (counted) and reads on. Without a gate every packet is taken.
    using PacketGate = std::function<bool(StoreId sender, int32_t channel)>;
    void SetPacketGate(PacketGate gate);
    [[nodiscard]] uint64_t PacketsRefusedByGate() const { return refusedByGate_.load(); }
    bool CloseP2PSessionWithUser(StoreId user);

    // Networking messages: 1 when sent.
    int32_t SendMessageToUser(StoreId to, const void* data, uint32_t size, int32_t flags, int32_t channel);
    std::vector<ReceivedMessage> ReceiveMessagesOnChannel(int32_t channel, int32_t maxMessages);

    // Ping locations.
    std::string GetLocalPingLocation();
    // Milliseconds of a round trip to the location, at least 1; -1 when the text is no location.
    int32_t EstimatePingTimeFromLocalHost(std::string_view location);
    [[nodiscard]] int32_t GetRelayNetworkStatus() const { return kRelayCurrent; }

private:
    struct Reply;
    Reply Call(std::vector<uint8_t> request);
    CallHandle AsyncCall(std::vector<uint8_t> request);
    bool ReadP2PPacketOnce(void* buffer, uint32_t capacity, uint32_t* size, StoreId* sender, int32_t channel);

    std::unique_ptr<Transport> transport_;
    const StoreId self_;
    const std::string personaName_;
    const uint32_t appId_;

    mutable std::mutex callMutex_;
    mutable std::mutex eventMutex_;
    std::deque<Event> events_;
    struct Registration {
        int token;
        int32_t code;
        Handler handler;
    };
    std::vector<Registration> callbacks_;
    std::map<CallHandle, Handler> callResults_;
    // Call results that came before their handler was set (the call was made on another thread
    // than the one running the callbacks): kept, the last 64, until SetCallResult claims them;
    // a claimed one runs at the next RunCallbacks.
    std::deque<Event> unclaimedResults_;
    std::deque<std::pair<Handler, Event>> claimedResults_;
    int nextToken_ = 1;
    std::vector<StoreId> lastLobbyList_;
    struct ChatEntry {
        StoreId lobby;
        int32_t id;
        StoreId sender;
        int32_t type;
        std::vector<uint8_t> data;
    };
    std::deque<ChatEntry> chat_;
    std::string overlayRequest_;
    mutable std::mutex gateMutex_;
    PacketGate gate_;
    std::atomic<uint64_t> refusedByGate_{0};
};

}  // namespace host::store
