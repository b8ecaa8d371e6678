#include "host/storefront_client.h"

#include <algorithm>
#include <cstring>

#include "host/storefront_ops.h"
#include "host/storefront_wire.h"

namespace host::store {

std::vector<uint8_t> EncodeEvent(const Event& event)
{
    WireWriter w;
    w.i32(event.code).u64(event.call).i32(event.result);
    for (uint64_t id : event.id) w.u64(id);
    for (int64_t v : event.value) w.i64(v);
    w.text(event.text).blob(event.data);
    return w.take();
}

std::optional<Event> DecodeEvent(const uint8_t* data, size_t size)
{
    WireReader r(data, size);
    Event event;
    event.code = r.i32();
    event.call = r.u64();
    event.result = r.i32();
    for (uint64_t& id : event.id) id = r.u64();
    for (int64_t& v : event.value) v = r.i64();
    event.text = r.text();
    event.data = r.blob();
    if (!r.ok() || !r.atEnd()) return std::nullopt;
    return event;
}

std::vector<uint8_t> EncodeEntries(const std::vector<LeaderboardEntry>& entries)
{
    WireWriter w;
    w.u32(uint32_t(entries.size()));
    for (const LeaderboardEntry& e : entries) {
        w.u64(e.user).i32(e.rank).i32(e.score).u64(e.ugc).u32(uint32_t(e.details.size()));
        for (int32_t d : e.details) w.i32(d);
    }
    return w.take();
}

std::vector<LeaderboardEntry> DecodeEntries(const std::vector<uint8_t>& data)
{
    WireReader r(data);
    std::vector<LeaderboardEntry> entries;
    const uint32_t count = r.u32();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        LeaderboardEntry e;
        e.user = r.u64();
        e.rank = r.i32();
        e.score = r.i32();
        e.ugc = r.u64();
        const uint32_t n = r.u32();
        for (uint32_t k = 0; k < n && r.ok(); ++k) e.details.push_back(r.i32());
        if (r.ok()) entries.push_back(std::move(e));
    }
    return entries;
}

struct Client::Reply {
    std::vector<uint8_t> bytes;
    bool ok = false;
    WireReader reader() const { return ok ? WireReader(bytes) : WireReader(nullptr, 0); }
};

namespace {

WireWriter Request(Op op)
{
    WireWriter w;
    w.u32(uint32_t(op));
    return w;
}

}  // namespace

Client::Client(std::unique_ptr<Transport> transport, StoreId self, std::string personaName, uint32_t appId)
    : transport_(std::move(transport)), self_(self), personaName_(std::move(personaName)), appId_(appId)
{
}

Client::~Client()
{
    // The transport goes first: its reader thread may still post events into this client, so it
    // must end while the queue and its lock are alive.
    transport_.reset();
}

Client::Reply Client::Call(std::vector<uint8_t> request)
{
    Reply reply;
    std::lock_guard guard(callMutex_);
    reply.ok = transport_ && transport_->Call(request, &reply.bytes);
    return reply;
}

CallHandle Client::AsyncCall(std::vector<uint8_t> request)
{
    auto r = Call(std::move(request));
    auto reader = r.reader();
    const CallHandle call = reader.u64();
    return reader.ok() ? call : 0;
}

void Client::PostEvent(Event event)
{
    std::lock_guard guard(eventMutex_);
    events_.push_back(std::move(event));
}

int Client::RegisterCallback(int32_t code, Handler handler)
{
    std::lock_guard guard(eventMutex_);
    const int token = nextToken_++;
    callbacks_.push_back({token, code, std::move(handler)});
    return token;
}

void Client::UnregisterCallback(int token)
{
    std::lock_guard guard(eventMutex_);
    std::erase_if(callbacks_, [token](const Registration& r) { return r.token == token; });
}

void Client::SetCallResult(CallHandle call, Handler handler)
{
    if (call == 0) return;
    std::lock_guard guard(eventMutex_);
    const auto came = std::find_if(unclaimedResults_.begin(), unclaimedResults_.end(),
                                   [&](const Event& e) { return e.call == call; });
    if (came != unclaimedResults_.end()) {
        claimedResults_.emplace_back(std::move(handler), std::move(*came));
        unclaimedResults_.erase(came);
        return;
    }
    callResults_[call] = std::move(handler);
}

