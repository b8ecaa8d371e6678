// The online layer's one hub. The online menus, the match layer and the room protocol go through
// it: it starts and stops the services, pumps signaling and the message service each frame,
// watches the network status, holds the service requests in fixed holders with negative result
// codes, keeps the session manager, the user cache and the country code, and offers member and
// match facades over the session layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/storefront/npaccount.h"
#include "platform/storefront/npwebapi.h"
#include "platform/storefront/threadholder.h"
#include "platform/sessions/sessionmanager.h"

// Holder result codes.
enum : int32_t {
    kHubOccupied = -1000,
    kHubNoParameter = -999,
    kHubLocked = -998,
    kHubNotIdle = -997,
    kHubAlreadyJoined = -996,
    kHubNotPrepared = -995,
    kHubNoSessionParameter = -994,
    kHubOtherOwner = -990,
    kHubNoPlayerSessionRequest = -984,
    kHubPlayerSessionNotStarted = -983,
    kHubNoSlotRequest = -977,
    kHubSlotNotStarted = -976,
    kHubEndedNegative = -975,
    kHubNoJoinedSession = -974,
};
// The member table's result word after a failed round-trip measurement.
enum : int32_t { kHubPeerInfoUnavailable = -1000, kHubMeasureFailed = -999 };

// Network status: bit 0 online, bit 1 the connection was lost (online, then offline).
enum : uint32_t { kNetworkOnline = 1u, kNetworkConnectionLost = 2u };

class CStoreCategoryBrowse {
public:
    virtual ~CStoreCategoryBrowse() = default;
    virtual bool Start();
    virtual bool Confirm();
    // Opens the store overlay for the product (add to cart and show) once confirmed.
    virtual void Show();
    virtual void Reset() { state = 0; }
    uint8_t closed = 0;
    int32_t state = 0;
};

// One request the hub runs on a worker and polls from the game thread. State 1 while it runs, 2
// when it ended well, 3 when it ended with a result (its worker's negative value, or -994 when the
// poll countdown of 18,000 calls ran out before the worker ended).
class CNetworkPolledRequest {
public:
    static constexpr int32_t kCountdown = 18000;
    ~CNetworkPolledRequest() { Reset(); }
    // Starts the work (a negative return is its failure). A record that already completed moves
    // straight to state 2 and runs nothing.
    void Start(uintptr_t parameter, void* owner, std::function<int32_t()> work);
    // One poll: true while the worker runs.
    bool Poll();
    void Reset();
    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t Result() const { return result_; }
    [[nodiscard]] int32_t Countdown() const { return countdown_; }

private:
    int32_t state_ = 0;
    int32_t result_ = 0;
    bool completed_ = false;
    uintptr_t parameter_ = 0;
    void* owner_ = nullptr;
    int32_t countdown_ = 0;
    std::atomic<int32_t> workResult_{0};
    CThreadHolder worker_;
};

class CNetwork : public CUserProfileAccountIdToOnlineIdCallackFuncs {
public:
    CNetwork();
    ~CNetwork() override;
    CNetwork(const CNetwork&) = delete;
    CNetwork& operator=(const CNetwork&) = delete;

    int32_t StartNetworkServices(uintptr_t sessionParameter = 1);
    int32_t StartNetworkServicesChecked(uintptr_t sessionParameter = 1);
    void StopNetworkServices();
    [[nodiscard]] bool IsStarted() const { return started_; }
    // Once a frame: signaling, the message service and the status step.
    void UpdateNetwork();

    // Network status.
    bool IsNetworkReachable() const;
    void EnableStatusMonitor();
    void DisableStatusMonitor() { monitorEnabled_ = false; }
    void RegisterStatusListener();
    void UnregisterStatusListener();
    void ClearServerFlags()
    {
        serversConnected_ = false;
        connectionLost_ = false;
    }
    void SetOnline() { flags_.Set(kNetworkOnline); }
    void ClearOnline() { flags_.ClearBits(kNetworkOnline); }
    [[nodiscard]] bool IsOnline() const { return flags_.Test(kNetworkOnline); }
    void SetFlagBits(uint32_t bits) { flags_.Set(bits); }
    void ClearFlags() { flags_.Reset(); }
    [[nodiscard]] uint32_t Flags() const { return flags_.flags; }
    bool MarkConnectionLost();
    void ReportConnectionEvent(int32_t kind);
    [[nodiscard]] bool ServersConnected() const { return serversConnected_; }

    // Game session (the session manager's joined room).
    bool PrepareGameSession(int32_t kind);
    bool StartGameSession();
    [[nodiscard]] int32_t GetGameSessionState() const;
    [[nodiscard]] int32_t GetGameSessionResult() const;
    int32_t LeaveGameSession();
    bool UpdateGameSession() { return session_.GetJoinedRoomManager().Poll(); }
    void ResetGameSession() { session_.CloseJoinedRoom(); }
    // Property (slots 1, 2), attribute (slot 0) and patched attribute (slot 3) requests.
    bool PrepareSlotRequest(int32_t slot);
    bool StartSlotRequest(int32_t slot);
    [[nodiscard]] int32_t SlotResult(int32_t slot) const { return slotResults_[slot & 3]; }

    // Joined-room request slots and the members' round trips.
    [[nodiscard]] bool AnyJoinedRoomRequestPending() const { return Room().IsAnySlotRunning(); }
    bool PollJoinedRoomSlot(int32_t slot) { return session_.GetJoinedRoomManager().PollRequestSlot(slot); }
    [[nodiscard]] bool JoinedRoomSlotSucceeded(int32_t slot) const { return Room().SlotResult(slot) == 1; }
    // Measures the members of a ping round; a measurement that fails sets the member table's
    // result word: -1000 when the round-trip estimate was unavailable, else -999. False while the
    // word is set.
    bool RefreshMemberRoundTrips();

