// The room-list branch of the matching: shows the rooms the session search found, lets the player
// pick one, search again, host a room of their own or leave, checks whether a chosen room may be
// joined, and reports the outcome to its owner through a few plain words. It never sends room
// messages itself: the owner runs the search and the join and writes their results back here.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/matching/networkconfigresultlist.h"
#include "network/room/roomlist.h"

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

// The join checks' codes: 0 may join, 1 not measured yet, 2 connection too poor, 3 refused for the
// player's record, 4 the player's own room.
enum : int32_t { kJoinOk = 0, kJoinUnmeasured = 1, kJoinPoorConnection = 2, kJoinRefused = 3, kJoinOwnRoom = 4 };

// The connection check of a room: its limit kind (0 none, 1-4) against the owner's measured probe
// value; `measured` false while the probe has no value (or the network is offline).
[[nodiscard]] int32_t CheckRoomConnection(int32_t limitKind, bool measured, int32_t value);

class CNetworkRoomSearchProcess {
public:
    // The states of the room search; the gaps are states the process never enters.
    enum State : int32_t {
        kIdle = 0,
        kSearching = 2,
        // The results are in and the rooms are being probed.
        kProbing = 3,
        kListShown = 4,
        kNoRooms = 5,
        kRefreshFromList = 6,
        kRefreshFromNoRooms = 7,
        // A join was accepted, or something happened in the room.
        kRoomActivity = 8,
        kSearchAfterEpisode = 10,
        kSearchAfterResume = 12,
        // A join waits for the room's probe.
        kJoinWait = 13,
        kJoinError = 14,
        // Hosting: waiting for a challenger.
        kHosting = 16,
        kHostCancelled = 17,
        kLeaving = 18,
        kLeft = 19,
        kClosing = 20,
        kClosed = 21,
    };

    void Reset();
    void StartSearch(CNetworkMenuHelpBar* bar, CNetworkMyCharacterPanel* characterPanel);
    void Resume(bool host);
    void RequestAbort(uint8_t value)
    {
        abortRequest = true;
        abortValue = value;
    }
    void RequestClose() { closeRequest = true; }
    [[nodiscard]] bool IsBusy() const;
    [[nodiscard]] bool IsFinished() const { return state == kIdle || state == kLeft || state == kClosed; }
    // One frame; false only in the states 1, 9, 11 and above 21.
    bool Update();
    void Draw();
    bool CanJoinRoom(int32_t room, int32_t& code) const;
    bool TryJoinRoom(int32_t room);
    void RefreshRows();

    int32_t state = kIdle;
    int32_t searchStatus = 0;  // 1 running, 2 finished with results, 3 failed
    int32_t roomEvent = 0;
    int32_t result = 0;
    int32_t exitReason = 0;
    bool listCancelled = false;
    CNetworkRoomList roomList;
    int32_t pendingJoinIndex = -1;
    bool joinStarted = false;
    bool errorClosed = false;
    int32_t joinWaitFrames = 0;
    bool closeRequest = false;
    bool abortRequest = false;
    uint8_t abortValue = 0;
    bool hostWaiting = false;
    bool keepHosting = false;
    bool resumed = false;
    int32_t noticeFrames = 0;
    // The found rooms in display order, refreshed every frame the list is shown; the result list
    // shows them.
    CNetworkResultEntryList rowStore;
    CNetworkConfigResultList resultList;

private:
    void Leave();
    bool CheckCancel();
    bool CheckRoomActivity();
    bool PollSearch();
    void StepAfterResults();
    bool CheckHostButton();
    void StepNoRooms();
    void StepRoomEpisode();
    void StepJoinWait();
    void EnterHostWait();
    void StartRefresh(int32_t nextState);
    void ShowJoinError(int32_t message);
};
