// The online menus' join and leave sequencing: one record that runs the session client's requests
// in a fixed order and tears down whatever was joined when a step fails; the busy check every
// screen polls before it may leave; the end of an online session; and the join target taken from
// a storefront lobby invitation or the storefront overlay.
#pragma once

#include <cstdint>

class CSessionSequence {
public:
    enum : int32_t { kIdle = 0, kCreateSteps = 1, kCreateStep2 = 2, kPrepareSteps = 4, kPrepareStep2 = 5,
                     kCreating = 6, kJoining = 7, kDone = 9, kFailed = 10 };
    void StartCreate();
    void StartPrepare();
    void StartJoin(int32_t kind);
    void Reset() { state = failedStep = failureCode = 0; }
    bool Update();
    [[nodiscard]] int32_t GetFailedStep() const { return failedStep; }
    [[nodiscard]] int32_t GetFailureCode() const { return failureCode; }
    void Fail(int32_t step, int32_t code);

    int32_t state = 0;
    int32_t failedStep = 0;
    int32_t failureCode = 0;

private:
    bool PollStep(int32_t index, int32_t next);
};

struct CSessionJoinTarget {
    enum : int32_t { kIdle = 0, kOverlayOpen = 1, kReady = 4, kOverlayClosed = 5 };
    int32_t state = 0;
    uint8_t mode = 0;
    int32_t result = 0;
    char text[37] = {};
};

// The sequence and the join target of the calling thread's session client (kept by its context,
// SessionClient()).
CSessionSequence& SessionSequence();
CSessionJoinTarget& SessionJoinTarget();

// Both leave records started and the match record ended when it is busy or registered.
void StartSessionTeardown();
bool UpdateSessionLeave();
bool IsSessionLeaveBusy();
bool IsOnlineSessionBusy();
// Leaves the joined game session and player session and ends the match record; clears the online
// menus' session-open flag. The sequence itself keeps its state.
void EndOnlineSession();
// Set when the online menus open a session (create or join).
uint8_t& OnlineMenuSessionOpenFlag();
// The text number the online menus' now-loading overlay shows (900 while the storefront overlay
// is open for a join).
void SetNowLoadingMessage(int32_t number);
int32_t& NowLoadingMessageNumber();
void ResetSessionClientRecords();
void ResetSessionClientRecordsKeepSequence();

void ResetRoomSearchState();
void StartJoinTarget(int32_t mode);
bool UpdateJoinTarget();
bool IsJoinTargetReady();
bool IsJoinTargetWaiting();

void SelectFoundSession(int32_t position);
int32_t GetSessionSearchFoundFlag();
int32_t GetSessionSearchResult();
int32_t GetSessionSearchFailKind();
bool IsFoundSessionExcluded(int32_t position, bool fullTest, bool closedTest);
