// The record of one online match: created with its players, its status moved on, the players'
// results reported and the match ended, one request at a time. Steps asked for while another is in
// flight run when it finishes. The match layer fills and drives it; Poll runs once a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sessions/playersession.h"

// States and match statuses are two separate number ranges. EndMatch asks for status 4, while
// state 4 is kUpdated and an ended match is state 7, so never compare one with the other. The
// object owns its held request and can't be copied.
class CSessionMatch {
public:
    enum : int32_t { kIdle = 0, kCreating = 1, kCreated = 2, kUpdating = 3, kUpdated = 4, kReporting = 5,
                     kReported = 6, kEnded = 7, kFailed = 8 };
    struct Player {
        char name[68] = {};
        int32_t kind = -1;
        char second[40] = {};
        uint64_t accountId = 0;
    };

    CSessionMatch() { Init(); }
    ~CSessionMatch() { ClearAll(); }
    CSessionMatch(const CSessionMatch&) = delete;
    CSessionMatch& operator=(const CSessionMatch&) = delete;

    int32_t SetUser(int32_t user)
    {
        user_ = user;
        return 0;
    }
    bool SetActivity(const char* text);
    bool SetFirstTimeLimit(uint32_t seconds);
    bool SetSecondTimeLimit(uint32_t seconds);
    void UseTwoPlayers();
    bool SetPlayer(int32_t index, const char* name, uint64_t accountId);
    // The player's team text (the match layer writes "0"); false for an index without a player.
    bool SetPlayerTeam(int32_t index, const char* team);
    bool SetResults(const int32_t* results);
    // Records only the failure: the held request, the pending flags and the match id are left as
    // they are. Since kFailed is not an in-flight state, IsBusy is false right afterwards.
    void Fail(int32_t code)
    {
        state_ = kFailed;
        error_ = code;
    }

    bool Create();
    bool UpdateStatus(int32_t kind);
    bool ReportResults();
    bool EndMatch() { return UpdateStatus(4); }
    bool RunPendingReport();
    bool RunPendingEnd();
    // The short circuit sets the order: the pending end is tried only when RunPendingReport
    // returns false, so results go ahead of the end.
    bool RunPending() { return RunPendingReport() || RunPendingEnd(); }
    void EndLocally() { SetStateAfter(kEnded, 4); }
    bool Poll();

    // True for states 1, 3 and 5; the finished states, kFailed included, count as free.
    [[nodiscard]] bool IsBusy() const { return state_ == kCreating || state_ == kUpdating || state_ == kReporting; }
    [[nodiscard]] bool HasMatchId() const { return matchId_[0] != 0; }
    [[nodiscard]] const char* MatchId() const { return matchId_; }
    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t Error() const { return error_; }
    [[nodiscard]] int32_t CurrentStatus() const { return currentStatus_; }
    [[nodiscard]] int32_t RequestedStatus() const { return requestedStatus_; }
    [[nodiscard]] bool ReportPending() const { return reportPending_; }
    [[nodiscard]] bool EndPending() const { return endPending_; }
    // Lends the request without giving up ownership: the pointer goes stale once request_ is reset
    // or replaced, and is null when nothing is held.
    [[nodiscard]] CNpCppWebApiBase* HeldRequest() const { return request_.get(); }
    [[nodiscard]] int32_t PlayerCount() const { return playerCount_; }
    // The pointer leads into the players_ vector, so don't keep it across a change to the players.
    [[nodiscard]] const Player* GetPlayer(int32_t index) const
    {
        return index >= 0 && index < playerCount_ ? &players_[size_t(index)] : nullptr;
    }
    // An index out of range gives 0, which looks the same as a stored result of 0. The vector
    // access itself is unchecked, so results_ must hold at least playerCount_ entries.
    [[nodiscard]] int32_t GetResult(int32_t index) const { return index >= 0 && index < playerCount_ ? results_[size_t(index)] : 0; }
    [[nodiscard]] const char* Activity() const { return activity_; }
    [[nodiscard]] uint32_t FirstTimeLimit() const { return firstLimit_; }
    [[nodiscard]] uint32_t SecondTimeLimit() const { return secondLimit_; }

    void ClearRequest();
    void ClearAll();
    void Init();

private:
    static bool IsValid(const Player& p);
    void DropRequest();
    void SetStateAfter(int32_t state, int32_t status);

    int32_t user_ = 0;
    std::vector<Player> players_;
    std::vector<int32_t> results_;
    uint8_t scoresPresent_ = 0;
    std::vector<int64_t> scores_;
    int32_t playerCount_ = 0;
    char activity_[129] = {};
    // Room for 36 characters and the closing zero.
    char matchId_[37] = {};
    uint32_t firstLimit_ = CNpCppWebApiSessionManagerCreateMatch::kMaxFirstLimit;
    uint32_t secondLimit_ = CNpCppWebApiSessionManagerCreateMatch::kMaxSecondLimit;
    int32_t state_ = 0;
    int32_t kind_ = 0;
    std::unique_ptr<CNpCppWebApiBase> request_;
    int32_t currentStatus_ = -1;
    int32_t requestedStatus_ = -1;
    bool reportPending_ = false;
    bool endPending_ = false;
    int32_t error_ = 0;
};
