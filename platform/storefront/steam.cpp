/*
 * Starts and stops the storefront client and routes its callbacks to the rest of the program.
 * StartStorefront initialises the API, registers the callbacks, attaches the session manager and
 * requests statistics; StopStorefront undoes its own part in reverse, while the client still
 * exists. Lobby events reach listeners by numeric kind through Dispatch. The pending lobby is not
 * kept here but in the session layer's PendingLobbyJoin, which the session code also writes.
 */
#include "platform/storefront/steam.h"

#include <cstring>

#include "host/storefront_client.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/sessionlayer.h"
#include "platform/storefront/storefront.h"

namespace plx {

// One flag for the whole process, although each online context has its own Steam object.
std::atomic<std::uint8_t> Steam::overlayActive{0};

namespace {

host::store::Client* SteamClient()
{
    return GetStorefrontClient();
}

}  // namespace

SteamAchievements::SteamAchievements()
{
    if (host::store::Client* client = SteamClient()) {
        for (int code : {kUserStatsReceived, kUserStatsStored, kUserAchievementStored}) {
            // The tokens are kept so that the destructor can take these callbacks back; without a
            // client the list stays empty.
            tokens_.push_back(client->RegisterCallback(code, [](const host::store::Event&) {}));
        }
    }
}

SteamAchievements::~SteamAchievements()
{
    if (host::store::Client* client = SteamClient()) {
        for (int token : tokens_) client->UnregisterCallback(token);
    }
    tokens_.clear();
}

int SteamAchievements::RegisteredCallbackCount() const
{
    return int(tokens_.size());
}

bool SteamAchievements::RequestStats()
{
    if (host::store::Client* client = SteamClient()) client->RequestCurrentStats();
    return true;
}

void SteamAchievements::Unlock(const char* name)
{
    // The log line names the operation only: the achievement's name has no place in its format.
    GetEventLog().Write("plx::SteamAchievements::Unlock", 31, "UnlockAhievement");
    if (host::store::Client* client = SteamClient()) {
        client->SetAchievement(name ? name : "");
        client->StoreStats();
    }
}

bool SteamAchievements::IsUnlocked(const char* name)
{
    // Starting from true makes a missing client report the achievement as unlocked, just as a
    // failed query does.
    bool achieved = true;
    if (host::store::Client* client = SteamClient()) client->GetAchievement(name ? name : "", &achieved);
    return achieved;
}

uint32_t SteamAchievements::GetCount()
{
    host::store::Client* client = SteamClient();
    return client ? client->GetNumAchievements() : 0;
}

std::string SteamAchievements::GetName(uint32_t index)
{
    // Without a client the count is 0, so each index is refused here and the client below is not
    // null.
    if (index >= GetCount()) return std::string();
    return SteamClient()->GetAchievementName(index);
}

Steam::Steam() = default;

Steam::~Steam()
{
    StopStorefront();
}

Steam& Steam::GetInstance()
{
    return GetOnlineContext().steam.Get([] { return new Steam(); });
}

bool Steam::StartStorefront()
{
    // Bit 0 is set only while the start is under way; each way out of this method clears it.
    startFlags_ |= 1u;
    startStatus_ = 0;
    if (!SteamAPI_Init()) {
        startStatus_ = 2;
        startFlags_ &= ~1u;
        return false;
    }
    RegisterCallbacks();
    // The lobby session manager registers its callbacks and the game-packet gate with the client.
    GetSteamSessionManager();
    achievements_ = std::make_unique<SteamAchievements>();
    if (!achievements_->RequestStats()) {
        startStatus_ = 2;
        startFlags_ &= ~1u;
        return false;
    }
    started_ = 1;
    startFlags_ &= ~1u;
    startStatus_ = 0;
    return true;
}

void Steam::StopStorefront()
{
    // The achievements object and the callbacks go first, because both need the client to
    // unregister their tokens.
    achievements_.reset();
    UnregisterCallbacks();
    // Only a completed start is shut down, so the destructor can call this again after an explicit
    // stop.
    if (started_) SteamAPI_Shutdown();
    started_ = 0;
}

void Steam::OpenInviteOverlay()
{
    if (host::store::Client* client = SteamClient()) client->ActivateGameOverlay("LobbyInvite");
}

bool Steam::OpenUserOverlay(uint64_t user)
{
    host::store::Client* client = SteamClient();
    if (client == nullptr) return false;
    client->ActivateGameOverlayToUser("steamid", user);
    return true;
}

void Steam::GetLocalUserId(uint64_t* id) const
{
    host::store::Client* client = SteamClient();
    *id = client ? client->GetSteamID() : 0;
}

void Steam::AddListener(int32_t kind, const void* object, Listener listener)
{
    listeners_[kind].emplace_back(object, std::move(listener));
}

void Steam::Dispatch(int32_t kind, const host::store::Event& event)
{
    // Listeners may add listeners while they run: walk by index over the list as it grows.
    auto& list = listeners_[kind];
    for (size_t i = 0; i < list.size(); ++i) {
        // The copy keeps the running function alive if it adds a listener and the vector moves its
        // elements. A listener added to this kind during the walk is called for the same event.
        Listener listener = list[i].second;
        listener(event);
    }
}

// Marks the lobby as pending without requesting a join: the join flag and the lobby behind
// PendingLobbyId stay as they are.
void Steam::SetPendingLobbyDataRequest(uint64_t lobby)
{
    PendingLobbyJoin& pending = GetSessionLayer().pending;
    pending.lobbyPending = true;
    pending.compareLobby = lobby;
}

bool Steam::IsLobbyDataRequestPending() const
{
    return IsLobbyPending();
}

uint64_t Steam::PendingLobbyDataRequest() const
{
    const PendingLobbyJoin& pending = GetSessionLayer().pending;
    return pending.lobbyPending ? pending.compareLobby.load() : 0;
}

void Steam::RegisterCallbacks()
{
    host::store::Client* client = SteamClient();
    // Tokens still held mean the callbacks are in place, so a second start without a stop does not
    // register them twice.
    if (client == nullptr || !callbackTokens_.empty()) return;
    using host::store::Event;
    auto add = [&](int32_t code, std::function<void(const Event&)> handler) {
        callbackTokens_.push_back(client->RegisterCallback(code, std::move(handler)));
    };
    add(host::store::kServersConnected, [](const Event&) {});
    add(host::store::kServersDisconnected, [](const Event&) {});
    add(host::store::kShutdown, [](const Event&) {});
    add(host::store::kOverlayActivated, [](const Event& e) { overlayActive = e.value[0] != 0 ? 1 : 0; });
    // These handlers capture this object, so UnregisterCallbacks must run before it is destroyed.
    add(host::store::kLobbyDataUpdate, [this](const Event& e) { OnLobbyDataUpdate(e); });
    add(host::store::kLobbyChatUpdate, [this](const Event& e) { Dispatch(6, e); });
    add(host::store::kLobbyChatMsg, [this](const Event& e) { OnLobbyChatMsg(e); });
}

void Steam::UnregisterCallbacks()
{
    if (host::store::Client* client = SteamClient()) {
        for (int token : callbackTokens_) client->UnregisterCallback(token);
    }
    // Cleared even without a client, since leftover tokens would keep RegisterCallbacks from
    // registering again.
    callbackTokens_.clear();
}

void Steam::OnLobbyDataUpdate(const host::store::Event& event)
{
    // The second id equals the lobby's only when the lobby's own data changed; for a member's
    // update it is the member, which does not match the pending lobby.
    ClearPendingLobby(event.id[1]);
    // An update of the lobby itself goes out twice, first as kind 8 and then as kind 4; a member's
    // update goes out as kind 4 only.
    if (event.id[0] == event.id[1]) Dispatch(8, event);
    Dispatch(4, event);
}

void Steam::OnLobbyChatMsg(const host::store::Event& event)
{
    if (event.value[0] != 1) return;
    host::store::Client* client = SteamClient();
    if (client == nullptr) return;
    uint64_t sender = 0;
    int32_t type = 0;
    const int32_t read = client->GetLobbyChatEntry(event.id[0], int32_t(event.value[1]), &sender, chatBuffer_,
                                                   int32_t(sizeof chatBuffer_), &type);
    // Only messages that begin with a zero word are passed on. The length check keeps a 3-byte
    // message from being judged by a byte left over from an earlier one. The buffer is overwritten
    // by messages that fail this test too.
    if (read > 0 && read >= 4 && chatBuffer_[0] == 0 && chatBuffer_[1] == 0 && chatBuffer_[2] == 0 && chatBuffer_[3] == 0) {
        Dispatch(7, event);
    }
}

}  // namespace plx
