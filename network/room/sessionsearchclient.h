// The one search client of both online match kinds: builds the conditions of a game-session search
// for the current match kind, paces repeated searches by an interval that the network frame counts
// down, and picks the first foreign session it found as the join target.
#pragma once

#include <cstdint>

struct CNpAccountId;
struct CNpGameSessionRecord;
struct CNpOnlineId;
struct CNpSessionDataBlock;
struct CNpCppWebApiSessionManagerPostGameSessionsSearch;

class CSessionSearchClient {
public:
    enum : int32_t { kIdle = 0, kWaitingInterval = 1, kSearching = 2, kResultsReady = 3, kSearchAgain = 4,
                     kFinished = 5 };
    static constexpr int32_t kIntervalFrames = 300;

    void Request(int32_t tag);
    void Start();
    bool Update();
    [[nodiscard]] bool IsBusy() const { return state >= kWaitingInterval && state <= kSearchAgain; }
    void Fail(int32_t code, int32_t why);
    void ResetResults();
    void ResetInterval()
    {
        countdown = 0;
        reload = kIntervalFrames;
    }
    // Once a frame from the network update.
    void CountDownInterval()
    {
        if (countdown > 0) --countdown;
    }

    int32_t tag = -1;
    int32_t state = 0;
    int32_t counter = 0;
    int32_t found = 0;
    int32_t countdown = 0;
    int32_t reload = kIntervalFrames;
    int32_t result = 0;
    int32_t detail = 0;

private:
    // Polls the running request once; true when it has ended (with the job's status set).
    bool PollRequest();
    void TakeResults();
};

// The found sessions of the last finished search, by position in result order.
[[nodiscard]] int32_t GetFoundSessionCount();
[[nodiscard]] const CNpGameSessionRecord* GetFoundSession(int32_t position);
[[nodiscard]] bool IsFoundSessionFull(int32_t position);
[[nodiscard]] int32_t GetFoundSessionMemberCount(int32_t position);
[[nodiscard]] int32_t GetFoundSessionMaxMembers(int32_t position);
// Custom data block 1 (block 0) or 2 (block 1); null for other blocks or when absent.
[[nodiscard]] const CNpSessionDataBlock* GetFoundSessionData(int32_t position, int32_t block);
// Whether the owner marked the session closed. Sessions publish no closed mark (their option block
// always carries 0), so none is closed.
[[nodiscard]] bool IsFoundSessionClosed(int32_t position);
bool GetFoundSessionOwnerName(int32_t position, CNpOnlineId& out);
bool GetFoundSessionOwner(int32_t position, CNpAccountId& out);

// The player-match search's include-unavailable word (1: full and closed rooms are listed too).
int32_t GetPlayerMatchIncludeUnavailable();

// The search of the calling thread's session client (kept by its context, SessionClient()), and
// the calls of the online menus on it.
CSessionSearchClient& SessionSearch();
void RequestGameSessionSearch(int32_t tag);
void StartGameSessionSearch();
bool UpdateGameSessionSearch();
bool IsGameSessionSearchBusy();
void FailGameSessionSearch(int32_t result, int32_t detail);
