/*
 * Wraps lobby access, runs lobby requests and passes their results to the session code.
 * SteamSessionManager attaches to the current client, registers callbacks and a packet gate, and
 * sends each create, join or list request through Register; the matching handler stores the
 * outcome with FinishCall, where IsCallDone and CallLobby find it. Small probe and answer messages
 * let peers detect each other. The functions after the manager keep the pending join in the
 * session layer and convert between bytes and hex text.
 */
#include "platform/storefront/steamsession.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/sessions/sessionlayer.h"

namespace {

host::store::Client* SteamSessionClient()
{
    return GetStorefrontClient();
}

// Callback codes the storefront has no name for in its client header.
constexpr int32_t kMessagesSessionRequest = 1251;
constexpr int32_t kMessagesSessionFailed = 1252;
constexpr int32_t kP2PSessionConnectFail = 1203;

// The zero word of every session-layer message, sent reliably.
constexpr int32_t kReliableMessage = 8;
// Probes arrive on channel 2 and are answered on channel 3. Answers are not answered in turn, so
// two peers cannot keep replying to each other.
constexpr int32_t kProbeChannel = 2;
constexpr int32_t kAnswerChannel = 3;
// Asked of each of the two channels, so one poll handles up to 16 messages.
constexpr int kMessagesPerPoll = 8;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CSteamLobby

bool CSteamLobby::IsLobby() const
{
    return id_ != 0 && host::store::IsLobbyId(id_);
}

int32_t CSteamLobby::GetMemberCount() const
{
    // A count of -1 means no valid lobby or no client; PingLobbyMembers relies on its loop then
    // not running.
    if (!IsLobby() || !SteamSessionClient()) return -1;
    return SteamSessionClient()->GetNumLobbyMembers(id_);
}

int32_t CSteamLobby::GetMemberLimit() const
{
    if (!IsLobby() || !SteamSessionClient()) return -1;
    return SteamSessionClient()->GetLobbyMemberLimit(id_);
}

uint64_t CSteamLobby::GetMemberByIndex(int32_t index) const
{
    // The index is held against the member limit, not the current count: with 2 members and a
    // limit of 4, index 3 still goes to the client.
    if (!IsLobby() || !SteamSessionClient() || index < 0 || index >= GetMemberLimit()) return 0;
    return SteamSessionClient()->GetLobbyMemberByIndex(id_, index);
}

std::string CSteamLobby::GetMemberName(int32_t index) const
{
    const uint64_t member = GetMemberByIndex(index);
    // A nonzero member also proves that a client was there, so the call below needs no check of
    // its own.
    if (member == 0 || !host::store::IsUserId(member)) return std::string();
    return SteamSessionClient()->GetFriendPersonaName(member);
}

std::optional<std::string> CSteamLobby::GetMemberPingLocation(uint64_t member) const
{
    if (!IsLobby() || !SteamSessionClient()) return std::nullopt;
    return SteamSessionClient()->GetLobbyMemberData(id_, member, kMemberPingLocationKey);
}

void CSteamLobby::SetOwnPingLocation(const std::string& location) const
{
    if (IsLobby() && SteamSessionClient()) SteamSessionClient()->SetLobbyMemberData(id_, kMemberPingLocationKey, location);
}

uint64_t CSteamLobby::GetOwnerId() const
{
    // All ones stands for "not a lobby", while a lobby whose owner entry is absent or not a number
    // gives 0.
    if (!IsLobby()) return ~0ull;
    // The owner is whatever SetOwnerId last stored in the lobby data, not an answer from the
    // service about who owns the lobby.
    return std::strtoull(GetData(kRoomOwnerIdKey).c_str(), nullptr, 0);
}

bool CSteamLobby::SetOwnerId(uint64_t owner) const
{
    // A 64-bit number has at most 20 decimal digits, so 24 bytes hold it with its terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, owner);
    return SetData(kRoomOwnerIdKey, text);
}

std::string CSteamLobby::GetData(const char* key) const
{
    if (!IsLobby() || !SteamSessionClient()) return std::string();
    return SteamSessionClient()->GetLobbyData(id_, key);
}

int32_t CSteamLobby::GetDataInt(const char* key) const
{
    // The result -1 is ambiguous: it means "not a lobby" but can also be a stored value. Text
    // without a number gives 0.
    if (!IsLobby()) return -1;
    // Signed decimal; a value beyond 32 bits keeps its low word, as the 32-bit conversion did.
    const std::string text = GetData(key);
    // For example, 4294967297 becomes 1 and 4294967295 becomes -1.
    return int32_t(uint32_t(std::strtoll(text.c_str(), nullptr, 10)));
}

bool CSteamLobby::SetData(const char* key, const std::string& value) const
{
    if (!IsLobby() || !SteamSessionClient()) return false;
    return SteamSessionClient()->SetLobbyData(id_, key, value);
}

bool CSteamLobby::SetDataInt(const char* key, int32_t value) const
{
    return SetData(key, std::to_string(value));
}

// ---------------------------------------------------------------------------------------------
// SteamSessionManager

SteamSessionManager::~SteamSessionManager()
{
    Detach();
}

void SteamSessionManager::Detach()
{
    host::store::Client* attached = client_;
    // The old client is touched only if it is still the current one; otherwise the tokens are just
    // forgotten, because the old pointer may no longer be valid.
    if (attached != nullptr && attached == SteamSessionClient()) {
        std::vector<uint64_t> open;
        {
            std::lock_guard guard(callMutex_);
            // The handles are swapped out so that callMutex_ is free again before the client is
            // called; FinishCall takes the same mutex.
            open.swap(openCalls_);
        }
        for (uint64_t call : open) attached->CancelCallResult(call);
        for (auto it = tokens_.rbegin(); it != tokens_.rend(); ++it) attached->UnregisterCallback(*it);
        // The gate captures this manager, so it must not stay with the client after the manager
        // lets go.
        attached->SetPacketGate(nullptr);
    }
    tokens_.clear();
    client_ = nullptr;
}

void SteamSessionManager::Attach(host::store::Client* client)
{
    // The quick way out for the usual case: GetSteamSessionManager calls Attach on each access.
    if (client == client_) return;
    // Request workers reach the manager too: one of them attaches, the others find it attached.
    std::lock_guard guard(attachMutex_);
    // Checked again because another thread may have attached the same client while this one waited
    // for the lock.
    if (client == client_) return;
    Detach();
    client_ = client;
    if (client == nullptr) return;
    using host::store::Event;
    auto add = [&](int32_t code, void (SteamSessionManager::*handler)(const Event&)) {
        tokens_.push_back(client->RegisterCallback(code, [this, handler](const Event& e) {
            // A null handler still registers the code, with a callback that does nothing.
            if (handler) (this->*handler)(e);
        }));
    };
    tokens_.push_back(client->RegisterCallback(host::store::kOverlayActivated,
                                               [this](const Event& e) { overlayActive_ = e.value[0] != 0; }));
    // Message sessions are accepted by the service itself; their failures change nothing here.
    add(kMessagesSessionRequest, nullptr);
    add(kMessagesSessionFailed, nullptr);
    // Packet sessions: every request is accepted, but game packets are taken only from lobby
    // co-members (see the gate below).
    tokens_.push_back(client->RegisterCallback(host::store::kP2PSessionRequest, [](const Event& e) {
        if (host::store::Client* c = SteamSessionClient()) c->AcceptP2PSessionWithUser(e.id[0]);
    }));
    add(kP2PSessionConnectFail, nullptr);
    add(host::store::kLobbyDataUpdate, &SteamSessionManager::OnLobbyDataUpdate);
    add(host::store::kLobbyJoinRequested, &SteamSessionManager::OnJoinRequested);
    add(host::store::kLobbyChatUpdate, &SteamSessionManager::OnChatUpdate);
    add(host::store::kLobbyChatMsg, &SteamSessionManager::OnChatMessage);
    // Game packets (channels 0 and 1) are taken only from users who share a lobby with us; the
    // signaling and ping channels carry nothing and are open to anyone.
    client->SetPacketGate([this](uint64_t sender, int32_t channel) {
        // Returning true lets the packet through; channels other than 0 and 1 skip the membership
        // check.
        if (channel != 0 && channel != 1) return true;
        if (IsLobbyCoMember(sender)) return true;
        GetEventLog().Write("SteamSessionManager::PacketGate", __LINE__,
                            "packet on channel %d from a user outside the lobby dropped", channel);
        return false;
    });
}

bool SteamSessionManager::IsLobbyCoMember(uint64_t sender)
{
    host::store::Client* client = SteamSessionClient();
    if (client == nullptr || sender == 0) return false;
    // Both the lobby entered and the one from the last join request count. An id of 0 fails the
    // lobby check and is skipped.
    for (uint64_t lobby : {enteredLobby_.load(), currentLobby_.load()}) {
        if (!CSteamLobby(lobby).IsLobby()) continue;
        // The member list is asked for anew each time, so a user who has left no longer passes.
        const auto members = client->GetLobbyMembers(lobby);
        if (std::find(members.begin(), members.end(), sender) != members.end()) return true;
    }
    return false;
}

bool SteamSessionManager::Register(uint64_t handle, void (SteamSessionManager::*handler)(const host::store::Event&),
                                   uint64_t* call)
{
    // The handle is handed out even when it is 0, so the caller's variable is set on failure too.
    if (call) *call = handle;
    if (handle == 0 || SteamSessionClient() == nullptr) {
        busy_ = false;
        return false;
    }
    {
        std::lock_guard guard(callMutex_);
        // Recorded before the handler is set, so that FinishCall finds the handle to remove and
        // Detach can cancel it while it is open.
        openCalls_.push_back(handle);
    }
    // Must come before the handler is set: the handler clears busy_, and setting it afterwards
    // could leave the manager busy after the call has ended.
    busy_ = true;
    SteamSessionClient()->SetCallResult(handle, [this, handler](const host::store::Event& e) { (this->*handler)(e); });
    return true;
}

bool SteamSessionManager::IsCallDone(uint64_t call) const
{
    std::lock_guard guard(callMutex_);
    return finishedCalls_.count(call) != 0;
}

uint64_t SteamSessionManager::CallLobby(uint64_t call) const
{
    std::lock_guard guard(callMutex_);
    auto it = finishedCalls_.find(call);
    // A 0 can mean unfinished, failed, already discarded or a list request, so IsCallDone has to
    // be asked as well.
    return it == finishedCalls_.end() ? 0 : it->second;
}

bool SteamSessionManager::CreateLobby(int32_t memberLimit, uint64_t* call)
{
    busy_ = false;
    dataRequested_ = false;
    signaling_ = false;
    spare_ = false;
    foundCount_ = 0;
    host::store::Client* client = SteamSessionClient();
    // Without a client the handle is 0, which Register turns into a false result with busy_
    // cleared; joining and listing work the same way.
    return Register(client ? client->CreateLobby(2, memberLimit) : 0, &SteamSessionManager::OnLobbyCreated, call);
}

bool SteamSessionManager::JoinLobby(uint64_t lobby, uint64_t* call)
{
    busy_ = false;
    signaling_ = false;
    host::store::Client* client = SteamSessionClient();
    // enteredLobby_ keeps its old value until OnLobbyEntered reports success.
    return Register(client ? client->JoinLobby(lobby) : 0, &SteamSessionManager::OnLobbyEntered, call);
}

void SteamSessionManager::AddRequestLobbyListStringFilter(const std::string& key, const std::string& value, int32_t comparison)
{
    // Filters pile up here until the next RequestLobbyList takes them all.
    filters_.push_back({false, key, value, 0, comparison});
}

void SteamSessionManager::AddRequestLobbyListNumericalFilter(const std::string& key, int32_t value, int32_t comparison)
{
    filters_.push_back({true, key, std::string(), value, comparison});
}

void SteamSessionManager::AddRequestLobbyListResultCountFilter(int32_t count)
{
    resultCount_ = count;
}

void SteamSessionManager::AddRequestLobbyListDistanceFilter(int32_t)
{
    // Every lobby of the stand-in is in reach: the worldwide distance filters nothing.
}

bool SteamSessionManager::RequestLobbyList(uint64_t* call)
{
    busy_ = false;
    dataRequested_ = false;
    foundCount_ = 0;
    std::vector<host::store::LobbyFilter> filters;
    for (const Filter& f : filters_) {
        host::store::LobbyFilter filter;
        filter.kind = f.number ? host::store::LobbyFilter::kNumber : host::store::LobbyFilter::kString;
        filter.key = f.key;
        filter.text = f.text;
        filter.number = f.value;
        filter.comparison = f.comparison;
        filters.push_back(std::move(filter));
    }
    // Filters apply to one list request, as with the storefront.
    filters_.clear();
    const int32_t count = resultCount_;
    // The count limit also lasts for one request and then goes back to 50.
    resultCount_ = 50;
    host::store::Client* client = SteamSessionClient();
    return Register(client ? client->RequestLobbyList(filters, count) : 0, &SteamSessionManager::OnLobbyMatchList, call);
}

uint64_t SteamSessionManager::GetLobbyByIndex(int32_t index) const
{
    host::store::Client* client = SteamSessionClient();
    return client ? client->GetLobbyByIndex(index) : 0;
}

bool SteamSessionManager::LeaveLobby(uint64_t lobby)
{
    if (!CSteamLobby(lobby).IsLobby()) return false;
    if (host::store::Client* client = SteamSessionClient()) client->LeaveLobby(lobby);
    busy_ = false;
    dataRequested_ = false;
    // With both lobby ids at 0, IsLobbyCoMember finds nobody, so the gate drops further packets on
    // channels 0 and 1.
    enteredLobby_ = 0;
    currentLobby_ = 0;
    foundCount_ = 0;
    signaling_ = false;
    spare_ = false;
    return true;
}

bool SteamSessionManager::RequestLobbyData(uint64_t lobby)
{
    dataRequested_ = false;
    host::store::Client* client = SteamSessionClient();
    if (client == nullptr) return false;
    // The lobby is pending before the request goes out: the service queues the data update ahead
    // of its answer, and the game thread may run that update while this thread still waits for the
    // answer. Marked afterwards, an update already handled would leave the lobby pending for good.
    {
        std::lock_guard guard(callMutex_);
        dataPending_.insert(lobby);
    }
    dataRequested_ = true;
    if (!client->RequestLobbyData(lobby)) {
        std::lock_guard guard(callMutex_);
        // Erasing through the iterator takes out a single entry, the one this call added, whereas
        // OnLobbyDataUpdate erases by key.
        if (auto it = dataPending_.find(lobby); it != dataPending_.end()) dataPending_.erase(it);
        dataRequested_ = false;
        return false;
    }
    return true;
}

bool SteamSessionManager::IsLobbyDataPending(uint64_t lobby) const
{
    std::lock_guard guard(callMutex_);
    return dataPending_.count(lobby) != 0;
}

uint64_t SteamSessionManager::GetOwnUserId()
{
    // The value 32 marks an id not fetched yet. Without a client it is returned as it is, and the
    // next call tries again.
    if (ownId_ == 32) {
        if (host::store::Client* client = SteamSessionClient()) ownId_ = client->GetSteamID();
    }
    return ownId_;
}

void SteamSessionManager::OpenOverlay()
{
    if (host::store::Client* client = SteamSessionClient()) client->ActivateGameOverlay("");
}

void SteamSessionManager::AddListener(int32_t kind, Handler handler, void* user)
{
    registry_[kind].emplace_back(std::move(handler), user);
}

void SteamSessionManager::RemoveListeners(void* user)
{
    for (auto& [kind, list] : registry_) {
        // One call removes the user's handlers from each event kind, so an owner can use it before
        // it is destroyed.
        std::erase_if(list, [user](const auto& entry) { return entry.second == user; });
    }
}

void SteamSessionManager::Dispatch(int32_t kind, const host::store::Event& event)
{
    auto it = registry_.find(kind);
    if (it == registry_.end()) return;
    // A handler may add listeners while it runs: walk a copy.
    const auto list = it->second;
    for (const auto& [handler, user] : list) handler(user, event);
}

void SteamSessionManager::AddConnectionListener(ConnectionEventListener* listener)
{
    // A listener is stored once however often it is added. The list holds plain pointers, so a
    // listener must be removed before it is destroyed.
    if (std::find(messageListeners_.begin(), messageListeners_.end(), listener) == messageListeners_.end()) {
        messageListeners_.push_back(listener);
    }
}

void SteamSessionManager::RemoveConnectionListener(ConnectionEventListener* listener)
{
    std::erase(messageListeners_, listener);
}

namespace {

void FinishCall(std::mutex& mutex, std::map<uint64_t, uint64_t>& finished, std::vector<uint64_t>& open,
                uint64_t call, uint64_t lobby)
{
    std::lock_guard guard(mutex);
    // The handle leaves the open list and enters the finished map under one lock, so no other
    // holder of the lock sees it in neither.
    std::erase(open, call);
    // The map is ordered by handle, so the trimming below removes the lowest handles first and
    // leaves at most 64.
    finished[call] = lobby;
    // Keep the outcomes of the last calls only; a request reads its own soon after it ends.
    while (finished.size() > 64) finished.erase(finished.begin());
}

}  // namespace

void SteamSessionManager::OnLobbyCreated(const host::store::Event& event)
{
    const uint64_t lobby = event.result == host::store::kResultOk && event.id[0] != 0 ? event.id[0] : 0;
    // A failed creation stores 0 here, whereas a failed join leaves the previous value alone.
    enteredLobby_ = lobby;
    FinishCall(callMutex_, finishedCalls_, openCalls_, event.call, lobby);
    // Cleared after the outcome is stored, so that a caller waiting for busy_ to fall finds the
    // result in place.
    busy_ = false;
}

void SteamSessionManager::OnLobbyEntered(const host::store::Event& event)
{
    uint64_t lobby = 0;
    // Results 0 and 1 count as entered; from 2 up the call is finished with lobby 0.
    if (event.result < 2) {
        lobby = event.id[0];
        enteredLobby_ = lobby;
    }
    FinishCall(callMutex_, finishedCalls_, openCalls_, event.call, lobby);
    busy_ = false;
}

void SteamSessionManager::OnLobbyMatchList(const host::store::Event& event)
{
    foundCount_ = int32_t(event.value[0]);
    // A list has no single lobby, so its outcome is 0 even on success; the number found is in
    // foundCount_.
    FinishCall(callMutex_, finishedCalls_, openCalls_, event.call, 0);
    busy_ = false;
}

void SteamSessionManager::OnJoinRequested(const host::store::Event& event)
{
    const uint64_t lobby = event.id[0];
    if (!CSteamLobby(lobby).IsLobby()) return;
    currentLobby_ = lobby;
    // The pending join is recorded before the listeners hear of it, so they can already read it
    // through PendingLobbyId.
    RequestPendingLobbyJoin(lobby);
    Dispatch(kJoinRequested, event);
}

void SteamSessionManager::OnChatUpdate(const host::store::Event& event)
{
    Dispatch(kMemberChange, event);
    // Every change other than an arrival ends the packet session with that member, after the
    // listeners have been told.
    if (event.value[0] != host::store::kChatMemberEntered) {
        if (host::store::Client* client = SteamSessionClient()) client->CloseP2PSessionWithUser(event.id[1]);
    }
}

void SteamSessionManager::OnChatMessage(const host::store::Event& event)
{
    if (event.value[0] != 1) return;
    host::store::Client* client = SteamSessionClient();
    if (client == nullptr) return;
    uint64_t sender = 0;
    int32_t type = 0;
    // The message stays in chat_ only until the next one overwrites it, so listeners must use it
    // during the dispatch below.
    chatLength_ = client->GetLobbyChatEntry(event.id[0], int32_t(event.value[1]), &sender, chat_, int32_t(sizeof chat_), &type);
    if (chatLength_ > 0) Dispatch(kChatMessage, event);
}

void SteamSessionManager::OnLobbyDataUpdate(const host::store::Event& event)
{
    // Differing ids mean a member's data changed, which does not answer a request for the lobby's
    // data.
    if (event.id[0] != event.id[1]) return;
    bool any = false;
    {
        std::lock_guard guard(callMutex_);
        dataPending_.erase(event.id[0]);
        any = !dataPending_.empty();
    }
    // With lobbies A and B pending, the update for A leaves the flag set and the one for B clears
    // it.
    if (!any) dataRequested_ = false;
}

void SteamSessionManager::SendZeroWord(uint64_t to, int32_t channel)
{
    static constexpr uint8_t kZero[4] = {};
    if (host::store::Client* client = SteamSessionClient()) client->SendMessageToUser(to, kZero, 4, kReliableMessage, channel);
}

void SteamSessionManager::ContactUser(SteamNetworkingIdentity identity)
{
    // The copy lets a listener add or remove listeners from inside its callback.
    const auto listeners = messageListeners_;
    for (ConnectionEventListener* l : listeners) l->OnPeerContacted(identity);
    SendZeroWord(identity.steamId, kAnswerChannel);
}

void SteamSessionManager::PingLobbyMembers(uint64_t lobby)
{
    // Only the lobby entered by this manager is probed; another id is ignored.
    if (lobby != enteredLobby_) return;
    const CSteamLobby target(lobby);
    const uint64_t self = GetOwnUserId();
    const int32_t n = target.GetMemberCount();
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t member = target.GetMemberByIndex(i);
        if (member != 0 && member != self) SendZeroWord(member, kProbeChannel);
    }
}

