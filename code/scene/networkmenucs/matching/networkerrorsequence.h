// The error sequence of the online matching: picks the network message for an error kind, shows
// it through the shared network dialog, waits for the answer and, where wanted, follows it with a
// notice whose answer says whether the player goes on.
#pragma once

#include <cstdint>

class CNetworkMenuHelpBar;
class CNetworkMyCharacterPanel;

class CNetworkErrorSequence {
public:
    enum : int32_t { kIdle = 0, kNotice = 1, kErrorDialog = 2, kFinished = 3 };
    enum : int32_t { kUndecided = -1, kCancelled = 0, kAccepted = 1, kErrorOnly = 2, kNothingShown = 3 };

    // Shows the error kind's message (kind 20 shows nothing and finishes with result 3).
    void Start(uint8_t noticeVariant, int32_t errorKind, bool withNotice, CNetworkMenuHelpBar* bar,
               CNetworkMyCharacterPanel* characterPanel);
    // One frame; true while the sequence runs, then `result` holds the outcome.
    bool Update();
    void Reset();
    // The message an error kind opens: 0 for kind 0 without a stored code, -1 for kind 20.
    [[nodiscard]] static int32_t MessageForErrorKind(int32_t errorKind);
    [[nodiscard]] bool IsShowingDialog() const { return state == kNotice || state == kErrorDialog; }

    int32_t state = kIdle;
    int32_t counter = 0;
    CNetworkMenuHelpBar* helpBar = nullptr;
    CNetworkMyCharacterPanel* panel = nullptr;
    uint8_t noticeVariant = 0;
    int32_t result = kUndecided;
    uint8_t withNotice = 0;

private:
    void OpenErrorDialog(int32_t errorKind);
    void StartNotice();
};