    // Player session.
    void ResetPlayerSession(bool keepId) { session_.FinishPlayerSession(keepId); }
    bool LeavePlayerSession() { return session_.PlayerSessions().StartLeave(); }
    [[nodiscard]] bool IsPlayerSessionFinished() { return session_.PlayerSessions().State() == CPlayerSessionManager::kInSession; }
    [[nodiscard]] bool IsPlayerSessionBusy();
    [[nodiscard]] bool HasPlayerSessionId() { return session_.PlayerSessions().SessionId()[0] != 0; }
    [[nodiscard]] int32_t PlayerSessionResult() { return session_.PlayerSessions().Error(); }
    [[nodiscard]] const char* PlayerSessionId() { return session_.PlayerSessions().SessionId(); }

    // Invitations: entry i's session id below the count, else none.
    CNpCppWebApiSessionManagerGetPlayerSessionInvitations& Invitations() { return invitations_; }
    [[nodiscard]] const char* InvitationSessionId(int32_t index) const { return invitations_.SessionId(index); }
    void FinishInvitations() { invitations_.Finish(); }

    // Search.
    bool PrepareSearch() { return session_.SearchJob().PrepareSearch(); }
    bool StartSearch() { return session_.SearchJob().StartSearch(); }
    bool PollSearch() { return session_.SearchJob().PollSearch(); }
    // The first found session neither joined nor our own becomes the current one; -9998 without.
    int32_t SelectSessionFromSearch();
    void SetCurrentSessionIdText(const char* text);
    [[nodiscard]] const char* CurrentSessionId() const { return currentSession_; }

    // Per-slot leaderboard requests and the title-cloud holders: -1000 when occupied.
    int32_t CreateLeaderboardRequest(int32_t slot, int32_t kind, const std::function<CNpCppWebApiBase*()>& make);
    CNpWebApiRequestSet& LeaderboardRequests() { return leaderboards_; }
    int32_t CreateCloudRequest(int32_t kind, const std::function<CNpCppWebApiBase*()>& make);
    CNpWebApiRequestSet& CloudRequests() { return cloud_; }

    // The polled request record: start, one poll per frame (true while running), the hub's code
    // for how it ended (0 running or fine, -994 out of time, -975 a negative result).
    void StartPolledRequest(std::function<int32_t()> work) { polled_.Start(sessionParameter_, this, std::move(work)); }
    bool PollPolledRequest() { return polled_.Poll(); }
    [[nodiscard]] int32_t PolledRequestResult() const;
    CNetworkPolledRequest& PolledRequest() { return polled_; }

    // Points the user-profile lookup at the session parameter and its results at the hub; clears
    // the caller's flag.
    void BindUserProfile(uint8_t* callerFlag);
    CUserProfileAccountIdToOnlineId& UserProfile() { return userProfile_; }
    [[nodiscard]] uintptr_t UserProfileParameter() const { return userProfileParameter_; }

    // Users.
    void RegisterOwnUser();
    void StampUserCacheEntry(const CNpAccountId& account);
    void OnAccountIdToOnlineId(const CNpAccountId* account, const CNpOnlineId* onlineId) override;
    // ISO country code upper-cased: first letter in bits 8-15, second in bits 0-7 and 16-23.
    void UpdateCountryCode();
    [[nodiscard]] uint32_t CountryCode() const { return countryCode_; }
    [[nodiscard]] uint64_t OwnAccountId() const { return ownAccountId_; }

    // A session message for the joined session: its number, or -1 when it is not one.
    virtual int32_t HandleSessionMessage(const char* sessionId, const char* text);
    // Sets the low byte of the signaling manager's state word to 1.
    void MarkSignalingManager()
    {
        uint32_t& state = session_.GetSignalingManager().state;
        state = (state & ~0xFFu) | 1u;
    }
    // Every result word that is not negative becomes -1.
    void ResetResultWords();

    CSessionManager& Session() { return session_; }

private:
    [[nodiscard]] const CGameSessionJoinedRoomManager& Room() const
    {
        return const_cast<CSessionManager&>(session_).GetJoinedRoomManager();
    }
    void OnServersConnected();
    void OnServersLost();

    bool started_ = false;
    std::unique_ptr<uint8_t[]> parameters_;
    uintptr_t sessionParameter_ = 0;
    uint64_t ownAccountId_ = 0;
    char ownText_[64] = {};
    uint32_t countryCode_ = 0;
    int32_t resultWords_[3] = {-1, -1, -1};
    CSessionManager session_;
    int32_t slotResults_[4] = {};
    char currentSession_[37] = {};
    CNpCppWebApiSessionManagerGetPlayerSessionInvitations invitations_;
    CNpWebApiRequestSet leaderboards_;
    CNpWebApiRequestSet cloud_;
    CNetworkPolledRequest polled_;
    CUserProfileAccountIdToOnlineId userProfile_;
    uintptr_t userProfileParameter_ = 0;

    std::atomic<bool> serversConnected_{false};
    std::atomic<bool> connectionLost_{false};
    bool monitorEnabled_ = false;
    int32_t listenerRegistered_ = -1;
    int32_t lastStatus_ = -1;
    CNpConnectionFlags flags_;
    std::vector<int> statusTokens_;
    void* statusClient_ = nullptr;
};

// The hub of the calling thread's online context (made on first use).
CNetwork& GetNetwork();