void Client::CancelCallResult(CallHandle call)
{
    std::lock_guard guard(eventMutex_);
    callResults_.erase(call);
    std::erase_if(unclaimedResults_, [&](const Event& e) { return e.call == call; });
    std::erase_if(claimedResults_, [&](const auto& r) { return r.second.call == call; });
}

size_t Client::PendingEventCount() const
{
    std::lock_guard guard(eventMutex_);
    return events_.size();
}

void Client::RunCallbacks()
{
    std::deque<Event> batch;
    std::deque<std::pair<Handler, Event>> claimed;
    {
        std::lock_guard guard(eventMutex_);
        batch.swap(events_);
        claimed.swap(claimedResults_);
    }
    for (auto& [handler, event] : claimed) handler(event);
    for (Event& event : batch) {
        if (event.code == kLobbyChatMsg) {
            chat_.push_back({event.id[0], int32_t(event.value[1]), event.id[1], int32_t(event.value[0]), event.data});
            if (chat_.size() > 64) chat_.pop_front();
        }
        if (event.code == kLobbyMatchList) {
            lastLobbyList_.clear();
            WireReader r(event.data);
            for (int64_t i = 0; i < event.value[0] && r.ok(); ++i) lastLobbyList_.push_back(r.u64());
        }
        // Handlers may register or unregister others: work on copies taken under the lock.
        Handler result;
        std::vector<Handler> handlers;
        {
            std::lock_guard guard(eventMutex_);
            if (event.call != 0) {
                if (auto it = callResults_.find(event.call); it != callResults_.end()) {
                    result = std::move(it->second);
                    callResults_.erase(it);
                } else {
                    unclaimedResults_.push_back(event);
                    if (unclaimedResults_.size() > 64) unclaimedResults_.pop_front();
                }
            }
            for (const Registration& r : callbacks_) {
                if (r.code == event.code) handlers.push_back(r.handler);
            }
        }
        if (result) result(event);
        for (const Handler& h : handlers) h(event);
    }
}

bool Client::BLoggedOn()
{
    auto r = Call(Request(Op::LoggedOn).take());
    return r.reader().u8() != 0;
}

std::string Client::GetFriendPersonaName(StoreId user)
{
    if (user == self_) return personaName_;
    return Call(Request(Op::FriendPersonaName).u64(user).take()).reader().text();
}

uint32_t Client::GetServerRealTime()
{
    return Call(Request(Op::ServerRealTime).take()).reader().u32();
}

std::string Client::GetIPCountry()
{
    return Call(Request(Op::IPCountry).take()).reader().text();
}

bool Client::GetCurrentBetaName(std::string* name)
{
    auto r = Call(Request(Op::CurrentBetaName).take());
    auto reader = r.reader();
    const bool beta = reader.u8() != 0;
    std::string text = reader.text();
    if (name) *name = beta ? text : std::string();
    return beta && reader.ok();
}

void Client::ActivateGameOverlay(std::string_view dialog)
{
    {
        std::lock_guard guard(eventMutex_);
        overlayRequest_ = dialog;
    }
    Event e;
    e.code = kOverlayActivated;
    e.value[0] = 1;
    PostEvent(std::move(e));
}

void Client::ActivateGameOverlayToUser(std::string_view dialog, StoreId user)
{
    ActivateGameOverlay(std::string(dialog) + ":" + std::to_string(user));
}

void Client::ActivateGameOverlayToStore(uint32_t appId, int32_t flag)
{
    ActivateGameOverlay("store:" + std::to_string(appId) + ":" + std::to_string(flag));
}

void Client::CloseOverlay()
{
    Event e;
    e.code = kOverlayActivated;
    e.value[0] = 0;
    PostEvent(std::move(e));
}

std::string Client::LastOverlayRequest() const
{
    std::lock_guard guard(eventMutex_);
    return overlayRequest_;
}

bool Client::InviteUserToLobby(StoreId lobby, StoreId user)
{
    return Call(Request(Op::InviteUserToLobby).u64(lobby).u64(user).take()).reader().u8() != 0;
}

bool Client::RequestCurrentStats()
{
    return Call(Request(Op::RequestCurrentStats).take()).reader().u8() != 0;
}

bool Client::GetAchievement(std::string_view name, bool* achieved)
{
    auto r = Call(Request(Op::GetAchievement).text(name).take());
    auto reader = r.reader();
    const bool known = reader.u8() != 0;
    const bool value = reader.u8() != 0;
    if (known && reader.ok() && achieved) *achieved = value;
    return known && reader.ok();
}

