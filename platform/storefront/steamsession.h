// Online sessions are storefront lobbies. The session manager owns the lobby call results and the
// lobby, overlay and peer-session callbacks, keeps the current and the entered lobby, passes lobby
// events to listeners by event kind and pumps the message service for the session layer; CSteamLobby
// reads and writes one lobby's data and member data; the pending-join record carries a lobby named
// on the command line or chosen in the overlay. There is one manager per online context (the
// program has one), reached through GetSteamSessionManager.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host::store {
class Client;
struct Event;
struct ReceivedMessage;
}  // namespace host::store

// A storefront lobby id with its data and member data. Every operation first checks that the id is
// a lobby and otherwise answers the value its comment gives.
class CSteamLobby {
public:
    CSteamLobby() = default;
    explicit CSteamLobby(uint64_t id) : id_(id) {}
    [[nodiscard]] uint64_t Id() const { return id_; }

    [[nodiscard]] bool IsLobby() const;
    [[nodiscard]] int32_t GetMemberCount() const;                 // -1
    [[nodiscard]] int32_t GetMemberLimit() const;                 // -1
    // Only below the member limit; 0 otherwise.
    [[nodiscard]] uint64_t GetMemberByIndex(int32_t index) const; // 0
    [[nodiscard]] std::string GetMemberName(int32_t index) const; // empty
    // The member's published ping location; none when not a lobby.
    [[nodiscard]] std::optional<std::string> GetMemberPingLocation(uint64_t member) const;
    void SetOwnPingLocation(const std::string& location) const;
    // The owner named in the lobby data (decimal, 0x hex or 0 octal); ~0 when not a lobby.
    [[nodiscard]] uint64_t GetOwnerId() const;
    bool SetOwnerId(uint64_t owner) const;                        // false
    [[nodiscard]] std::string GetData(const char* key) const;     // empty
    [[nodiscard]] int32_t GetDataInt(const char* key) const;      // -1 (0 for a text without digits)
    bool SetData(const char* key, const std::string& value) const;  // false
    bool SetDataInt(const char* key, int32_t value) const;          // false

private:
    uint64_t id_ = 0;
};

// Lobby data keys of the session layer.
inline constexpr const char* kMemberPingLocationKey = "MemberPropertyKey_PingLocation";
inline constexpr const char* kRoomOwnerIdKey = "RoomPropertyKey_OwnerId";
inline constexpr const char* kRoomPingLocationKey = "RoomPropertyKey_PingLocation";

// A storefront network identity: type 16 names a storefront user.
struct SteamNetworkingIdentity {
    int32_t type = 16;
    uint64_t steamId = 0;
};

class SteamSessionManager {
public:
    // Event kinds of the listener registry.
    enum : int32_t { kJoinRequested = 0, kMemberChange = 1, kChatMessage = 2 };

    class ConnectionEventListener {
    public:
        virtual ~ConnectionEventListener() = default;
        virtual void OnMessageReceived(const host::store::ReceivedMessage& message) = 0;
        virtual void OnPeerContacted(SteamNetworkingIdentity identity) = 0;
    };

    SteamSessionManager() = default;
    ~SteamSessionManager();
    SteamSessionManager(const SteamSessionManager&) = delete;
    SteamSessionManager& operator=(const SteamSessionManager&) = delete;

    // Registers the callbacks with the client (again when the client changed).
    void Attach(host::store::Client* client);

    // Lobby calls: false when the storefront gives no call handle. The handle of the call is
    // stored in *call when given, so a request can wait for its own call (IsCallDone).
    bool CreateLobby(int32_t memberLimit, uint64_t* call = nullptr);
    bool JoinLobby(uint64_t lobby, uint64_t* call = nullptr);
    bool RequestLobbyList(uint64_t* call = nullptr);
    bool LeaveLobby(uint64_t lobby);
    bool RequestLobbyData(uint64_t lobby);
    [[nodiscard]] bool IsCallDone(uint64_t call) const;
    // The lobby a finished create or enter call gave (0 after a failure).
    [[nodiscard]] uint64_t CallLobby(uint64_t call) const;
    [[nodiscard]] bool IsLobbyDataPending(uint64_t lobby) const;

    // Filters of the next lobby list request.
    void AddRequestLobbyListStringFilter(const std::string& key, const std::string& value, int32_t comparison);
    void AddRequestLobbyListNumericalFilter(const std::string& key, int32_t value, int32_t comparison);
    void AddRequestLobbyListResultCountFilter(int32_t count);
    void AddRequestLobbyListDistanceFilter(int32_t distance);
    [[nodiscard]] uint64_t GetLobbyByIndex(int32_t index) const;

