// Player-session, match and user-profile requests. Two reach the storefront: reading a player
// session (a lobby's custom data 1) and fetching public profiles (persona names); joining and
// leaving a player session succeed at once. Matches, player-session creation, invitations and the
// blocked-users list keep their parameters and checks but have no service here: they end with -1,
// which callers read as a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sessions/gamesession.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/npwebapi.h"

// Base of the requests without a service: Execute leaves the result at -1.
class CNpWebApiNoServiceRequest : public CNpCppWebApiBase {
protected:
    void ReleaseResponse() override {}
    int Execute() override { return 0; }
};

class CNpCppWebApiSessionManagerCreateMatch : public CNpWebApiNoServiceRequest {
public:
    static constexpr uint32_t kMaxFirstLimit = 2678400;
    static constexpr uint32_t kMaxSecondLimit = 86400;
    struct Player {
        char player[65] = {};
        int32_t word = -1;
        char team[33] = {};
        uint64_t accountId = 0;
    };
    ~CNpCppWebApiSessionManagerCreateMatch() override { StopWorker(); }
    bool SetActivity(const char* text);
    bool SetFirstTimeLimit(uint32_t seconds);
    bool SetSecondTimeLimit(uint32_t seconds);
    [[nodiscard]] uint32_t FirstTimeLimit() const { return firstLimit_; }
    [[nodiscard]] uint32_t SecondTimeLimit() const { return secondLimit_; }
    void SetPlayerCount(int32_t n) { players_.assign(size_t(std::max(n, 0)), Player()); }
    // True when the record is complete: player text, a word that is not -1, a team text unless
    // the word is 0, and an account id.
    bool SetPlayer(int32_t index, const char* player, int32_t word, const char* team, uint64_t accountId);
    // The match id of the response (37 bytes); no service fills it on this platform.
    [[nodiscard]] const char* CreatedMatchId() const { return createdId_; }

protected:
    bool Prepare() override;

private:
    static bool Complete(const Player& p);
    char createdId_[37] = {};
    std::vector<Player> players_;
    char activity_[129] = {};
    uint32_t firstLimit_ = kMaxFirstLimit;
    uint32_t secondLimit_ = kMaxSecondLimit;
};

class CNpCppWebApiSessionManagerReportMatchResults : public CNpWebApiNoServiceRequest {
public:
    struct Result {
        char player[65] = {};
        int32_t value = 0;
        uint64_t accountId = 0;
        int32_t word = 0;
    };
    ~CNpCppWebApiSessionManagerReportMatchResults() override { StopWorker(); }
    bool SetMatchId(const char* text) { return SetSessionIdText(matchId_, text, true); }
    void SetResultCount(int32_t n) { results_.assign(size_t(std::max(n, 0)), Result()); }
    bool SetResult(int32_t index, const char* player, int32_t value, int32_t word, uint64_t accountId);

protected:
    bool Prepare() override;

private:
    CNpSessionIdText matchId_ = {};
    std::vector<Result> results_;
};

class CNpCppWebApiSessionManagerUpdateMatchStatus : public CNpWebApiNoServiceRequest {
public:
    ~CNpCppWebApiSessionManagerUpdateMatchStatus() override { StopWorker(); }
    bool SetMatchId(const char* text) { return SetSessionIdText(matchId_, text, true); }
    // 2 to 4 only.
    bool SetStatus(int32_t status);

protected:
    bool Prepare() override { return status_ >= 2 && matchId_[0] != 0; }

private:
    CNpSessionIdText matchId_ = {};
    int32_t status_ = -1;
};

class CNpCppWebApiSessionManagerCreatePlayerSession : public CNpWebApiNoServiceRequest {
public:
    ~CNpCppWebApiSessionManagerCreatePlayerSession() override { StopWorker(); }
    void SetLocalUser(int32_t user) { localUser_ = user; }
    void SetWord(int32_t word) { word_ = word; }
    // The four further words that must all be set.
    void SetFurtherWord(int index, int32_t value)
    {
        if (index >= 0 && index < 4) further_[index] = value;
    }

protected:
    bool Prepare() override;

private:
    int32_t localUser_ = 0;
    int32_t word_ = -1;
    int32_t further_[4] = {};
};