bool Client::SetAchievement(std::string_view name)
{
    return Call(Request(Op::SetAchievement).text(name).take()).reader().u8() != 0;
}

bool Client::StoreStats()
{
    return Call(Request(Op::StoreStats).take()).reader().u8() != 0;
}

uint32_t Client::GetNumAchievements()
{
    return Call(Request(Op::NumAchievements).take()).reader().u32();
}

std::string Client::GetAchievementName(uint32_t index)
{
    return Call(Request(Op::AchievementName).u32(index).take()).reader().text();
}

CallHandle Client::FindOrCreateLeaderboard(std::string_view name, int32_t sortMethod, int32_t displayType)
{
    return AsyncCall(Request(Op::FindLeaderboard).text(name).u8(1).i32(sortMethod).i32(displayType).take());
}

CallHandle Client::FindLeaderboard(std::string_view name)
{
    return AsyncCall(Request(Op::FindLeaderboard).text(name).u8(0).i32(0).i32(0).take());
}

CallHandle Client::UploadLeaderboardScore(uint64_t board, int32_t method, int32_t score,
                                          const std::vector<int32_t>& details)
{
    auto w = Request(Op::UploadLeaderboardScore);
    w.u64(board).i32(method).i32(score).u32(uint32_t(details.size()));
    for (int32_t d : details) w.i32(d);
    return AsyncCall(w.take());
}

CallHandle Client::DownloadLeaderboardEntries(uint64_t board, int32_t request, int32_t start, int32_t end)
{
    return AsyncCall(Request(Op::DownloadLeaderboardEntries).u64(board).i32(request).i32(start).i32(end).take());
}

CallHandle Client::DownloadLeaderboardEntriesForUsers(uint64_t board, const std::vector<StoreId>& users)
{
    auto w = Request(Op::DownloadLeaderboardEntriesForUsers);
    w.u64(board).u32(uint32_t(users.size()));
    for (StoreId u : users) w.u64(u);
    return AsyncCall(w.take());
}

CallHandle Client::AttachLeaderboardUGC(uint64_t board, uint64_t ugc)
{
    return AsyncCall(Request(Op::AttachLeaderboardUGC).u64(board).u64(ugc).take());
}

int32_t Client::GetLeaderboardEntryCount(uint64_t board)
{
    return Call(Request(Op::LeaderboardEntryCount).u64(board).take()).reader().i32();
}

bool Client::IsCloudEnabledForApp()
{
    return Call(Request(Op::CloudEnabled).take()).reader().u8() != 0;
}

bool Client::IsCloudEnabledForAccount()
{
    return Call(Request(Op::CloudEnabledForAccount).take()).reader().u8() != 0;
}

bool Client::FileWrite(std::string_view name, const void* data, size_t size)
{
    if (size > kMaxCloudFileBytes || (data == nullptr && size != 0)) return false;
    return Call(Request(Op::FileWrite).text(name).blob(data, size).take()).reader().u8() != 0;
}

std::optional<std::vector<uint8_t>> Client::FileRead(std::string_view name)
{
    auto r = Call(Request(Op::FileRead).text(name).take());
    auto reader = r.reader();
    const bool found = reader.u8() != 0;
    auto data = reader.blob();
    if (!found || !reader.ok()) return std::nullopt;
    return data;
}

bool Client::FileExists(std::string_view name)
{
    return Call(Request(Op::FileExists).text(name).take()).reader().u8() != 0;
}

bool Client::FileDelete(std::string_view name)
{
    return Call(Request(Op::FileDelete).text(name).take()).reader().u8() != 0;
}

CallHandle Client::FileShare(std::string_view name)
{
    return AsyncCall(Request(Op::FileShare).text(name).take());
}

CallHandle Client::UGCDownload(uint64_t ugc)
{
    return AsyncCall(Request(Op::UGCDownload).u64(ugc).take());
}

CallHandle Client::CreateLobby(int32_t type, int32_t maxMembers)
{
    return AsyncCall(Request(Op::CreateLobby).i32(type).i32(maxMembers).take());
}

CallHandle Client::JoinLobby(StoreId lobby)
{
    return AsyncCall(Request(Op::JoinLobby).u64(lobby).take());
}

