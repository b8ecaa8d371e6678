// One game-session search in two steps: a search request that returns the ids of matching
// sessions, then a read of those sessions with the fields the caller asked for. The caller sets
// the conditions on the held search request, starts the job and polls it once a frame.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sessions/gamesession.h"

class CSessionSearchJob {
public:
    enum : int32_t { kNoUser = -999, kNothingPrepared = -998, kSearchNotStarted = -997, kReadNotStarted = -996,
                     kRequestFailed9989 = -995, kRequestFailed = -994 };

    CSessionSearchJob() = default;
    ~CSessionSearchJob() { Destroy(); }
    CSessionSearchJob(const CSessionSearchJob&) = delete;
    CSessionSearchJob& operator=(const CSessionSearchJob&) = delete;

    void SetUser(int32_t user) { user_ = user; }
    bool PrepareSearch();
    CNpCppWebApiSessionManagerPostGameSessionsSearch* GetSearchRequest();
    CNpCppWebApiSessionManagerGetGameSessions* GetReadRequest();
    void SetReadParameters(uint32_t fieldMask, int32_t memberLimit)
    {
        fieldMask_ = fieldMask;
        memberLimit_ = memberLimit;
    }
    bool StartSearch();
    // True while the job still works.
    bool PollSearch();
    void Reset();
    void Destroy();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t Result() const { return result_; }
    [[nodiscard]] int32_t Kind() const { return kind_; }

private:
    void FetchFoundSessions();
    void DropRequest();

    int32_t user_ = 0;
    int32_t state_ = 0;
    int32_t kind_ = 0;
    std::unique_ptr<CNpCppWebApiBase> request_;
    int32_t result_ = 0;
    uint32_t fieldMask_ = 0;
    int32_t memberLimit_ = 0;
};