void SteamSessionManager::PingUser(uint64_t user, uint64_t* destination)
{
    SendZeroWord(user, kProbeChannel);
    const CSteamLobby entered(enteredLobby_);
    const auto location = entered.GetMemberPingLocation(user);
    // A member who has published a ping location gives the lobby's id as destination; an absent or
    // empty location gives our own id.
    if (destination) *destination = location && !location->empty() ? entered.Id() : GetOwnUserId();
}

void SteamSessionManager::PollMessages()
{
    host::store::Client* client = SteamSessionClient();
    if (client == nullptr) return;
    for (const auto& message : client->ReceiveMessagesOnChannel(kProbeChannel, kMessagesPerPoll)) {
        // One snapshot serves both rounds below, so a listener removed during the first is still
        // called in the second and must stay alive until the message is done.
        const auto listeners = messageListeners_;
        for (ConnectionEventListener* l : listeners) l->OnPeerContacted({16, message.sender});
        SendZeroWord(message.sender, kAnswerChannel);
        for (ConnectionEventListener* l : listeners) l->OnMessageReceived(message);
    }
    for (const auto& message : client->ReceiveMessagesOnChannel(kAnswerChannel, kMessagesPerPoll)) {
        const auto listeners = messageListeners_;
        for (ConnectionEventListener* l : listeners) l->OnMessageReceived(message);
    }
}

