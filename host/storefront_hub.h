// The storefront's service side: users and their logins, statistics and achievements, cloud and
// shared files, leaderboards, lobbies, and the packets in flight between users. The in-process
// form serves several users of one process (tests, and the game when it runs offline) and runs a
// manual clock with knobs for latency, jitter, loss, reordering, a lost server connection,
// invitations, cloud storage switched off and a beta branch. The local service runs the same hub
// behind loopback sockets and keeps its persistent part in a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/storefront_client.h"

namespace host::store {

// What one service holds at most; past each limit the request is refused (logged), or for queued
// packets the oldest is dropped and its sender told. They bound the service's memory and disk.
struct HubLimits {
    size_t users = 10000;
    size_t cloudFilesPerUser = 1000;
    size_t cloudBytesPerUser = 64u * 1024u * 1024u;
    size_t queuedPacketsPerUser = 4096;
    size_t queuedBytesPerUser = 16u * 1024u * 1024u;
    size_t entriesPerBoard = 100000;
    // Boards in all, and boards that one user's searches created.
    size_t boards = 1000;
    size_t boardsPerUser = 100;
    // Shared files (each a copy of a cloud file as it was when shared), in all and per owner.
    size_t sharedFiles = 10000;
    size_t sharedBytes = 256u * 1024u * 1024u;
    size_t sharedFilesPerUser = 500;
    size_t sharedBytesPerUser = 32u * 1024u * 1024u;
    // Lobbies in all, and lobbies one user is a member of at once.
    size_t lobbies = 1024;
    size_t lobbiesPerUser = 8;
};

struct HubOptions {
    HubLimits limits;
    uint32_t appId = 1750;
    // The title's achievement names, in index order.
    std::vector<std::string> achievements;
    std::string country = "JP";
    // Manual: the clock moves only by AdvanceMs. Otherwise it follows the monotonic clock.
    bool manualClock = true;
    uint64_t seed = 1;
    // Seconds since 1970 at clock 0 (server time); 0: the wall clock when the hub is made.
    int64_t serverTimeBase = 0;
};

class Hub {
public:
    explicit Hub(HubOptions options = {});
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    struct Credentials {
        StoreId id = 0;
        std::string secret;
    };
    // Makes a new user with a fresh id (never 0 or 32) and secret; id 0 when the service has its
    // most users.
    Credentials RegisterUser(std::string_view name);
    [[nodiscard]] std::string UserName(StoreId id) const;

    using EventSink = std::function<void(const Event&)>;
    // Logs a user in; every event of that user then goes to the sink. 0 when the secret does not
    // prove the id or the user is logged in already; why says which.
    uint32_t Login(StoreId id, std::string_view secret, EventSink sink, std::string* why);
    // Ends a session: the user leaves every lobby (as disconnected when the connection was lost)
    // and packets waiting for the user are dropped.
    void Logout(uint32_t session, bool connectionLost);
    // Runs one request of a session. False when the request is malformed.
    bool Handle(uint32_t session, const std::vector<uint8_t>& request, std::vector<uint8_t>* reply);

    // A client of a new user logged in to this hub, in this process.
    std::unique_ptr<Client> Connect(std::string_view name);

    // Clock, in milliseconds.
    uint64_t NowMs() const;
    void AdvanceMs(uint64_t ms);

    // Network knobs; they apply to packets sent from then on.
    void SetLatencyMs(uint32_t ms);
    void SetJitterMs(uint32_t ms);
    void SetLossPercent(uint32_t percent);
    void SetReorder(bool reorder);
    // Loses or regains the server connection: every user is told (103 / 101).
    void SetServerConnected(bool connected);
    // The inviter's invitation to a lobby reaches the user (333).
    void SendInvitation(StoreId from, StoreId to, StoreId lobby);
    // Cloud storage for the application (every user) and for one account.
    void SetCloudEnabled(bool enabled);
    void SetCloudEnabledForAccount(StoreId user, bool enabled);
    void SetBetaBranch(std::string name);
    [[nodiscard]] size_t LobbyCount() const;

    // One upload the hub took from a user: a cloud file it stored, or a score for an existing
    // leaderboard (kept or not, by the board's rule).
    struct Upload {
        enum class Kind { kFile, kScore };
        Kind kind = Kind::kFile;
        StoreId user = 0;
        std::string userName;
        std::string name;  // file name, or board name
        size_t bytes = 0;  // file size, or the number of score details
        int32_t score = 0;
    };
    // The uploads taken so far, oldest first: the latest kMaxUploadsKept while the hub runs.
    static constexpr size_t kMaxUploadsKept = 1024;
    [[nodiscard]] std::vector<Upload> ReceivedUploads() const;

    // Keeps users, achievements, cloud files, leaderboards and shared files in the folder's
    // database ("store.db"): read now, and each change written in a transaction of its own. A
    // "store.dat" of earlier versions is imported once when the database is empty, then renamed
    // "store.dat.imported". False with the reason when the database cannot be opened.
    bool OpenStore(const std::string& folder, std::string* why);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// 32 random bytes from the kernel as 64 hexadecimal digits: user secrets and the service token.
std::string NewSecretText();

// The first 32 bytes of SHA-256 of the data (secrets are kept only as salted digests).
std::vector<uint8_t> Sha256(const void* data, size_t size);

}  // namespace host::store
