#include "host/storefront_hub.h"

#include <sys/random.h>
#include <zlib.h>

#include <algorithm>
#include <deque>
#include <atomic>
#include <tuple>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/clock.h"
#include "host/storefront_db.h"
#include "host/storefront_ops.h"
#include "host/storefront_wire.h"

namespace host::store {

// ---------------------------------------------------------------------------------------------
// SHA-256

namespace {

constexpr uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t Rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

}  // namespace

std::vector<uint8_t> Sha256(const void* data, size_t size)
{
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::vector<uint8_t> msg(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    const uint64_t bits = uint64_t(size) * 8;
    msg.push_back(0x80);
    while (msg.size() % 64 != 56) msg.push_back(0);
    for (int i = 7; i >= 0; --i) msg.push_back(uint8_t(bits >> (8 * i)));
    for (size_t block = 0; block < msg.size(); block += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = &msg[block + 4 * size_t(i)];
            w[i] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kSha256K[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
    }
    std::vector<uint8_t> out;
    for (uint32_t v : h) {
        for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Hub state

namespace {

struct User {
    StoreId id = 0;
    std::string name;
    std::vector<uint8_t> salt;
    std::vector<uint8_t> digest;
    std::set<std::string> achieved;
    std::map<std::string, std::vector<uint8_t>> files;
    bool cloudEnabled = true;  // the account's own cloud switch (the hub's is the application's)
};

struct BoardEntry {
    int32_t score = 0;
    std::vector<int32_t> details;
    uint64_t ugc = 0;
};

struct Board {
    std::string name;
    int32_t sortMethod = 2;  // 1 ascending (lower is better), 2 descending
    int32_t displayType = 1;
    std::map<StoreId, BoardEntry> entries;
    StoreId creator = 0;  // whose search created the board; 0 when not known
};

struct SharedFile {
    StoreId owner = 0;
    std::string name;
    std::vector<uint8_t> data;
};

struct Lobby {
    StoreId id = 0;
    StoreId owner = 0;
    int32_t type = 2;
    int32_t limit = 4;
    bool joinable = true;
    std::vector<StoreId> members;
    std::map<std::string, std::string> data;
    std::map<StoreId, std::map<std::string, std::string>> memberData;
    int32_t chatCounter = 0;
};

struct Packet {
    StoreId sender = 0;
    int32_t channel = 0;
    bool message = false;
    std::vector<uint8_t> data;
};

struct Session {
    uint32_t number = 0;
    StoreId user = 0;
    Hub::EventSink sink;
    bool statsReceived = false;
    std::vector<std::string> unstored;  // achievements set since the last store
    // Packets waiting for this user, by (delivery time, sequence), and their bytes.
    std::map<std::pair<uint64_t, uint64_t>, Packet> inbox;
    size_t inboxBytes = 0;
    // Senders told that packets to this user were dropped, told again only after it reads.
    std::set<StoreId> toldOfDrops;
};

constexpr char kStoreMagic[8] = {'Z', 'V', 'S', 'T', 'O', 'R', 'E', '1'};

std::vector<uint8_t> RandomBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = getrandom(bytes.data() + got, n - got, 0);
        if (r <= 0) break;
        got += size_t(r);
    }
    if (got < n) {
        // No kernel randomness: fall back to a seeded generator rather than leave zeros.
        std::random_device device;
        for (size_t i = got; i < n; ++i) bytes[i] = uint8_t(device());
    }
    return bytes;
}

std::string HexText(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) return false;
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

std::vector<uint8_t> SecretDigest(const std::vector<uint8_t>& salt, std::string_view secret)
{
    std::vector<uint8_t> input(salt);
    input.insert(input.end(), secret.begin(), secret.end());
    return Sha256(input.data(), input.size());
}

}  // namespace

std::string NewSecretText()
{
    return HexText(RandomBytes(32));
}

struct Hub::Impl {
    HubOptions options;
    mutable std::recursive_mutex mutex;
    std::map<StoreId, User> users;
    std::map<uint32_t, Session> sessions;
    std::map<StoreId, uint32_t> sessionOfUser;
    std::vector<Board> boards;
    std::map<uint64_t, SharedFile> shared;
    std::map<StoreId, Lobby> lobbies;
    uint32_t nextSession = 1;
    uint32_t nextLobby = 1;
    uint64_t nextCall = 1;
    uint64_t nextShared = 1;
    uint64_t packetSeq = 0;
    uint64_t manualNow = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int64_t serverTimeBase = 0;
    uint32_t latency = 0, jitter = 0, loss = 0;
    bool reorder = false;
    bool serverConnected = true;
    bool cloudEnabled = true;
    std::string betaBranch;
    std::mt19937_64 random;
    // Last delivery time of each (sender, receiver, channel), so packets keep their order unless
    // reordering is allowed.
    std::map<std::tuple<StoreId, StoreId, int32_t, bool>, uint64_t> lastDelivery;
    StoreDatabase db;
    // What users uploaded, for whoever runs the service to look at; the oldest go first.
    std::deque<Hub::Upload> uploads;

    void NoteUpload(Hub::Upload::Kind kind, StoreId user, const std::string& name, size_t bytes, int32_t score)
    {
        if (uploads.size() >= Hub::kMaxUploadsKept) uploads.pop_front();
        auto it = users.find(user);
        uploads.push_back({kind, user, it != users.end() ? it->second.name : std::string(), name, bytes, score});
    }

    uint64_t Now() const
    {
        if (options.manualClock) return manualNow;
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }

    void Send(StoreId user, Event event)
    {
        auto it = sessionOfUser.find(user);
        if (it == sessionOfUser.end()) return;
        Session& s = sessions.at(it->second);
        if (s.sink) s.sink(event);
    }

    CallHandle NewCall() { return nextCall++; }

    bool OpenStore(const std::string& folder, std::string* why);
    bool ReadStoreFile(const std::string& path);
    void LoadDatabase();
    void ImportIntoDatabase();
    void StoreUser(const User& u);
    void StoreAchievements(StoreId user, const std::vector<std::string>& names);
    void StoreBoard(size_t index);
    void StoreEntry(size_t index, StoreId user);
    void StoreFile(StoreId user, const std::string& name);
    void StoreShared(uint64_t handle);
    void LeaveLobby(StoreId user, StoreId lobbyId, int64_t how);
    bool HandleOp(Session& s, Op op, WireReader& r, WireWriter& w);
    void DropOldestPacket(Session& dest);
    bool CloudFileFits(const User& user, const std::string& name, size_t bytes) const;
    bool BoardFits(StoreId creator) const;
    // The handle of the owner's share of exactly these bytes under that name, 0 when none.
    uint64_t SameShare(StoreId owner, const std::string& name, const std::vector<uint8_t>& data) const;
    bool ShareFits(StoreId owner, size_t bytes) const;
    bool LobbyFits(StoreId member, bool creating) const;
    void Deliver(Session& from, StoreId to, int32_t channel, bool message, bool reliable, std::vector<uint8_t> data);
    std::vector<LeaderboardEntry> Ranked(const Board& board) const;
};

Hub::Hub(HubOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    impl_->random.seed(impl_->options.seed);
    impl_->serverTimeBase = impl_->options.serverTimeBase ? impl_->options.serverTimeBase : host::CurrentTime64();
}

Hub::~Hub() = default;

bool Hub::OpenStore(const std::string& folder, std::string* why)
{
    std::lock_guard guard(impl_->mutex);
    return impl_->OpenStore(folder, why);
}

Hub::Credentials Hub::RegisterUser(std::string_view name)
{
    std::lock_guard guard(impl_->mutex);
    if (impl_->users.size() >= impl_->options.limits.users) {
        std::fprintf(stderr, "storefront: registration refused: %zu users is the most\n", impl_->users.size());
        return {};
    }
    User user;
    do {
        // Account numbers 0 and 32 are the empty values of the callers: never hand them out.
        const uint32_t account = uint32_t(impl_->random()) & 0x7FFFFFFF;
        user.id = (account == 0 || account == 32) ? 0 : MakeUserId(account);
    } while (user.id == 0 || impl_->users.count(user.id));
    user.name = std::string(name.substr(0, 128));
    const std::string secret = NewSecretText();
    user.salt = RandomBytes(16);
    user.digest = SecretDigest(user.salt, secret);
    const StoreId id = user.id;
    impl_->StoreUser(user);
    impl_->users[id] = std::move(user);
    return {id, secret};
}

std::string Hub::UserName(StoreId id) const
{
    std::lock_guard guard(impl_->mutex);
    auto it = impl_->users.find(id);
    return it == impl_->users.end() ? std::string() : it->second.name;
}

uint32_t Hub::Login(StoreId id, std::string_view secret, EventSink sink, std::string* why)
{
    std::lock_guard guard(impl_->mutex);
    auto it = impl_->users.find(id);
    if (it == impl_->users.end() || !SameBytes(SecretDigest(it->second.salt, secret), it->second.digest)) {
        if (why) *why = "unknown user or wrong secret";
        return 0;
    }
    if (impl_->sessionOfUser.count(id)) {
        if (why) *why = "user already logged in";
        return 0;
    }
    const uint32_t number = impl_->nextSession++;
    Session& s = impl_->sessions[number];
    s.number = number;
    s.user = id;
    s.sink = std::move(sink);
    impl_->sessionOfUser[id] = number;
    return number;
}

void Hub::Logout(uint32_t session, bool connectionLost)
{
    std::lock_guard guard(impl_->mutex);
    auto it = impl_->sessions.find(session);
    if (it == impl_->sessions.end()) return;
    const StoreId user = it->second.user;
    std::vector<StoreId> joined;
    for (const auto& [id, lobby] : impl_->lobbies) {
        if (std::find(lobby.members.begin(), lobby.members.end(), user) != lobby.members.end()) joined.push_back(id);
    }
    for (StoreId lobby : joined) {
        impl_->LeaveLobby(user, lobby, connectionLost ? kChatMemberDisconnected : kChatMemberLeft);
    }
    impl_->sessionOfUser.erase(user);
    impl_->sessions.erase(it);
}

uint64_t Hub::NowMs() const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->Now();
}

void Hub::AdvanceMs(uint64_t ms)
{
    std::lock_guard guard(impl_->mutex);
    impl_->manualNow += ms;
}

void Hub::SetLatencyMs(uint32_t ms) { std::lock_guard g(impl_->mutex); impl_->latency = ms; }
void Hub::SetJitterMs(uint32_t ms) { std::lock_guard g(impl_->mutex); impl_->jitter = ms; }
void Hub::SetLossPercent(uint32_t p) { std::lock_guard g(impl_->mutex); impl_->loss = std::min(p, 100u); }
void Hub::SetReorder(bool reorder) { std::lock_guard g(impl_->mutex); impl_->reorder = reorder; }
void Hub::SetCloudEnabled(bool enabled) { std::lock_guard g(impl_->mutex); impl_->cloudEnabled = enabled; }
void Hub::SetCloudEnabledForAccount(StoreId user, bool enabled)
{
    std::lock_guard g(impl_->mutex);
    if (auto it = impl_->users.find(user); it != impl_->users.end()) it->second.cloudEnabled = enabled;
}
void Hub::SetBetaBranch(std::string name) { std::lock_guard g(impl_->mutex); impl_->betaBranch = std::move(name); }

size_t Hub::LobbyCount() const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->lobbies.size();
}

std::vector<Hub::Upload> Hub::ReceivedUploads() const
{
    std::lock_guard guard(impl_->mutex);
    return {impl_->uploads.begin(), impl_->uploads.end()};
}

void Hub::SetServerConnected(bool connected)
{
    std::lock_guard guard(impl_->mutex);
    if (impl_->serverConnected == connected) return;
    impl_->serverConnected = connected;
    for (auto& [number, s] : impl_->sessions) {
        Event e;
        e.code = connected ? kServersConnected : kServersDisconnected;
        e.result = connected ? kResultOk : kResultNoConnection;
        impl_->Send(s.user, e);
    }
}

void Hub::SendInvitation(StoreId from, StoreId to, StoreId lobby)
{
    std::lock_guard guard(impl_->mutex);
    Event e;
    e.code = kLobbyJoinRequested;
    e.id[0] = lobby;
    e.id[1] = from;
    impl_->Send(to, e);
}

bool Hub::Handle(uint32_t session, const std::vector<uint8_t>& request, std::vector<uint8_t>* reply)
{
    std::lock_guard guard(impl_->mutex);
    auto it = impl_->sessions.find(session);
    if (it == impl_->sessions.end()) return false;
    WireReader r(request);
    const Op op = Op(r.u32());
    WireWriter w;
    if (!impl_->HandleOp(it->second, op, r, w) || !r.ok() || !r.atEnd()) return false;
    *reply = w.take();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lobbies, packets, boards

void Hub::Impl::LeaveLobby(StoreId user, StoreId lobbyId, int64_t how)
{
    auto it = lobbies.find(lobbyId);
    if (it == lobbies.end()) return;
    Lobby& lobby = it->second;
    auto member = std::find(lobby.members.begin(), lobby.members.end(), user);
    if (member == lobby.members.end()) return;
    lobby.members.erase(member);
    lobby.memberData.erase(user);
    if (lobby.members.empty()) {
        lobbies.erase(it);
        return;
    }
    if (lobby.owner == user) lobby.owner = lobby.members.front();
    for (StoreId m : lobby.members) {
        Event e;
        e.code = kLobbyChatUpdate;
        e.id[0] = lobbyId;
        e.id[1] = user;
        e.id[2] = user;
        e.value[0] = how;
        Send(m, e);
    }
}

void Hub::Impl::Deliver(Session& from, StoreId to, int32_t channel, bool message, bool reliable, std::vector<uint8_t> data)
{
    auto target = sessionOfUser.find(to);
    if (target == sessionOfUser.end()) return;  // nobody logged in there: the packet is lost
    Session& dest = sessions.at(target->second);
    if (!reliable && loss > 0 && random() % 100 < loss) return;
    // A recipient that does not read keeps only its latest packets; each dropped one's sender hears.
    while (!dest.inbox.empty() && (dest.inbox.size() >= options.limits.queuedPacketsPerUser ||
                                   dest.inboxBytes + data.size() > options.limits.queuedBytesPerUser)) {
        DropOldestPacket(dest);
    }
    uint64_t deliverAt = Now() + latency;
    if (jitter > 0) deliverAt += random() % (uint64_t(jitter) + 1);
    const auto key = std::make_tuple(from.user, to, channel, message);
    if (!reorder || reliable) {
        uint64_t& last = lastDelivery[key];
        deliverAt = std::max(deliverAt, last);
        last = deliverAt;
    }
    dest.inboxBytes += data.size();
    dest.inbox.emplace(std::make_pair(deliverAt, packetSeq++), Packet{from.user, channel, message, std::move(data)});
}

bool Hub::Impl::CloudFileFits(const User& user, const std::string& name, size_t bytes) const
{
    const auto existing = user.files.find(name);
    size_t total = bytes;
    for (const auto& [other, data] : user.files) {
        if (other != name) total += data.size();
    }
    if (existing == user.files.end() && user.files.size() >= options.limits.cloudFilesPerUser) {
        std::fprintf(stderr, "storefront: cloud file of %llu refused: %zu files is the most\n",
                     static_cast<unsigned long long>(user.id), user.files.size());
        return false;
    }
    if (total > options.limits.cloudBytesPerUser) {
        std::fprintf(stderr, "storefront: cloud file of %llu refused: its files would take %zu bytes\n",
                     static_cast<unsigned long long>(user.id), total);
        return false;
    }
    return true;
}

bool Hub::Impl::BoardFits(StoreId creator) const
{
    if (boards.size() >= options.limits.boards) {
        std::fprintf(stderr, "storefront: board refused: %zu boards is the most\n", boards.size());
        return false;
    }
    const size_t own = size_t(std::count_if(boards.begin(), boards.end(), [&](const Board& b) { return b.creator == creator; }));
    if (own >= options.limits.boardsPerUser) {
        std::fprintf(stderr, "storefront: board of %llu refused: %zu boards is the most a user makes\n",
                     static_cast<unsigned long long>(creator), own);
        return false;
    }
    return true;
}

uint64_t Hub::Impl::SameShare(StoreId owner, const std::string& name, const std::vector<uint8_t>& data) const
{
    for (auto it = shared.rbegin(); it != shared.rend(); ++it) {
        const SharedFile& f = it->second;
        if (f.owner == owner && f.name == name) return f.data == data ? it->first : 0;
    }
    return 0;
}

bool Hub::Impl::ShareFits(StoreId owner, size_t bytes) const
{
    size_t ownFiles = 0, ownBytes = bytes, allBytes = bytes;
    for (const auto& [handle, f] : shared) {
        allBytes += f.data.size();
        if (f.owner != owner) continue;
        ++ownFiles;
        ownBytes += f.data.size();
    }
    const char* why = nullptr;
    if (ownFiles >= options.limits.sharedFilesPerUser) why = "the user has its most shared files";
    else if (ownBytes > options.limits.sharedBytesPerUser) why = "the user's shared files would take too many bytes";
    else if (shared.size() >= options.limits.sharedFiles) why = "the service has its most shared files";
    else if (allBytes > options.limits.sharedBytes) why = "the service's shared files would take too many bytes";
    if (why) {
        std::fprintf(stderr, "storefront: share of %llu refused: %s\n", static_cast<unsigned long long>(owner), why);
    }
    return why == nullptr;
}

bool Hub::Impl::LobbyFits(StoreId member, bool creating) const
{
    if (creating && lobbies.size() >= options.limits.lobbies) {
        std::fprintf(stderr, "storefront: lobby refused: %zu lobbies is the most\n", lobbies.size());
        return false;
    }
    size_t joined = 0;
    for (const auto& [id, lobby] : lobbies) {
        joined += std::find(lobby.members.begin(), lobby.members.end(), member) != lobby.members.end();
    }
    if (joined >= options.limits.lobbiesPerUser) {
        std::fprintf(stderr, "storefront: lobby of %llu refused: %zu lobbies at once is the most\n",
                     static_cast<unsigned long long>(member), joined);
        return false;
    }
    return true;
}

void Hub::Impl::DropOldestPacket(Session& dest)
{
    auto oldest = dest.inbox.begin();
    const StoreId sender = oldest->second.sender;
    dest.inboxBytes -= oldest->second.data.size();
    dest.inbox.erase(oldest);
    if (!dest.toldOfDrops.insert(sender).second) return;
    std::fprintf(stderr, "storefront: packets from %llu to %llu dropped: its queue is full\n",
                 static_cast<unsigned long long>(sender), static_cast<unsigned long long>(dest.user));
    Event e;
    e.code = kP2PSessionConnectFail;
    e.id[0] = dest.user;
    Send(sender, e);
}

std::vector<LeaderboardEntry> Hub::Impl::Ranked(const Board& board) const
{
    std::vector<LeaderboardEntry> entries;
    for (const auto& [user, entry] : board.entries) entries.push_back({user, 0, entry.score, entry.ugc, entry.details});
    std::stable_sort(entries.begin(), entries.end(), [&](const LeaderboardEntry& a, const LeaderboardEntry& b) {
        return board.sortMethod == 1 ? a.score < b.score : a.score > b.score;
    });
    for (size_t i = 0; i < entries.size(); ++i) entries[i].rank = int32_t(i + 1);
    return entries;
}

namespace {

bool Compare(int32_t comparison, int64_t lobbyValue, int64_t filterValue)
{
    switch (comparison) {
    case -2: return lobbyValue <= filterValue;
    case -1: return lobbyValue < filterValue;
    case 0: return lobbyValue == filterValue;
    case 1: return lobbyValue > filterValue;
    case 2: return lobbyValue >= filterValue;
    case 3: return lobbyValue != filterValue;
    default: return false;
    }
}

}  // namespace

bool Hub::Impl::HandleOp(Session& s, Op op, WireReader& r, WireWriter& w)
{
    const StoreId self = s.user;
    User& user = users.at(self);
    auto event = [&](int32_t code, CallHandle call) {
        Event e;
        e.code = code;
        e.call = call;
        return e;
    };
    auto memberOf = [&](const Lobby& lobby, StoreId who) {
        return std::find(lobby.members.begin(), lobby.members.end(), who) != lobby.members.end();
    };
    // Tells every member that the lobby's data (changed == lobby) or a member's data changed.
    auto sendDataUpdate = [&](const Lobby& lobby, StoreId lobbyId, StoreId changed) {
        for (StoreId m : lobby.members) {
            Event e = event(kLobbyDataUpdate, 0);
            e.id[0] = lobbyId;
            e.id[1] = changed;
            e.result = 1;
            Send(m, e);
        }
    };
    switch (op) {
    case Op::LoggedOn: w.u8(serverConnected); return true;
    case Op::FriendPersonaName: {
        auto it = users.find(r.u64());
        w.text(it == users.end() ? std::string() : it->second.name);
        return true;
    }
    case Op::ServerRealTime: w.u32(uint32_t(serverTimeBase + int64_t(Now() / 1000))); return true;
    case Op::IPCountry: w.text(options.country); return true;
    case Op::CurrentBetaName: w.u8(!betaBranch.empty()).text(betaBranch); return true;
    case Op::InviteUserToLobby: {
        const StoreId lobby = r.u64();
        const StoreId to = r.u64();
        const bool ok = lobbies.count(lobby) && users.count(to);
        if (ok) {
            Event e = event(kLobbyJoinRequested, 0);
            e.id[0] = lobby;
            e.id[1] = self;
            Send(to, e);
        }
        w.u8(ok);
        return true;
    }
    case Op::RequestCurrentStats: {
        Event e = event(kUserStatsReceived, 0);
        e.id[0] = options.appId;
        e.result = serverConnected ? kResultOk : kResultNoConnection;
        if (serverConnected) s.statsReceived = true;
        Send(self, e);
        w.u8(1);
        return true;
    }
    case Op::GetAchievement: {
        const std::string name = r.text();
        const bool known = std::find(options.achievements.begin(), options.achievements.end(), name) != options.achievements.end();
        w.u8(known && s.statsReceived).u8(user.achieved.count(name) != 0);
        return true;
    }
    case Op::SetAchievement: {
        const std::string name = r.text();
        const bool known = std::find(options.achievements.begin(), options.achievements.end(), name) != options.achievements.end();
        const bool ok = known && s.statsReceived;
        if (ok && user.achieved.insert(name).second) s.unstored.push_back(name);
        w.u8(ok);
        return true;
    }
    case Op::StoreStats: {
        if (!s.statsReceived) {
            w.u8(0);
            return true;
        }
        StoreAchievements(self, s.unstored);
        Event stored = event(kUserStatsStored, 0);
        stored.id[0] = options.appId;
        stored.result = kResultOk;
        Send(self, stored);
        for (const std::string& name : s.unstored) {
            Event e = event(kUserAchievementStored, 0);
            e.id[0] = options.appId;
            e.text = name;
            Send(self, e);
        }
        s.unstored.clear();
        w.u8(1);
        return true;
    }
    case Op::NumAchievements: w.u32(s.statsReceived ? uint32_t(options.achievements.size()) : 0); return true;
    case Op::AchievementName: {
        const uint32_t index = r.u32();
        w.text(s.statsReceived && index < options.achievements.size() ? options.achievements[index] : std::string());
        return true;
    }
    case Op::FindLeaderboard: {
        const std::string name = r.text();
        const bool create = r.u8() != 0;
        const int32_t sort = r.i32();
        const int32_t display = r.i32();
        const CallHandle call = NewCall();
        Event e = event(kLeaderboardFindResult, call);
        auto it = std::find_if(boards.begin(), boards.end(), [&](const Board& b) { return b.name == name; });
        if (it == boards.end() && create && !name.empty() && name.size() <= 128 && BoardFits(self)) {
            boards.push_back({name, sort == 1 ? 1 : 2, display, {}, self});
            it = boards.end() - 1;
            StoreBoard(boards.size() - 1);
        }
        if (it != boards.end()) {
            e.id[0] = uint64_t(it - boards.begin()) + 1;
            e.value[0] = 1;
        }
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::UploadLeaderboardScore: {
        const uint64_t handle = r.u64();
        const int32_t method = r.i32();
        const int32_t score = r.i32();
        const uint32_t count = r.u32();
        std::vector<int32_t> details;
        for (uint32_t i = 0; i < count && i < 64 && r.ok(); ++i) details.push_back(r.i32());
        if (count > 64) return false;
        const CallHandle call = NewCall();
        Event e = event(kLeaderboardScoreUploaded, call);
        e.id[0] = handle;
        e.result = kResultFail;
        if (handle >= 1 && handle <= boards.size()) {
            Board& board = boards[handle - 1];
            auto rankOf = [&] {
                for (const auto& entry : Ranked(board)) {
                    if (entry.user == self) return entry.rank;
                }
                return 0;
            };
            const int32_t previous = rankOf();
            auto existing = board.entries.find(self);
            const bool better = existing == board.entries.end() ||
                                (board.sortMethod == 1 ? score < existing->second.score : score > existing->second.score);
            bool changed = method == kForceUpdate || better;
            const bool full = existing == board.entries.end() && board.entries.size() >= options.limits.entriesPerBoard;
            if (full) {
                std::fprintf(stderr, "storefront: score refused: board %s has its most entries\n", board.name.c_str());
                changed = false;
            }
            if (changed) {
                BoardEntry& entry = board.entries[self];
                entry.score = score;
                entry.details = details;
                StoreEntry(handle - 1, self);
            }
            NoteUpload(Hub::Upload::Kind::kScore, self, board.name, details.size(), score);
            e.result = full ? kResultFail : kResultOk;
            e.value[0] = score;
            e.value[1] = changed;
            e.value[2] = rankOf();
            e.value[3] = previous;
        }
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::DownloadLeaderboardEntries:
    case Op::DownloadLeaderboardEntriesForUsers: {
        const uint64_t handle = r.u64();
        std::vector<StoreId> wanted;
        int32_t request = 0, start = 0, end = 0;
        if (op == Op::DownloadLeaderboardEntries) {
            request = r.i32();
            start = r.i32();
            end = r.i32();
        } else {
            const uint32_t count = r.u32();
            if (count > 100) return false;
            for (uint32_t i = 0; i < count && r.ok(); ++i) wanted.push_back(r.u64());
        }
        const CallHandle call = NewCall();
        Event e = event(kLeaderboardScoresDownloaded, call);
        e.id[0] = handle;
        if (handle >= 1 && handle <= boards.size()) {
            const auto all = Ranked(boards[handle - 1]);
            std::vector<LeaderboardEntry> chosen;
            int32_t own = 0;
            for (const auto& entry : all) {
                if (entry.user == self) own = entry.rank;
            }
            for (const auto& entry : all) {
                bool take = false;
                if (op == Op::DownloadLeaderboardEntriesForUsers) {
                    take = std::find(wanted.begin(), wanted.end(), entry.user) != wanted.end();
                } else if (request == kAroundUser) {
                    take = own != 0 && entry.rank >= own + start && entry.rank <= own + end;
                } else if (request == kFriends) {
                    take = true;
                } else {
                    take = entry.rank >= start && entry.rank <= end;
                }
                if (take) chosen.push_back(entry);
            }
            e.value[0] = int64_t(chosen.size());
            e.data = EncodeEntries(chosen);
        }
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::AttachLeaderboardUGC: {
        const uint64_t handle = r.u64();
        const uint64_t ugc = r.u64();
        const CallHandle call = NewCall();
        Event e = event(kLeaderboardUGCSet, call);
        e.id[0] = handle;
        e.result = kResultFail;
        if (handle >= 1 && handle <= boards.size()) {
            auto entry = boards[handle - 1].entries.find(self);
            if (entry != boards[handle - 1].entries.end()) {
                entry->second.ugc = ugc;
                e.result = kResultOk;
                StoreEntry(handle - 1, self);
            }
        }
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::LeaderboardEntryCount: {
        const uint64_t handle = r.u64();
        w.i32(handle >= 1 && handle <= boards.size() ? int32_t(boards[handle - 1].entries.size()) : 0);
        return true;
    }
    case Op::CloudEnabled: w.u8(cloudEnabled); return true;
    case Op::CloudEnabledForAccount: w.u8(user.cloudEnabled); return true;
    case Op::FileWrite: {
        const std::string name = r.text();
        auto data = r.blob();
        bool ok = cloudEnabled && user.cloudEnabled && !name.empty() && name.size() <= 260 && data.size() <= kMaxCloudFileBytes;
        if (ok && !CloudFileFits(user, name, data.size())) ok = false;
        if (ok) {
            NoteUpload(Hub::Upload::Kind::kFile, self, name, data.size(), 0);
            user.files[name] = std::move(data);
            StoreFile(self, name);
        }
        w.u8(ok);
        return true;
    }
    case Op::FileRead: {
        auto it = user.files.find(r.text());
        w.u8(it != user.files.end());
        w.blob(it != user.files.end() ? it->second : std::vector<uint8_t>());
        return true;
    }
    case Op::FileExists: w.u8(user.files.count(r.text()) != 0); return true;
    case Op::FileDelete: {
        const std::string name = r.text();
        const bool ok = cloudEnabled && user.cloudEnabled && user.files.erase(name) != 0;
        if (ok) StoreFile(self, name);
        w.u8(ok);
        return true;
    }
    case Op::FileShare: {
        const std::string name = r.text();
        const CallHandle call = NewCall();
        Event e = event(kFileShareResult, call);
        e.text = name;
        auto it = user.files.find(name);
        if (it == user.files.end()) {
            e.result = kResultFileNotFound;
        } else if (!cloudEnabled || !user.cloudEnabled) {
            e.result = kResultFail;
        } else if (const uint64_t same = SameShare(self, name, it->second)) {
            // The file is unchanged since its last share: that share serves, with no second copy.
            e.result = kResultOk;
            e.id[0] = same;
        } else if (!ShareFits(self, it->second.size())) {
            e.result = kResultFail;
        } else {
            const uint64_t handle = nextShared++ | (uint64_t(options.appId) << 32);
            shared[handle] = {self, name, it->second};
            e.result = kResultOk;
            e.id[0] = handle;
            StoreShared(handle);
        }
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::UGCDownload: {
        const uint64_t handle = r.u64();
        const CallHandle call = NewCall();
        Event e = event(kDownloadUGCResult, call);
        e.id[0] = handle;
        auto it = shared.find(handle);
        if (it == shared.end()) {
            e.result = kResultFileNotFound;
        } else {
            e.result = kResultOk;
            e.id[1] = it->second.owner;
            e.text = it->second.name;
            e.data = it->second.data;
        }
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::CreateLobby: {
        const int32_t type = r.i32();
        const int32_t limit = r.i32();
        const CallHandle call = NewCall();
        Event created = event(kLobbyCreated, call);
        if (!serverConnected || limit < 1 || limit > kMaxLobbyMembers || !LobbyFits(self, true)) {
            created.result = serverConnected ? kResultFail : kResultNoConnection;
            Send(self, created);
            w.u64(call);
            return true;
        }
        Lobby lobby;
        lobby.id = MakeLobbyId(nextLobby++);
        lobby.owner = self;
        lobby.type = type;
        lobby.limit = limit;
        lobby.members.push_back(self);
        const StoreId id = lobby.id;
        lobbies[id] = std::move(lobby);
        created.result = kResultOk;
        created.id[0] = id;
        Send(self, created);
        Event enter = event(kLobbyEnter, 0);
        enter.id[0] = id;
        enter.result = 1;
        Send(self, enter);
        w.u64(call);
        return true;
    }
    case Op::JoinLobby: {
        const StoreId id = r.u64();
        const CallHandle call = NewCall();
        Event enter = event(kLobbyEnter, call);
        enter.id[0] = id;
        auto it = lobbies.find(id);
        if (!serverConnected) {
            enter.result = 5;
        } else if (it == lobbies.end()) {
            enter.result = 2;
        } else if (memberOf(it->second, self)) {
            enter.result = 1;
        } else if (int32_t(it->second.members.size()) >= it->second.limit) {
            enter.result = 4;
        } else if (!it->second.joinable || !LobbyFits(self, false)) {
            enter.result = 5;
        } else {
            for (StoreId m : it->second.members) {
                Event e = event(kLobbyChatUpdate, 0);
                e.id[0] = id;
                e.id[1] = self;
                e.id[2] = self;
                e.value[0] = kChatMemberEntered;
                Send(m, e);
            }
            it->second.members.push_back(self);
            enter.result = 1;
        }
        Send(self, enter);
        w.u64(call);
        return true;
    }
    case Op::LeaveLobby: LeaveLobby(self, r.u64(), kChatMemberLeft); return true;
    case Op::RequestLobbyList: {
        const int32_t maxResults = r.i32();
        const uint32_t count = r.u32();
        if (count > 64) return false;
        std::vector<LobbyFilter> filters;
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            LobbyFilter f;
            f.kind = LobbyFilter::Kind(r.i32());
            f.key = r.text();
            f.text = r.text();
            f.number = r.i64();
            f.comparison = r.i32();
            filters.push_back(std::move(f));
        }
        const CallHandle call = NewCall();
        Event e = event(kLobbyMatchList, call);
        WireWriter ids;
        int64_t found = 0;
        for (const auto& [id, lobby] : lobbies) {
            if (!serverConnected || found >= std::max(maxResults, 0)) break;
            if (lobby.type != 2 || !lobby.joinable || int32_t(lobby.members.size()) >= lobby.limit) continue;
            bool match = true;
            for (const LobbyFilter& f : filters) {
                auto value = lobby.data.find(f.key);
                const std::string text = value == lobby.data.end() ? std::string() : value->second;
                if (f.kind == LobbyFilter::kString) {
                    match = match && (f.comparison == 3 ? text != f.text : text == f.text);
                } else {
                    match = match && Compare(f.comparison, std::strtoll(text.c_str(), nullptr, 10), f.number);
                }
            }
            if (!match) continue;
            ids.u64(id);
            ++found;
        }
        e.value[0] = found;
        e.data = ids.take();
        Send(self, e);
        w.u64(call);
        return true;
    }
    case Op::RequestLobbyData: {
        const StoreId id = r.u64();
        Event e = event(kLobbyDataUpdate, 0);
        e.id[0] = id;
        e.id[1] = id;
        e.result = lobbies.count(id) ? 1 : 0;
        Send(self, e);
        w.u8(IsLobbyId(id));
        return true;
    }
    case Op::GetLobbyData: {
        const StoreId id = r.u64();
        const std::string key = r.text();
        auto it = lobbies.find(id);
        std::string value;
        if (it != lobbies.end()) {
            auto v = it->second.data.find(key);
            if (v != it->second.data.end()) value = v->second;
        }
        w.text(value);
        return true;
    }
    case Op::SetLobbyData: {
        const StoreId id = r.u64();
        const std::string key = r.text();
        const std::string value = r.text();
        auto it = lobbies.find(id);
        const bool ok = it != lobbies.end() && it->second.owner == self && !key.empty() &&
                        key.size() <= kMaxLobbyKeyBytes && value.size() <= kMaxLobbyValueBytes &&
                        (it->second.data.count(key) || it->second.data.size() < 256);
        if (ok) {
            it->second.data[key] = value;
            sendDataUpdate(it->second, id, id);
        }
        w.u8(ok);
        return true;
    }
    case Op::SetLobbyMemberData: {
        const StoreId id = r.u64();
        const std::string key = r.text();
        const std::string value = r.text();
        auto it = lobbies.find(id);
        const bool ok = it != lobbies.end() && memberOf(it->second, self) && !key.empty() &&
                        key.size() <= kMaxLobbyKeyBytes && value.size() <= kMaxLobbyValueBytes &&
                        (it->second.memberData[self].count(key) || it->second.memberData[self].size() < 64);
        if (ok) {
            it->second.memberData[self][key] = value;
            sendDataUpdate(it->second, id, self);
        }
        w.u8(ok);
        return true;
    }
    case Op::GetLobbyMemberData: {
        const StoreId id = r.u64();
        const StoreId who = r.u64();
        const std::string key = r.text();
        std::string value;
        auto it = lobbies.find(id);
        if (it != lobbies.end()) {
            auto member = it->second.memberData.find(who);
            if (member != it->second.memberData.end()) {
                auto v = member->second.find(key);
                if (v != member->second.end()) value = v->second;
            }
        }
        w.text(value);
        return true;
    }
    case Op::LobbyMembers: {
        auto it = lobbies.find(r.u64());
        if (it == lobbies.end()) {
            w.u32(0);
            return true;
        }
        // As with the storefront, only a member sees who is in the lobby; anyone else learns how
        // many are (ids of 0).
        const bool member = memberOf(it->second, self);
        w.u32(uint32_t(it->second.members.size()));
        for (StoreId m : it->second.members) w.u64(member ? m : 0);
        return true;
    }
    case Op::LobbyOwner: {
        auto it = lobbies.find(r.u64());
        w.u64(it == lobbies.end() ? 0 : it->second.owner);
        return true;
    }
    case Op::SetLobbyOwner: {
        const StoreId id = r.u64();
        const StoreId who = r.u64();
        auto it = lobbies.find(id);
        const bool ok = it != lobbies.end() && it->second.owner == self && memberOf(it->second, who);
        if (ok) {
            it->second.owner = who;
            sendDataUpdate(it->second, id, id);
        }
        w.u8(ok);
        return true;
    }
    case Op::SetLobbyJoinable: {
        auto it = lobbies.find(r.u64());
        const bool joinable = r.u8() != 0;
        const bool ok = it != lobbies.end() && it->second.owner == self;
        if (ok) it->second.joinable = joinable;
        w.u8(ok);
        return true;
    }
    case Op::LobbyMemberLimit: {
        auto it = lobbies.find(r.u64());
        w.i32(it == lobbies.end() ? 0 : it->second.limit);
        return true;
    }
    case Op::SetLobbyMemberLimit: {
        auto it = lobbies.find(r.u64());
        const int32_t limit = r.i32();
        const bool ok = it != lobbies.end() && it->second.owner == self && limit >= 1 && limit <= kMaxLobbyMembers;
        if (ok) it->second.limit = limit;
        w.u8(ok);
        return true;
    }
    case Op::SendLobbyChat: {
        const StoreId id = r.u64();
        auto data = r.blob();
        auto it = lobbies.find(id);
        const bool ok = it != lobbies.end() && memberOf(it->second, self) && !data.empty() && data.size() <= kMaxChatBytes;
        if (ok) {
            const int32_t chatId = it->second.chatCounter++;
            for (StoreId m : it->second.members) {
                Event e = event(kLobbyChatMsg, 0);
                e.id[0] = id;
                e.id[1] = self;
                e.value[0] = 1;
                e.value[1] = chatId;
                e.data = data;
                Send(m, e);
            }
        }
        w.u8(ok);
        return true;
    }
    case Op::SendP2P:
    case Op::SendMessage: {
        const StoreId to = r.u64();
        const int32_t mode = r.i32();  // send type, or message flags
        const int32_t channel = r.i32();
        auto data = r.blob();
        const bool message = op == Op::SendMessage;
        const bool reliable = message ? (mode & 8) != 0 : (mode == kReliable || mode == kReliableWithBuffering);
        const bool ok = users.count(to) != 0 && data.size() <= kMaxPacketBytes;
        if (data.size() > kMaxPacketBytes) {
            std::fprintf(stderr, "storefront: packet of %zu bytes from %llu refused\n", data.size(),
                         static_cast<unsigned long long>(self));
        }
        if (ok) Deliver(s, to, channel, message, reliable, std::move(data));
        if (message) {
            w.i32(ok ? kResultOk : kResultFail);
        } else {
            w.u8(ok);
        }
        return true;
    }
    case Op::P2PAvailable: {
        const int32_t channel = r.i32();
        const uint64_t now = Now();
        for (const auto& [key, packet] : s.inbox) {
            if (key.first > now) break;
            if (!packet.message && packet.channel == channel) {
                w.u8(1).u32(uint32_t(packet.data.size()));
                return true;
            }
        }
        w.u8(0).u32(0);
        return true;
    }
    case Op::ReadP2P: {
        const uint32_t capacity = r.u32();
        const int32_t channel = r.i32();
        const uint64_t now = Now();
        for (auto it = s.inbox.begin(); it != s.inbox.end() && it->first.first <= now; ++it) {
            if (it->second.message || it->second.channel != channel) continue;
            const Packet& p = it->second;
            if (p.data.size() > capacity) {
                w.u8(2).u32(uint32_t(p.data.size())).u64(p.sender).blob(nullptr, 0);
            } else {
                w.u8(1).u32(uint32_t(p.data.size())).u64(p.sender).blob(p.data);
            }
            s.inboxBytes -= p.data.size();
            s.toldOfDrops.clear();
            s.inbox.erase(it);
            return true;
        }
        w.u8(0).u32(0).u64(0).blob(nullptr, 0);
        return true;
    }
    case Op::ReceiveMessages: {
        const int32_t channel = r.i32();
        const int32_t max = r.i32();
        const uint64_t now = Now();
        std::vector<std::pair<StoreId, std::vector<uint8_t>>> taken;
        for (auto it = s.inbox.begin(); it != s.inbox.end() && it->first.first <= now && int32_t(taken.size()) < max;) {
            if (it->second.message && it->second.channel == channel) {
                s.inboxBytes -= it->second.data.size();
                s.toldOfDrops.clear();
                taken.emplace_back(it->second.sender, std::move(it->second.data));
                it = s.inbox.erase(it);
            } else {
                ++it;
            }
        }
        w.u32(uint32_t(taken.size()));
        for (auto& [sender, data] : taken) w.u64(sender).blob(data);
        return true;
    }
    case Op::LocalPingLocation: w.text("zvloc:" + std::to_string(uint32_t(self))); return true;
    case Op::EstimatePing: {
        const std::string location = r.text();
        if (location.rfind("zvloc:", 0) != 0 || location.size() <= 6) {
            w.i32(-1);
            return true;
        }
        w.i32(std::max<int32_t>(1, int32_t(2 * latency + jitter)));
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Persistence

namespace {

constexpr const char* kDatabaseName = "store.db";
// The whole-file store of earlier versions: imported once into the database, then set aside.
constexpr const char* kOldStoreName = "store.dat";
constexpr const char* kImportedStoreName = "store.dat.imported";
constexpr const char* kStoreBoardSql = "INSERT OR REPLACE INTO boards(number, name, sort, display, creator) VALUES(?, ?, ?, ?, ?)";

// Ids are unsigned 64-bit; SQLite keeps signed integers of the same bits.
int64_t Key(uint64_t id)
{
    return int64_t(id);
}

std::vector<uint8_t> DetailBytes(const std::vector<int32_t>& details)
{
    WireWriter w;
    for (int32_t d : details) w.i32(d);
    return w.take();
}

std::vector<int32_t> DetailsOf(const std::vector<uint8_t>& bytes)
{
    std::vector<int32_t> details;
    WireReader r(bytes);
    while (!r.atEnd() && r.ok() && details.size() < 64) details.push_back(r.i32());
    return details;
}

}  // namespace

bool Hub::Impl::OpenStore(const std::string& folder, std::string* why)
{
    if (!db.Open(folder + "/" + kDatabaseName, why)) return false;
    users.clear();
    boards.clear();
    shared.clear();
    LoadDatabase();
    const std::string old = folder + "/" + kOldStoreName;
    if (users.empty() && boards.empty() && shared.empty() && ReadStoreFile(old)) {
        ImportIntoDatabase();
        if (std::rename(old.c_str(), (folder + "/" + kImportedStoreName).c_str()) != 0) {
            std::fprintf(stderr, "storefront: cannot set %s aside after importing it\n", old.c_str());
        }
    }
    return true;
}

void Hub::Impl::LoadDatabase()
{
    db.Query("SELECT id, name, salt, digest FROM users", {}, [&](const StoreDatabase::Row& row) {
        User& u = users[StoreId(row.Int(0))];
        u.id = StoreId(row.Int(0));
        u.name = row.Text(1);
        u.salt = row.Blob(2);
        u.digest = row.Blob(3);
    });
    db.Query("SELECT user, name FROM achievements", {}, [&](const StoreDatabase::Row& row) {
        auto it = users.find(StoreId(row.Int(0)));
        if (it != users.end()) it->second.achieved.insert(row.Text(1));
    });
    db.Query("SELECT user, name, data FROM files", {}, [&](const StoreDatabase::Row& row) {
        auto it = users.find(StoreId(row.Int(0)));
        if (it != users.end()) it->second.files[row.Text(1)] = row.Blob(2);
    });
    // Board handles are their positions: the numbers run 1, 2, ... as they were created.
    db.Query("SELECT number, name, sort, display, creator FROM boards ORDER BY number", {}, [&](const StoreDatabase::Row& row) {
        if (row.Int(0) != int64_t(boards.size()) + 1) return;
        boards.push_back({row.Text(1), int32_t(row.Int(2)), int32_t(row.Int(3)), {}, StoreId(row.Int(4))});
    });
    db.Query("SELECT board, user, score, ugc, details FROM entries", {}, [&](const StoreDatabase::Row& row) {
        const int64_t number = row.Int(0);
        if (number < 1 || number > int64_t(boards.size())) return;
        BoardEntry& e = boards[size_t(number - 1)].entries[StoreId(row.Int(1))];
        e.score = int32_t(row.Int(2));
        e.ugc = uint64_t(row.Int(3));
        e.details = DetailsOf(row.Blob(4));
    });
    db.Query("SELECT handle, owner, name, data FROM shared", {}, [&](const StoreDatabase::Row& row) {
        shared[uint64_t(row.Int(0))] = {StoreId(row.Int(1)), row.Text(2), row.Blob(3)};
    });
    db.Query("SELECT value FROM counters WHERE name = 'nextShared'", {}, [&](const StoreDatabase::Row& row) {
        nextShared = std::max<uint64_t>(nextShared, uint64_t(row.Int(0)));
    });
}

void Hub::Impl::ImportIntoDatabase()
{
    std::vector<StoreDatabase::Statement> all;
    for (const auto& [id, u] : users) {
        all.push_back({"INSERT OR REPLACE INTO users VALUES(?, ?, ?, ?)", {Key(id), u.name, u.salt, u.digest}});
        for (const std::string& a : u.achieved) {
            all.push_back({"INSERT OR IGNORE INTO achievements VALUES(?, ?)", {Key(id), a}});
        }
        for (const auto& [name, data] : u.files) {
            all.push_back({"INSERT OR REPLACE INTO files VALUES(?, ?, ?)", {Key(id), name, data}});
        }
    }
    for (size_t i = 0; i < boards.size(); ++i) {
        const Board& b = boards[i];
        all.push_back({kStoreBoardSql, {int64_t(i + 1), b.name, int64_t(b.sortMethod), int64_t(b.displayType), Key(b.creator)}});
        for (const auto& [user, e] : b.entries) {
            all.push_back({"INSERT OR REPLACE INTO entries VALUES(?, ?, ?, ?, ?)",
                           {int64_t(i + 1), Key(user), int64_t(e.score), Key(e.ugc), DetailBytes(e.details)}});
        }
    }
    for (const auto& [handle, f] : shared) {
        all.push_back({"INSERT OR REPLACE INTO shared VALUES(?, ?, ?, ?)", {Key(handle), Key(f.owner), f.name, f.data}});
    }
    all.push_back({"INSERT OR REPLACE INTO counters VALUES('nextShared', ?)", {Key(nextShared)}});
    db.Change(all);
}

void Hub::Impl::StoreUser(const User& u)
{
    if (!db.IsOpen()) return;
    db.Change({{"INSERT OR REPLACE INTO users VALUES(?, ?, ?, ?)", {Key(u.id), u.name, u.salt, u.digest}}});
}

void Hub::Impl::StoreAchievements(StoreId user, const std::vector<std::string>& names)
{
    if (!db.IsOpen() || names.empty()) return;
    std::vector<StoreDatabase::Statement> change;
    for (const std::string& name : names) change.push_back({"INSERT OR IGNORE INTO achievements VALUES(?, ?)", {Key(user), name}});
    db.Change(change);
}

void Hub::Impl::StoreBoard(size_t index)
{
    if (!db.IsOpen()) return;
    const Board& b = boards[index];
    db.Change({{kStoreBoardSql, {int64_t(index + 1), b.name, int64_t(b.sortMethod), int64_t(b.displayType), Key(b.creator)}}});
}

void Hub::Impl::StoreEntry(size_t index, StoreId user)
{
    if (!db.IsOpen()) return;
    const BoardEntry& e = boards[index].entries.at(user);
    db.Change({{"INSERT OR REPLACE INTO entries VALUES(?, ?, ?, ?, ?)",
                {int64_t(index + 1), Key(user), int64_t(e.score), Key(e.ugc), DetailBytes(e.details)}}});
}

void Hub::Impl::StoreFile(StoreId user, const std::string& name)
{
    if (!db.IsOpen()) return;
    const auto& files = users.at(user).files;
    auto it = files.find(name);
    if (it == files.end()) {
        db.Change({{"DELETE FROM files WHERE user = ? AND name = ?", {Key(user), name}}});
    } else {
        db.Change({{"INSERT OR REPLACE INTO files VALUES(?, ?, ?)", {Key(user), name, it->second}}});
    }
}

void Hub::Impl::StoreShared(uint64_t handle)
{
    if (!db.IsOpen()) return;
    const SharedFile& f = shared.at(handle);
    db.Change({{"INSERT OR REPLACE INTO shared VALUES(?, ?, ?, ?)", {Key(handle), Key(f.owner), f.name, f.data}},
               {"INSERT OR REPLACE INTO counters VALUES('nextShared', ?)", {Key(nextShared)}}});
}

bool Hub::Impl::ReadStoreFile(const std::string& storeFile)
{
    std::ifstream in(storeFile, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto corrupt = [&](const char* why) {
        std::fprintf(stderr, "storefront: store file %s is corrupt (%s); not imported\n", storeFile.c_str(), why);
        users.clear();
        boards.clear();
        shared.clear();
        return false;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kStoreMagic, 8) != 0) return corrupt("header");
    const uint32_t crc = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
    if (uint32_t(crc32(0, bytes.data() + 12, uInt(bytes.size() - 12))) != crc) return corrupt("checksum");
    WireReader r(bytes.data() + 12, bytes.size() - 12);
    const uint32_t userCount = r.u32();
    for (uint32_t i = 0; i < userCount && r.ok(); ++i) {
        User u;
        u.id = r.u64();
        u.name = r.text();
        u.salt = r.blob();
        u.digest = r.blob();
        const uint32_t achieved = r.u32();
        for (uint32_t k = 0; k < achieved && r.ok(); ++k) u.achieved.insert(r.text());
        const uint32_t files = r.u32();
        for (uint32_t k = 0; k < files && r.ok(); ++k) {
            std::string name = r.text();
            u.files[name] = r.blob();
        }
        users[u.id] = std::move(u);
    }
    const uint32_t boardCount = r.u32();
    for (uint32_t i = 0; i < boardCount && r.ok(); ++i) {
        Board b;
        b.name = r.text();
        b.sortMethod = r.i32();
        b.displayType = r.i32();
        const uint32_t entries = r.u32();
        for (uint32_t k = 0; k < entries && r.ok(); ++k) {
            const StoreId user = r.u64();
            BoardEntry e;
            e.score = r.i32();
            e.ugc = r.u64();
            const uint32_t n = r.u32();
            for (uint32_t d = 0; d < n && r.ok(); ++d) e.details.push_back(r.i32());
            b.entries[user] = std::move(e);
        }
        boards.push_back(std::move(b));
    }
    const uint32_t sharedCount = r.u32();
    nextShared = r.u64();
    for (uint32_t i = 0; i < sharedCount && r.ok(); ++i) {
        const uint64_t handle = r.u64();
        SharedFile f;
        f.owner = r.u64();
        f.name = r.text();
        f.data = r.blob();
        shared[handle] = std::move(f);
    }
    if (!r.ok() || !r.atEnd()) return corrupt("layout");
    return true;
}

// ---------------------------------------------------------------------------------------------
// In-process clients

namespace {

class HubTransport : public Transport {
public:
    HubTransport(Hub* hub, uint32_t session) : hub_(hub), session_(session) {}
    ~HubTransport() override { hub_->Logout(session_, false); }
    bool Call(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply) override
    {
        return hub_->Handle(session_, request, reply);
    }

private:
    Hub* hub_;
    uint32_t session_;
};

}  // namespace

std::unique_ptr<Client> Hub::Connect(std::string_view name)
{
    const Credentials credentials = RegisterUser(name);
    auto target = std::make_shared<std::atomic<Client*>>(nullptr);
    const uint32_t session = Login(credentials.id, credentials.secret, [target](const Event& e) {
        if (Client* client = target->load()) client->PostEvent(e);
    }, nullptr);
    auto client = std::make_unique<Client>(std::make_unique<HubTransport>(this, session), credentials.id,
                                           std::string(name), impl_->options.appId);
    target->store(client.get());
    return client;
}

}  // namespace host::store