SteamSessionManager& GetSteamSessionManager()
{
    SteamSessionManager& manager = GetSessionLayer().manager;
    // Attaching on each access makes the manager follow a change of client; with the same client
    // it returns at once.
    manager.Attach(GetStorefrontClient());
    return manager;
}

// ---------------------------------------------------------------------------------------------
// Pending join

void RequestPendingLobbyJoin(uint64_t lobby)
{
    PendingLobbyJoin& p = GetSessionLayer().pending;
    p.joinRequested = true;
    p.lobbyPending = true;
    p.textLobby = lobby;
    p.compareLobby = lobby;
    // Sent last, so that the data update finds compareLobby filled in and ClearPendingLobby can
    // match it.
    if (host::store::Client* client = SteamSessionClient()) client->RequestLobbyData(lobby);
}

const char* GetPendingLobbyIdText()
{
    PendingLobbyJoin& p = GetSessionLayer().pending;
    // The text lives in a buffer of the session layer that each call rewrites; a caller who needs
    // it longer must copy it.
    std::snprintf(p.text, sizeof p.text, "%" PRIu64, p.textLobby.load());
    return p.text;
}

void ClearPendingLobby(uint64_t lobby)
{
    PendingLobbyJoin& p = GetSessionLayer().pending;
    // Data for another lobby leaves the pending one alone. On a match only compareLobby is reset,
    // so PendingLobbyId still names the lobby to join.
    if (p.lobbyPending && p.compareLobby == lobby) {
        p.lobbyPending = false;
        p.compareLobby = 0;
    }
}