    [[nodiscard]] bool IsInLobby() const { return CSteamLobby(currentLobby_).IsLobby(); }
    [[nodiscard]] uint64_t CurrentLobby() const { return currentLobby_; }
    void SetCurrentLobby(uint64_t lobby) { currentLobby_ = lobby; }
    [[nodiscard]] uint64_t EnteredLobby() const { return enteredLobby_; }
    [[nodiscard]] int32_t FoundCount() const { return foundCount_; }
    [[nodiscard]] bool IsBusy() const { return busy_; }
    [[nodiscard]] bool IsLobbyDataRequested() const { return dataRequested_; }
    [[nodiscard]] bool IsOverlayActive() const { return overlayActive_; }
    [[nodiscard]] bool IsSignalingEnabled() const { return signaling_; }
    void EnableSignaling() { signaling_ = true; }
    [[nodiscard]] bool SpareFlag() const { return spare_; }
    void SetSpareFlag(bool value) { spare_ = value; }
    uint64_t GetOwnUserId();
    void OpenOverlay();

    using Handler = std::function<void(void* user, const host::store::Event& event)>;
    void AddListener(int32_t kind, Handler handler, void* user);
    void RemoveListeners(void* user);
    void AddConnectionListener(ConnectionEventListener* listener);
    void RemoveConnectionListener(ConnectionEventListener* listener);

    // The message service, on channels 2 (probes) and 3 (answers).
    void ContactUser(SteamNetworkingIdentity identity);
    void PingLobbyMembers(uint64_t lobby);
    void PingUser(uint64_t user, uint64_t* destination);
    void PollMessages();

    // Whether a game packet (channels 0 and 1) from the sender is taken: only from a user who
    // shares the entered or the current lobby with us.
    bool IsLobbyCoMember(uint64_t sender);

    // The call-result and callback handlers (the storefront calls them on the game thread).
    void OnLobbyCreated(const host::store::Event& event);
    void OnLobbyEntered(const host::store::Event& event);
    void OnLobbyMatchList(const host::store::Event& event);
    void OnJoinRequested(const host::store::Event& event);
    void OnChatUpdate(const host::store::Event& event);
    void OnChatMessage(const host::store::Event& event);
    void OnLobbyDataUpdate(const host::store::Event& event);
    [[nodiscard]] const uint8_t* ChatBuffer() const { return chat_; }
    [[nodiscard]] int32_t ChatLength() const { return chatLength_; }

private:
    void Dispatch(int32_t kind, const host::store::Event& event);
    bool Register(uint64_t handle, void (SteamSessionManager::*handler)(const host::store::Event&), uint64_t* call);
    void Detach();
    void SendZeroWord(uint64_t to, int32_t channel);

    std::mutex attachMutex_;
    std::atomic<host::store::Client*> client_{nullptr};
    std::vector<int> tokens_;
    std::map<int32_t, std::vector<std::pair<Handler, void*>>> registry_;
    std::atomic<bool> overlayActive_{false};
    std::atomic<uint64_t> currentLobby_{0};
    std::atomic<uint64_t> enteredLobby_{0};
    std::atomic<int32_t> foundCount_{0};
    std::atomic<bool> spare_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> dataRequested_{false};
    std::atomic<bool> signaling_{false};
    std::atomic<uint64_t> ownId_{32};
    std::vector<ConnectionEventListener*> messageListeners_;

    // Calls in flight and done, and lobbies whose data is awaited: each request waits for its own.
    mutable std::mutex callMutex_;
    std::map<uint64_t, uint64_t> finishedCalls_;  // call -> lobby
    std::vector<uint64_t> openCalls_;
    std::multiset<uint64_t> dataPending_;
    struct Filter {
        bool number;
        std::string key;
        std::string text;
        int32_t value;
        int32_t comparison;
    };
    std::vector<Filter> filters_;
    int32_t resultCount_ = 50;

    uint8_t chat_[4096] = {};
    int32_t chatLength_ = 0;
};

SteamSessionManager& GetSteamSessionManager();

// Pending join: a lobby named on the command line or chosen in the overlay, until the online menus
// take it.
void RequestPendingLobbyJoin(uint64_t lobby);
const char* GetPendingLobbyIdText();
void ClearPendingLobby(uint64_t lobby);
bool IsLobbyPending();
bool IsLobbyJoinRequested();
void ClearLobbyJoinRequest();
uint64_t PendingLobbyId();

// Two lower-case hexadecimal digits per byte, into a text of 2 x length + 1 bytes.
void BytesToHexText(char* text, size_t textCapacity, const uint8_t* bytes, size_t length);
// Reads the text two digits at a time into consecutive bytes. Refused (false, nothing written,
// logged) when the text has an odd length, a character that is no hexadecimal digit, or more
// bytes than the destination holds.
bool HexTextToBytes(uint8_t* bytes, size_t capacity, const char* text);
