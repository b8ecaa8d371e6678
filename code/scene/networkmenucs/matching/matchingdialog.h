// The matching dialog: when the online layer has paired the player with an opponent it shows the
// pairing and asks whether to take the match. A two-choice window (take it, or not), then a waiting
// notice after the first choice until the caller proceeds or sends the dialog back to the choice.
// Callers step it every frame, take its snapshot when drawing, and read the result once it has
// finished (state 9): 1 first choice, 2 second choice or cancel in a rank match, 3 cancel in a
// player match.
#pragma once

#include <cstdint>

// The two-choice window: opens over 7 frames, takes input, publishes the decision and closes.
class CNetworkMatchingChoiceWindow {
public:
    enum : int32_t { kOpening = 1, kInput = 2, kDecided = 3, kWaiting = 4, kClosing = 5, kClosed = 6 };
    enum : int32_t { kNone = 1, kFirst = 2, kSecond = 3, kCancel = 4 };
    static constexpr int32_t kMoveFrames = 7;
    static constexpr int32_t kDimStep = 27;
    static constexpr int32_t kDimMax = 189;

    void Reset() { *this = CNetworkMatchingChoiceWindow{}; }
    void Open(int32_t dialogKind);
    // One frame; true while busy (opening, deciding, closing).
    bool Update(bool secondChoiceEnabled);
    [[nodiscard]] bool IsBusy() const { return state == kOpening || state == kInput || state == kDecided || state == kClosing; }

    int32_t state = 0;
    int32_t kind = 0;
    int32_t published = kNone;
    int32_t pending = kNone;
    uint8_t closeAfterDecision = 0;
    uint8_t closeRequest = 0;
    int32_t cursor = 0;
    int32_t moveFrames = 0;
    int32_t dim = 0;

private:
    void StartClosing();
};

class CNetworkMatchingDialog {
public:
    enum : int32_t { kIdle = 0, kStarting = 1, kFirstStep = 4, kChoosing = 5, kWaiting = 6, kBackToChoice = 7,
                     kClosing = 8, kFinished = 9 };
    enum : int32_t { kResultNone = 0, kResultFirst = 1, kResultSecond = 2, kResultCancel = 3 };

    void Reset();
    // Starts a rank match's question; the banner cell comes from the peer's connection set-up.
    void StartForRankMatch(int32_t bannerValue);
    // Starts a player match's question in a room of `members` members; the caller keeps the count
    // current in `roomMembers` while the dialog runs.
    void StartForPlayerMatch(int32_t members);
    // The second choice is open in a rank match, and in a player match only with at least three
    // room members (someone else can take the place).
    [[nodiscard]] bool IsSecondChoiceEnabled() const { return kind == 0 || roomMembers >= 3; }
    void Update();
    // Only while waiting after the first choice: back to the choice.
    void ReturnToChoice();
    // The opponent's ready flag against the last one seen: 151 when it became set, 143 when it was
    // cleared (the sound is played), 0 without a change.
    int32_t TakeSnapshot();
    [[nodiscard]] bool IsOpen() const { return state != kIdle && state != kFinished; }
    // The banner's cell for its status value: negative values show cell 0, 90 shows cell 31.
    [[nodiscard]] static int32_t BannerCell(int32_t value);

    int32_t state = kIdle;
    int32_t kind = 0;
    int32_t result = kResultNone;
    int32_t pending = kResultNone;
    int32_t status[6] = {0, -1, -1, -1, 0, 0};
    uint8_t ready[2] = {};
    uint8_t lastOpponentReady = 0;
    int32_t localSide = 0;
    int32_t roomMembers = 0;
    int32_t counters[2] = {};
    CNetworkMatchingChoiceWindow choice;
    int32_t panelState = 0;  // 0 idle, 1 opening, 2 shown, 3 closing, 4 closed
    uint8_t panelCloseRequest = 0;
    int32_t panelFrames = 0;
    int32_t noticeState = 0;  // 0 idle, 1 opening, 2 shown, 3 closing, 4 closed
    uint8_t noticeCloseRequest = 0;
    int32_t noticeFrames = 0;

private:
    void OpenParts();
    bool StepPanel();
    bool StepNotice();
};

CNetworkMatchingDialog& GetMatchingDialog();
