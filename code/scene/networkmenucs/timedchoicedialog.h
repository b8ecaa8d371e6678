// A small question window with a title, two choices and a visible countdown: after 15 seconds of
// choosing it answers by itself with the second choice, so an after-battle question cannot hold
// the screen forever. It is drawn inside a fading window and takes its texts from the online
// menus' text table.
#pragma once

#include <cstdint>

#include "code/scene_sub/netwidgets/netfadewindow.h"
#include "code/scene_sub/scenedlgbase.h"

class CTimedChoiceDialog {
public:
    static constexpr int32_t kChoosingFrames = 900;
    static constexpr int32_t kTimedOutWaitFrames = 120;
    // Answers: the first choice, the second choice.
    static constexpr int32_t kFirstChoice = 2;
    static constexpr int32_t kSecondChoice = 3;

    CTimedChoiceDialog();

    // Idle, opening, choosing, timed out (a short wait), closing, done.
    enum State : int32_t { kIdle = 0, kOpening = 1, kChoosing = 2, kTimedOut = 3, kClosing = 4, kDone = 5 };
    State state = kIdle;
    int32_t answer = 0;
    int32_t result = 0;
    CNetworkFadeWindow window;
    CSceneDlgCursor cursorAnime;
    uint8_t cursorLoaded = 0;
    int32_t cursor = 0;
    int32_t countdown = 0;
    int32_t wait = 0;
    // The pads that may answer (bit per pad).
    int32_t padMask = 1;

    // Starts a question: cursor on the first choice, answer and result 1, the window fading in.
    void Open();
    // One frame; false when idle or done.
    bool Update();
    void Draw() const;
    void Reset();
    // The number shown while choosing: whole seconds left, rounded up.
    [[nodiscard]] int32_t SecondsShown() const { return countdown / 60 + 1; }
    // White while 300 frames or more remain, then pulsing towards red every 32 frames.
    [[nodiscard]] uint32_t CountdownColour() const;

private:
    void ReleaseCursorAnime();
    void StepChoosing();
    void StartClosing(int32_t chosen, int32_t sound);
};