class CNpCppWebApiSessionManagerGetPlayerSession : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerGetPlayerSession() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }
    void RequestCustomData() { mask_ |= 1; }
    void AllocateResponse();
    [[nodiscard]] const uint8_t* Response() const { return response_ ? response_->data() : nullptr; }
    [[nodiscard]] uint32_t ResponseLength() const { return length_; }

protected:
    bool Prepare() override { return !((mask_ & 1) && !response_); }
    void ReleaseResponse() override {}
    int Execute() override;

private:
    CNpSessionIdText sessionId_ = {};
    uint8_t mask_ = 0;
    std::unique_ptr<std::vector<uint8_t>> response_;
    uint32_t capacity_ = 0;
    uint32_t length_ = 0;
};

class CNpCppWebApiSessionManagerGetPlayerSessionInvitations : public CNpWebApiNoServiceRequest {
public:
    ~CNpCppWebApiSessionManagerGetPlayerSessionInvitations() override { StopWorker(); }
    void SetLocalUser(int32_t user) { localUser_ = user; }
    [[nodiscard]] int32_t Count() const { return int32_t(sessionIds_.size()); }
    // Null beyond the count.
    [[nodiscard]] const char* SessionId(int32_t index) const;

protected:
    bool Prepare() override { return localUser_ != 0 && sessionIds_.empty(); }

private:
    int32_t localUser_ = 0;
    std::vector<std::array<char, 37>> sessionIds_;
};

class CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerJoinPlayerSessionAsPlayer() override { StopWorker(); }
    void SetLocalUser(int32_t user) { localUser_ = user; }
    void SetWord(int32_t word) { word_ = word; }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }
    [[nodiscard]] const char* SessionId() const { return sessionId_; }

protected:
    bool Prepare() override { return localUser_ != 0 && word_ != 0; }
    void ReleaseResponse() override {}
    int Execute() override
    {
        SetResult(kNpResultSuccess);
        return 0;
    }

private:
    int32_t localUser_ = 0;
    int32_t word_ = 0;
    CNpSessionIdText sessionId_ = {};
};

class CNpCppWebApiSessionManagerLeavePlayerSession : public CNpCppWebApiBase {
public:
    ~CNpCppWebApiSessionManagerLeavePlayerSession() override { StopWorker(); }
    bool SetSessionId(const char* text) { return SetSessionIdText(sessionId_, text, true); }

protected:
    bool Prepare() override { return sessionId_[0] != 0; }
    void ReleaseResponse() override {}
    int Execute() override
    {
        SetResult(kNpResultSuccess);
        return 0;
    }

private:
    CNpSessionIdText sessionId_ = {};
};

// One public profile: the user and the persona name (at most 40 characters in a 48-byte field).
struct CNpPublicProfile {
    uint64_t userId = 0;
    char onlineId[48] = {};
};

class CUserProfileGetPublicProfilesCallbackFuncs {
public:
    virtual ~CUserProfileGetPublicProfilesCallbackFuncs() = default;
    virtual void OnPublicProfiles(const std::vector<CNpPublicProfile>& profiles) = 0;
};

class CNpCppWebApieUserProfileGetPublicProfiles : public CNpCppWebApiBase {
public:
    CNpCppWebApieUserProfileGetPublicProfiles();
    ~CNpCppWebApieUserProfileGetPublicProfiles() override;
    void SetUsers(const std::vector<uint64_t>& users);
    void SetCallback(CUserProfileGetPublicProfilesCallbackFuncs* callback) { callback_ = callback; }
    // The persona-state callback: every pending entry of the user is cleared.
    void OnPersonaStateChange(uint64_t user);

protected:
    bool Prepare() override { return !users_.empty(); }
    void ReleaseResponse() override {}
    int Execute() override;

private:
    std::vector<uint64_t> users_;
    std::vector<uint64_t> pending_;
    std::mutex mutex_;
    CUserProfileGetPublicProfilesCallbackFuncs* callback_ = nullptr;
    int callbackToken_ = 0;
    void* callbackClient_ = nullptr;
    struct OnlineContext* callbackContext_ = nullptr;
};

class CNpCppWebApieUserProfileGetBlockingUsers : public CNpWebApiNoServiceRequest {
public:
    ~CNpCppWebApieUserProfileGetBlockingUsers() override { StopWorker(); }
    void SetLimit(int32_t limit) { limit_ = limit; }

protected:
    bool Prepare() override { return limit_ != 0; }

private:
    int32_t limit_ = 0;
};