void Client::LeaveLobby(StoreId lobby)
{
    Call(Request(Op::LeaveLobby).u64(lobby).take());
}

CallHandle Client::RequestLobbyList(const std::vector<LobbyFilter>& filters, int32_t maxResults)
{
    auto w = Request(Op::RequestLobbyList);
    w.i32(maxResults).u32(uint32_t(filters.size()));
    for (const LobbyFilter& f : filters) w.i32(f.kind).text(f.key).text(f.text).i64(f.number).i32(f.comparison);
    return AsyncCall(w.take());
}

StoreId Client::GetLobbyByIndex(int32_t index)
{
    std::lock_guard guard(eventMutex_);
    return index >= 0 && size_t(index) < lastLobbyList_.size() ? lastLobbyList_[size_t(index)] : 0;
}

bool Client::RequestLobbyData(StoreId lobby)
{
    return Call(Request(Op::RequestLobbyData).u64(lobby).take()).reader().u8() != 0;
}

std::string Client::GetLobbyData(StoreId lobby, std::string_view key)
{
    return Call(Request(Op::GetLobbyData).u64(lobby).text(key).take()).reader().text();
}

bool Client::SetLobbyData(StoreId lobby, std::string_view key, std::string_view value)
{
    if (key.size() > kMaxLobbyKeyBytes || value.size() > kMaxLobbyValueBytes) return false;
    return Call(Request(Op::SetLobbyData).u64(lobby).text(key).text(value).take()).reader().u8() != 0;
}

bool Client::SetLobbyMemberData(StoreId lobby, std::string_view key, std::string_view value)
{
    if (key.size() > kMaxLobbyKeyBytes || value.size() > kMaxLobbyValueBytes) return false;
    return Call(Request(Op::SetLobbyMemberData).u64(lobby).text(key).text(value).take()).reader().u8() != 0;
}

std::string Client::GetLobbyMemberData(StoreId lobby, StoreId user, std::string_view key)
{
    return Call(Request(Op::GetLobbyMemberData).u64(lobby).u64(user).text(key).take()).reader().text();
}

std::vector<StoreId> Client::GetLobbyMembers(StoreId lobby)
{
    auto r = Call(Request(Op::LobbyMembers).u64(lobby).take());
    auto reader = r.reader();
    std::vector<StoreId> members;
    const uint32_t count = reader.u32();
    for (uint32_t i = 0; i < count && reader.ok(); ++i) members.push_back(reader.u64());
    if (!reader.ok()) members.clear();
    return members;
}

StoreId Client::GetLobbyMemberByIndex(StoreId lobby, int32_t index)
{
    const auto members = GetLobbyMembers(lobby);
    return index >= 0 && size_t(index) < members.size() ? members[size_t(index)] : 0;
}

StoreId Client::GetLobbyOwner(StoreId lobby)
{
    return Call(Request(Op::LobbyOwner).u64(lobby).take()).reader().u64();
}

bool Client::SetLobbyOwner(StoreId lobby, StoreId user)
{
    return Call(Request(Op::SetLobbyOwner).u64(lobby).u64(user).take()).reader().u8() != 0;
}

bool Client::SetLobbyJoinable(StoreId lobby, bool joinable)
{
    return Call(Request(Op::SetLobbyJoinable).u64(lobby).u8(joinable ? 1 : 0).take()).reader().u8() != 0;
}

int32_t Client::GetLobbyMemberLimit(StoreId lobby)
{
    return Call(Request(Op::LobbyMemberLimit).u64(lobby).take()).reader().i32();
}

bool Client::SetLobbyMemberLimit(StoreId lobby, int32_t limit)
{
    return Call(Request(Op::SetLobbyMemberLimit).u64(lobby).i32(limit).take()).reader().u8() != 0;
}

bool Client::SendLobbyChatMsg(StoreId lobby, const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > kMaxChatBytes) return false;
    return Call(Request(Op::SendLobbyChat).u64(lobby).blob(data, size).take()).reader().u8() != 0;
}

