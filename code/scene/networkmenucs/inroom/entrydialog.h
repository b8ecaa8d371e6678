// The fighter entry: when the room asks its two fighters to confirm the next match, each of them
// gets a side window asking to enter; a fighter who enters sees the match-up in the matching
// dialog until both are ready, and the screen then fades out into the room battle. When the
// opponent leaves, a fighter seat is marked or the seats change, the local fighter withdraws its
// seat request and a notice says why before the closing notice.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netmatchwindow.h"

class CNetworkRoom;

class CPlayerMatchEntryDialog {
public:
    enum : int32_t { kOff = 0, kIdle = 1, kAsking = 2, kPaused = 3, kMatchup = 4, kSending = 5, kWaitingOther = 6,
                     kOpponentLeft = 7, kNotice = 8, kWithdrawing = 9, kClosing = 10, kFading = 11, kLoading = 12,
                     kFinished = 13 };
    static constexpr int32_t kLayer = 900;
    static constexpr int32_t kFadeLayer = 1034;
    static constexpr int32_t kFadeFrames = 12;
    // Frames both fighters stay ready before the fade starts.
    static constexpr int32_t kReadyFrames = 300;
    // Frames before the closing notice opens, and frames it stays at least.
    static constexpr int32_t kClosingDelay = 30;
    static constexpr int32_t kClosingShown = 30;
    static constexpr uint16_t kNone = 0xFFFF;

    virtual ~CPlayerMatchEntryDialog() = default;

    // Ready to watch for the next entry (state 1).
    void Reset();
    // Everything cleared, state 0.
    void Clear();
    // One frame; `busy` is set while the extra menu or an overlay is up. False in states 0 and 13.
    bool Update(CNetworkRoom& room, bool busy);
    void Draw();
    // Hands the two fighters to the matching dialog (state 4).
    void StartMatchup(CNetworkRoom& room);

    int32_t state = kOff;
    int32_t layer = 0;
    uint8_t active = 0;
    uint8_t battleStarted = 0;
    CNetworkMatchWindow window;
    uint16_t opponent = kNone;
    uint16_t ownSeat = kNone;
    int32_t noticeFrames = 0;
    int32_t shownFrames = 0;

private:
    [[nodiscard]] bool OpponentStillThere(const CNetworkRoom& room) const;
    [[nodiscard]] bool SeatsUnchanged(const CNetworkRoom& room) const;
    // Both checks; on a failure the match-up is abandoned with the notice that says why.
    bool CheckMatchup(CNetworkRoom& room);
    void Abandon(CNetworkRoom& room, int32_t noticeRow, int32_t nextState);
    void SendSeatIfFighter(CNetworkRoom& room, uint8_t argument);
    // Counts the frames both fighters are ready; true when the fade into the battle started.
    bool ReadyWait(const CNetworkRoom& room);
    void StepMatchup(CNetworkRoom& room, bool cancelAllowed);
    void StepClosing(CNetworkRoom& room);
    void OpenWindow(MatchWindowClose mode, int32_t titleRow, const char* body);
    void StartNowLoading();
};