bool IsLobbyPending()
{
    return GetSessionLayer().pending.lobbyPending;
}

bool IsLobbyJoinRequested()
{
    return GetSessionLayer().pending.joinRequested;
}

void ClearLobbyJoinRequest()
{
    // Only the join flag falls; a lobby still waiting for its data stays pending.
    GetSessionLayer().pending.joinRequested = false;
}

uint64_t PendingLobbyId()
{
    return GetSessionLayer().pending.textLobby;
}

// ---------------------------------------------------------------------------------------------
// Hex texts

void BytesToHexText(char* text, size_t textCapacity, const uint8_t* bytes, size_t length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // A capacity of 0 has no room even for the terminator, so nothing is written.
    if (textCapacity == 0) return;
    size_t at = 0;
    // The strict comparison keeps a place for the terminator, and text that does not fit is cut at
    // a whole byte: capacity 5 holds two bytes as four digits, capacity 4 only one.
    for (size_t i = 0; i < length && at + 2 < textCapacity; ++i) {
        text[at++] = kDigits[bytes[i] >> 4];
        text[at++] = kDigits[bytes[i] & 15];
    }
    text[at] = 0;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool HexTextToBytes(uint8_t* bytes, size_t capacity, const char* text)
{
    // Lobby data is other users' input: it decodes only when every digit is hexadecimal, the
    // digits pair up, and the bytes fit the destination.
    const size_t length = text ? std::strlen(text) : 0;
    const char* why = nullptr;
    // The first failing check names the reason, so "abc" is reported as odd even if it is also too
    // long.
    if (length % 2 != 0) why = "odd number of digits";
    else if (length / 2 > capacity) why = "longer than its destination";
    else if (std::any_of(text, text + length, [](char c) { return HexDigit(c) < 0; })) why = "not hexadecimal";
    if (why != nullptr) {
        GetEventLog().Write("HexTextToBytes", __LINE__, "hex text refused: %s", why);
        // Refused before the first write, so the destination keeps its old content.
        return false;
    }
    for (size_t i = 0; i < length / 2; ++i) {
        // The high digit comes first: "3f" gives 3 * 16 + 15 = 63. The number of bytes written is
        // not returned, so callers must know the length they expect.
        bytes[i] = uint8_t(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
    }
    return true;
}