int32_t Client::GetLobbyChatEntry(StoreId lobby, int32_t chatId, StoreId* sender, void* buffer,
                                  int32_t capacity, int32_t* entryType)
{
    std::lock_guard guard(eventMutex_);
    for (const ChatEntry& entry : chat_) {
        if (entry.lobby != lobby || entry.id != chatId) continue;
        if (sender) *sender = entry.sender;
        if (entryType) *entryType = entry.type;
        const size_t n = std::min(entry.data.size(), size_t(std::max(capacity, 0)));
        if (buffer && n) std::memcpy(buffer, entry.data.data(), n);
        return int32_t(buffer ? n : 0);
    }
    return 0;
}

bool Client::SendP2PPacket(StoreId to, const void* data, uint32_t size, SendType type, int32_t channel)
{
    const size_t limit = (type == kUnreliable || type == kUnreliableNoDelay) ? kMaxUnreliablePacketBytes : kMaxPacketBytes;
    if ((data == nullptr && size != 0) || size > limit) return false;
    return Call(Request(Op::SendP2P).u64(to).i32(type).i32(channel).blob(data, size).take()).reader().u8() != 0;
}

bool Client::IsP2PPacketAvailable(uint32_t* size, int32_t channel)
{
    auto r = Call(Request(Op::P2PAvailable).i32(channel).take());
    auto reader = r.reader();
    const bool available = reader.u8() != 0;
    const uint32_t n = reader.u32();
    if (!reader.ok() || !available) return false;
    if (size) *size = n;
    return true;
}

void Client::SetPacketGate(PacketGate gate)
{
    std::lock_guard guard(gateMutex_);
    gate_ = std::move(gate);
}

bool Client::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, StoreId* sender, int32_t channel)
{
    PacketGate gate;
    {
        std::lock_guard guard(gateMutex_);
        gate = gate_;
    }
    // A refused packet is taken off the queue unread by the caller; the next one is read instead.
    for (;;) {
        StoreId from = 0;
        uint32_t fullSize = 0;
        const bool read = ReadP2PPacketOnce(buffer, capacity, &fullSize, &from, channel);
        if (from == 0 && !read) return false;
        if (gate && !gate(from, channel)) {
            ++refusedByGate_;
            continue;
        }
        if (size) *size = fullSize;
        if (sender) *sender = from;
        return read;
    }
}

bool Client::ReadP2PPacketOnce(void* buffer, uint32_t capacity, uint32_t* size, StoreId* sender, int32_t channel)
{
    auto r = Call(Request(Op::ReadP2P).u32(buffer ? capacity : 0).i32(channel).take());
    auto reader = r.reader();
    const uint8_t status = reader.u8();
    const uint32_t fullSize = reader.u32();
    const StoreId from = reader.u64();
    const auto data = reader.blob();
    if (!reader.ok() || status == 0) return false;
    if (size) *size = fullSize;
    if (sender) *sender = from;
    if (status == 2) return false;  // larger than the capacity: dropped
    if (fullSize != data.size() || data.size() > capacity) return false;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return true;
}

bool Client::AcceptP2PSessionWithUser(StoreId user)
{
    return IsUserId(user);
}

bool Client::CloseP2PSessionWithUser(StoreId user)
{
    return IsUserId(user);
}

int32_t Client::SendMessageToUser(StoreId to, const void* data, uint32_t size, int32_t flags, int32_t channel)
{
    if ((data == nullptr && size != 0) || size > kMaxMessageBytes) return kResultFail;
    return Call(Request(Op::SendMessage).u64(to).i32(flags).i32(channel).blob(data, size).take()).reader().i32();
}

std::vector<ReceivedMessage> Client::ReceiveMessagesOnChannel(int32_t channel, int32_t maxMessages)
{
    auto r = Call(Request(Op::ReceiveMessages).i32(channel).i32(maxMessages).take());
    auto reader = r.reader();
    std::vector<ReceivedMessage> messages;
    const uint32_t count = reader.u32();
    for (uint32_t i = 0; i < count && reader.ok(); ++i) {
        ReceivedMessage m;
        m.sender = reader.u64();
        m.data = reader.blob();
        if (reader.ok()) messages.push_back(std::move(m));
    }
    return messages;
}

std::string Client::GetLocalPingLocation()
{
    return Call(Request(Op::LocalPingLocation).take()).reader().text();
}

int32_t Client::EstimatePingTimeFromLocalHost(std::string_view location)
{
    auto r = Call(Request(Op::EstimatePing).text(location).take());
    auto reader = r.reader();
    const int32_t ms = reader.i32();
    return reader.ok() ? ms : -1;
}

}  // namespace host::store
