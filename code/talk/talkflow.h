// The step machine of a talk: the state the talk is in and the page it reads (how far the page is
// revealed, what it waits for, skip and auto mode). The talk manager owns one flow and runs it once
// a frame; the loader, the views over the talk (back-log, pause menu, hidden window, option pages)
// and the ending's shows stay the manager's, and the flow runs their steps in their states.
#pragma once

#include <cstdint>

// The states of a talk; the battle's records keep the number.
enum class TalkFlowState : int32_t {
    Idle = 0,
    Begin = 1,
    Loading = 2,
    RunText = 3,
    ShowMessage = 4,
    ObjectWait = 5,
    BgmWait = 6,
    VoiceWait = 7,
    SeWait = 8,
    ScriptWait = 9,
    KeyWait = 10,
    AfterKeyWait = 11,
    TimedWait = 12,
    Ending = 13,
    BackLogView = 14,
    Choice = 15,
    StaffRoll = 16,
    LastPictures = 17,
    Jumping = 18,
    Returning = 19,
    PauseMenu = 20,
    HiddenView = 21,
    SoundOptions = 22,
    MessageOptions = 23,
    Failed = 24,
    Ended = 25,
};
// What an object wait waits for (its "\\o" argument).
enum class TalkObjectWait : int32_t { ScreenObjects = 0, Shake = 1 };
// A timed wait's length (its second argument): a frame count, or one of these codes.
enum class TalkTimedWait : int32_t { TwoSeconds = 0, OneSecond = -1, ThreeSeconds = -2, FourSeconds = -3 };

class CTalkManager;

class CTalkFlow {
public:
    using enum TalkFlowState;

    explicit CTalkFlow(CTalkManager& talk) : talk_(talk) {}
    CTalkFlow(const CTalkFlow&) = delete;
    CTalkFlow& operator=(const CTalkFlow&) = delete;

    // State 0, the page unread, skip and auto mode off.
    void Clear();
    // One frame's steps, until one reports no further change; true when the screen objects move
    // this frame.
    bool StepFrame();
    // One step of the state machine: 1 when the state changed and the step must run again in the
    // same frame; `objectsAdvance` tells whether the screen objects move this frame.
    int32_t RunScriptStep(bool& objectsAdvance);
    // Reads the text up to its next break.
    int32_t RunTextStep();
    // Confirm pressed (and consumed) without auto mode, or skip's every third frame.
    bool IsAdvanceRequested();
    // True when the page waits for the player (a key wait or a choice): the back-log may open.
    [[nodiscard]] bool IsPageWaiting() const;
    void EnterKeyWait(bool clearAfter);
    // The 40-frame black fade that closes the talk.
    void EnterEnd();
    // The page begins empty.
    void ResetMessage();
    // Auto mode: pages advance by themselves after the given waits; speed is the reveal step.
    void SetAutoMode(bool on, int32_t speed, int32_t waitWithVoice, int32_t waitWithoutVoice);

    TalkFlowState state = Idle;
    // The state a view over the talk (the back-log, the pause menu) goes back to.
    TalkFlowState savedState = Idle;
    // 1 from the end fade's start until the ending's next show begins.
    uint8_t ending = 0;
    // Characters shown and of the page, times 100, and the step a frame.
    int32_t revealed = 0;
    int32_t revealTotal = 0;
    int32_t revealStep = 100;
    int32_t waitArgument = 0;
    int32_t holdFrames = 0;
    int32_t minFrames = 0;
    bool clearAfterWait = false;
    bool autoMode = false;
    int32_t autoWaitWithVoice = 0;
    int32_t autoWaitWithoutVoice = 0;
    int32_t timer = 0;
    int32_t timerEnd = 0;
    bool skipOn = false;
    int32_t skipFrames = 0;
    bool skipIndicatorShown = false;
    int32_t skipIndicatorOffset = 300;
    bool closeAfterKey = false;
    int32_t textFade = 0;
    int32_t textFadeSpeed = 2;
    // The row the choice dialog gave (-1 while it is open).
    int32_t choiceResult = -1;

private:
    // Skip, skip mode and its indicator, from the frame's input.
    void HandleInput();
    // Reveals the page, then acts on the break that ended it.
    void ShowMessageStep();
    void ActOnBreak();
    int32_t StepKeyWait();
    int32_t StepAfterKeyWait();
    int32_t StepTimedWait();
    int32_t StepEnding();
    // The waits for the screen objects or the shake, a music fade, a voice or a sound effect of a
    // channel.
    int32_t StepObjectWait();
    int32_t StepSoundWait();
    // Where a step of the companion's "Wait" ends the script wait.
    int32_t StepScriptWait();
    int32_t StepChoice();

    CTalkManager& talk_;
};
