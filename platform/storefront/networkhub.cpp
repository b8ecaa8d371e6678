/*
 * Ties the storefront client, the game session, the account cache and the request holders into one
 * network object with a common start and stop. StartNetworkServices claims the session layer,
 * binds the ping manager and registers for server events; StopNetworkServices undoes this and
 * clears the cache. Server events set two connection flags, and UpdateNetwork, called repeatedly,
 * turns a change in them into the online flag once the monitor is enabled. Slow work runs in a
 * polled request, whose worker is followed by calling Poll.
 */
#include "platform/storefront/networkhub.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/storefront_client.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/onlinecontext.h"
#include "platform/sessions/sessionlayer.h"
#include "platform/storefront/steamsession.h"

namespace {

constexpr int32_t kServerConnectFailure = 102;
constexpr int64_t kUserLifetimeSeconds = 14400;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Store browse

bool CStoreCategoryBrowse::Start()
{
    if (state == 0) {
        closed = 0;
        state = 1;
        return true;
    }
    closed = 1;
    return false;
}

bool CStoreCategoryBrowse::Confirm()
{
    if (state == 1) {
        state = 7;
        return true;
    }
    closed = 1;
    return false;
}

void CStoreCategoryBrowse::Show()
{
    // Bit 2 is set in state 7 but not in state 1, so a browser shows the store only after Confirm.
    // A refused Start or Confirm sets closed, which blocks it as well.
    if (closed || (state & 2) == 0) return;
    if (host::store::Client* client = GetStorefrontClient()) client->ActivateGameOverlayToStore(client->GetAppID(), 2);
}

// ---------------------------------------------------------------------------------------------
// Service life

CNetwork::CNetwork() = default;

CNetwork::~CNetwork()
{
    StopNetworkServices();
    // StopNetworkServices returns early when the services are not started, so the listener is
    // removed here for that case too.
    UnregisterStatusListener();
}

int32_t CNetwork::StartNetworkServices(uintptr_t sessionParameter)
{
    parameters_ = std::make_unique<uint8_t[]>(64);
    // A refused claim returns before the session, the cache and the listener are touched.
    if (BindSessionOwner(this) != 0) return kHubOtherOwner;
    sessionParameter_ = sessionParameter;
    session_.SetUserContext(int32_t(sessionParameter));
    session_.SetSignalingObserver();
    GetSignalingP2PPingManager().Bind(&session_.GetSignalingManager(), &session_.GetJoinedRoomManager());
    GetAccountCache().Clear();
    RegisterStatusListener();
    // Connected is assumed until an event says otherwise. OnServersLost records a loss only from
    // this state, so without it the first disconnect would go unnoticed.
    serversConnected_ = true;
    // A request that reports a lost connection marks the connection lost.
    NpWebApiSetConnectionLostHandler([this] { MarkConnectionLost(); });
    started_ = true;
    return 0;
}

void CNetworkPolledRequest::Start(uintptr_t parameter, void* owner, std::function<int32_t()> work)
{
    parameter_ = parameter;
    owner_ = owner;
    countdown_ = kCountdown;
    // The completed mark lasts until Reset, so starting again without one goes straight to state 2
    // and does not run the work.
    if (completed_) {
        state_ = 2;
        return;
    }
    result_ = 0;
    workResult_ = 0;
    state_ = 1;
    worker_.End();
    worker_.detached = 0;
    // The worker writes through this object, so the request must outlive it. Poll reads
    // workResult_ only once the worker has stopped running.
    worker_.Start([this, work = std::move(work)] { workResult_ = work ? work() : 0; });
}

bool CNetworkPolledRequest::Poll()
{
    if (state_ != 1) return false;
    if (worker_.IsRunning()) {
        // The countdown counts polls, not time. From 3, the first poll leaves 2 and the second
        // leaves 1, which records the timeout; a request with parameter 0 never times out.
        if (countdown_ > 0) --countdown_;
        // Out of time: the result is recorded once, the worker is left to end on its own.
        if (countdown_ <= 1 && parameter_ != 0 && result_ == 0) result_ = kHubNoSessionParameter;
        return true;
    }
    worker_.End();
    completed_ = true;
    // A recorded timeout wins over what the worker returned. Otherwise a negative return gives
    // state 3, while zero or a positive one gives state 2.
    if (result_ == 0 && workResult_ < 0) result_ = workResult_;
    state_ = result_ != 0 ? 3 : 2;
    return false;
}

void CNetworkPolledRequest::Reset()
{
    worker_.End();
    state_ = 0;
    result_ = 0;
    completed_ = false;
    parameter_ = 0;
    owner_ = nullptr;
    countdown_ = 0;
    workResult_ = 0;
}

int32_t CNetwork::PolledRequestResult() const
{
    if (polled_.State() != 3) return 0;
    // A timeout keeps its own code; any other failure is reported as one general code, and the
    // worker's value is not passed on.
    return polled_.Result() == kHubNoSessionParameter ? kHubNoSessionParameter : kHubEndedNegative;
}

void CNetwork::BindUserProfile(uint8_t* callerFlag)
{
    userProfileParameter_ = sessionParameter_;
    userProfile_.SetSink(this);
    if (callerFlag) *callerFlag = 0;
}

int32_t CNetwork::StartNetworkServicesChecked(uintptr_t sessionParameter)
{
    // Set before the attempt, so that StopNetworkServices does its full cleanup even after a
    // refused start.
    started_ = true;
    return StartNetworkServices(sessionParameter) == 0 ? 0 : kHubNoParameter;
}

void CNetwork::StopNetworkServices()
{
    if (!started_) return;
    GetAccountCache().Clear();
    ResetResultWords();
    UnregisterStatusListener();
    monitorEnabled_ = false;
    flags_.Reset();
    GetSignalingP2PPingManager().ClearAll();
    session_.Shutdown();
    invitations_.Finish();
    polled_.Reset();
    userProfileParameter_ = 0;
    leaderboards_.ReleaseAll();
    cloud_.ReleaseAll();
    parameters_.reset();
    ownAccountId_ = 0;
    std::memset(ownText_, 0, sizeof ownText_);
    // The handler captures this object, so it must be gone before the object is.
    NpWebApiSetConnectionLostHandler(nullptr);
    UnbindSessionOwner(this);
    started_ = false;
}

void CNetwork::UpdateNetwork()
{
    PumpSignaling();
    GetSteamSessionManager().PollMessages();
    // Signaling and session messages are pumped even while the monitor is off; only the status
    // comparison depends on it.
    if (!monitorEnabled_) return;
    const bool reachable = IsNetworkReachable();
    const int32_t status = reachable ? 3 : 1;
    // Acting on changes alone means a lasting outage marks the connection lost once, not on each
    // update.
    if (status == lastStatus_) return;
    if (reachable) flags_.Set(kNetworkOnline);
    else MarkConnectionLost();
    lastStatus_ = status;
}

// ---------------------------------------------------------------------------------------------
// Status

bool CNetwork::IsNetworkReachable() const
{
    // The machine's own network is taken as reachable: only the storefront's word counts.
    return !(connectionLost_ && !serversConnected_);
}

void CNetwork::EnableStatusMonitor()
{
    flags_.Set(kNetworkOnline);
    monitorEnabled_ = true;
    // Starting from the reachable status makes the first update act only if the network is already
    // unreachable.
    lastStatus_ = 3;
}

void CNetwork::RegisterStatusListener()
{
    host::store::Client* client = GetStorefrontClient();
    // A second registration would deliver each event twice.
    if (client == nullptr || listenerRegistered_ == 1) return;
    statusClient_ = client;
    statusTokens_.push_back(client->RegisterCallback(host::store::kServersConnected, [this](const host::store::Event&) {
        OnServersConnected();
    }));
    // A failed connection attempt is handled exactly like a disconnect.
    for (int32_t code : {int32_t(host::store::kServersDisconnected), kServerConnectFailure}) {
        statusTokens_.push_back(client->RegisterCallback(code, [this](const host::store::Event&) { OnServersLost(); }));
    }
    listenerRegistered_ = 1;
}

void CNetwork::UnregisterStatusListener()
{
    host::store::Client* client = GetStorefrontClient();
    // The tokens belong to the client that issued them. If another client is current by now, they
    // are dropped without being used on it.
    if (client != nullptr && client == statusClient_) {
        for (int token : statusTokens_) client->UnregisterCallback(token);
    }
    statusTokens_.clear();
    statusClient_ = nullptr;
    listenerRegistered_ = -1;
    serversConnected_ = false;
    // With both flags false IsNetworkReachable answers true, as it needs a recorded loss to answer
    // false.
    connectionLost_ = false;
}

void CNetwork::OnServersConnected()
{
    serversConnected_ = true;
    connectionLost_ = false;
}

void CNetwork::OnServersLost()
{
    // Repeated loss events change nothing more; the mark stays until the servers connect again or
    // the listener is removed.
    if (serversConnected_) connectionLost_ = true;
    serversConnected_ = false;
}

bool CNetwork::MarkConnectionLost()
{
    // Answers true only when the online flag was set, so the caller can tell a new loss from one
    // already handled.
    if (!flags_.Test(kNetworkOnline)) return false;
    flags_.MarkLost(false);
    return true;
}

void CNetwork::ReportConnectionEvent(int32_t kind)
{
    if (kind == 1 || kind == 2) MarkConnectionLost();
    else if (kind == 3) flags_.Set(kNetworkOnline);
}

// ---------------------------------------------------------------------------------------------
// Holders

bool CNetwork::PrepareGameSession(int32_t kind)
{
    CGameSessionJoinedRoomManager& room = session_.GetJoinedRoomManager();
    return kind == 1 ? room.PrepareCreate() : kind == 2 ? room.PrepareJoin() : false;
}

bool CNetwork::StartGameSession()
{
    CGameSessionJoinedRoomManager& room = session_.GetJoinedRoomManager();
    if (sessionParameter_ == 0) {
        room.SetStatusWord(4, 0);
        return false;
    }
    // The kind was chosen by PrepareGameSession, which must come first; any kind other than 1
    // takes the join path.
    return room.RequestKind() == 1 ? session_.StartCreate() : session_.StartJoin();
}

int32_t CNetwork::GetGameSessionState() const
{
    return Room().GetStatus();
}

int32_t CNetwork::GetGameSessionResult() const
{
    // A failure the session manager reported (a full member list) carries its code in the detail.
    const CGameSessionJoinedRoomManager& room = Room();
    return room.StatusWord() == -3 ? room.StatusDetail() : room.Error();
}

int32_t CNetwork::LeaveGameSession()
{
    session_.GetSignalingManager().peerId = 32;
    session_.StartLeave();
    return 0;
}

bool CNetwork::PrepareSlotRequest(int32_t slot)
{
    if (slot < 0 || slot > 3) return false;
    // Clears the result of an earlier request, so that a code read later belongs to this one.
    slotResults_[slot] = 0;
    return session_.PrepareSlot(slot);
}

bool CNetwork::StartSlotRequest(int32_t slot)
{
    if (slot < 0 || slot > 3) return false;
    CGameSessionJoinedRoomManager& room = session_.GetJoinedRoomManager();
    // Without a joined session there is nothing to act on, whatever the holder holds.
    if (!session_.HasJoinedSession()) {
        slotResults_[slot] = kHubNoJoinedSession;
        return false;
    }
    if (room.StartSlot(slot)) return true;
    // A refusal by the room is copied, so both kinds of failure are read from the same slot
    // result.
    slotResults_[slot] = room.SlotResult(slot);
    return false;
}

bool CNetwork::IsPlayerSessionBusy()
{
    const int32_t state = session_.PlayerSessions().State();
    return !(state == 0 || state == 4 || state == 6 || state == 8 || state == 9);
}

int32_t CNetwork::SelectSessionFromSearch()
{
    const CNpGameSessionRecord* record = session_.FirstForeignFoundSession();
    // The current session id is left as it was when the search found no session of another user.
    if (record == nullptr) return -9998;
    SetCurrentSessionIdText(record->sessionId);
    return 0;
}

void CNetwork::SetCurrentSessionIdText(const char* text)
{
    // Zeroing first removes the tail of a longer earlier id and makes a null text clear the id. At
    // most 32 characters are copied.
    std::memset(currentSession_, 0, sizeof currentSession_);
    if (text) std::memcpy(currentSession_, text, strnlen(text, 32));
}

bool CNetwork::RefreshMemberRoundTrips()
{
    CConnectSessionMemberList& members = session_.Members();
    return members.VisitPingRound([&members](CConnectSessionMember& member) {
        const int32_t measured = member.Measure();
        // The first failure of the round is kept; later members are still measured but do not
        // replace it.
        if (measured >= 0 || members.error != 0) return;
        members.error = measured == CConnectSessionMember::kEstimateUnavailable ? kHubPeerInfoUnavailable : kHubMeasureFailed;
    });
}

int32_t CNetwork::CreateLeaderboardRequest(int32_t slot, int32_t kind, const std::function<CNpCppWebApiBase*()>& make)
{
    return leaderboards_.Create(slot, kind, make);
}

int32_t CNetwork::CreateCloudRequest(int32_t kind, const std::function<CNpCppWebApiBase*()>& make)
{
    return cloud_.Create(0, kind, make);
}

// ---------------------------------------------------------------------------------------------
// Users

void CNetwork::RegisterOwnUser()
{
    host::store::Client* client = GetStorefrontClient();
    if (client == nullptr) return;
    ownAccountId_ = client->GetSteamID();
    std::snprintf(ownText_, sizeof ownText_, "%" PRIu64, ownAccountId_);
    const CNpAccountId account = SetAccountIdRecord(ownAccountId_, ParsePlatformName("STEAM"));
    CNpOnlineId name;
    name.Set(GetOwnPersonaName().c_str());
    // The same account and name go to the session as local user 0 and to the user records.
    session_.SetLocalUser(0, account, name);
    RegisterUserNetInfo(account, name);
}

void CNetwork::StampUserCacheEntry(const CNpAccountId& account)
{
    if (account.id == 0) return;
    CAccountCache& cache = GetAccountCache();
    cache.Insert(account.id);
    // Insert changes nothing for an account already cached, so Touch is what renews its time.
    cache.Touch(account.id);
}

void CNetwork::OnAccountIdToOnlineId(const CNpAccountId* account, const CNpOnlineId* onlineId)
{
    if (account == nullptr) return;
    // A missing name means the lookup found nobody, and the cache remembers that for the account.
    if (onlineId != nullptr) RegisterUserNetInfo(*account, *onlineId);
    else GetAccountCache().MarkNotFound(account->id);
}

void CNetwork::UpdateCountryCode()
{
    host::store::Client* client = GetStorefrontClient();
    const std::string country = client ? client->GetIPCountry() : std::string();
    // The cast keeps the argument of toupper in its valid range where char is signed. A missing
    // letter counts as 0.
    const uint32_t first = country.size() > 0 ? uint32_t(std::toupper(uint8_t(country[0]))) : 0;
    const uint32_t second = country.size() > 1 ? uint32_t(std::toupper(uint8_t(country[1]))) : 0;
    // For "jp" the letters are 0x4A and 0x50, giving 0x504A50; the low 16 bits are the two letters
    // in order.
    countryCode_ = (second << 16) | (first << 8) | second;
}

int32_t CNetwork::HandleSessionMessage(const char* sessionId, const char* text)
{
    CGameSessionJoinedRoomManager& room = session_.GetJoinedRoomManager();
    // Comparing 37 characters takes in the terminator of an id of up to 36, so an id that merely
    // begins the same does not match.
    if (sessionId == nullptr || !session_.HasJoinedSession() || std::strncmp(sessionId, room.SessionId(), 37) != 0 ||
        !IsSessionMessageText(text)) {
        return -1;
    }
    session_.HandleSessionMessage(sessionId, text);
    // The number starts after the first four characters, so the text must have passed the check
    // above. Without digits there the answer is 0.
    return std::atoi(text + 4);
}

void CNetwork::ResetResultWords()
{
    for (int32_t& w : resultWords_) {
        // Words that are already negative keep their value.
        if (w >= 0) w = -1;
    }
}

CNetwork& GetNetwork()
{
    SessionLayerState& layer = GetSessionLayer();
    // The network is made on first request and belongs to the session layer.
    // IsStorefrontServerConnected looks at the layer directly, so asking about the connection does
    // not create one.
    if (!layer.network) {
        layer.network = SessionLayerState::NetworkOwner(new CNetwork(), [](CNetwork* network) { delete network; });
    }
    return *layer.network;
}
