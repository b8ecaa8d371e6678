// The background match notice: while the player waits for an online match and plays other
// screens, a small window slides in at the bottom right telling that the search runs or stopped.
// This holds its record, the window's slide and display countdown, the waiting modes, the close
// with an error and the battle end code it refreshes from the network problem kind.
#pragma once

#include <cstdint>

// The notice window: slides in from the right edge and out again.
struct CNetworkMatchNotice {
    enum State : int32_t { kHidden = 0, kShown = 1, kHiding = 2 };
    State state = kHidden;
    const char* title = nullptr;
    const char* textA = nullptr;
    const char* textB = nullptr;
    int32_t countdown = 0;  // frames until it hides by itself; -1 for no limit
    int32_t slide = 8;      // 0 shown .. 8 hidden
    // Counts the opens: the drawing builds the window's frames afresh for each.
    uint32_t opens = 0;

    // Shown for `frames` after its 4 frames of slide-in; a negative count: until hidden.
    void Open(const char* newTitle, const char* first, const char* second, int32_t frames);
    // The waiting notice with its title and two key-guide texts, until hidden.
    void OpenWaiting();
    // The title of an ended search (dialog 19, 20 or any other) without texts, for 300 frames.
    void OpenMessage(int32_t id);
    void Hide();
    void Step();
    // The window's left edge.
    [[nodiscard]] int32_t Left() const { return 860 + slide * 420 / 8; }
};

// The confirm-button wait of the notice: the first second, the wait of up to 600 frames, the wait
// for the confirm or for the notice to be shown, the notice request handed to the scene, done.
struct MatchNoticeKeyWait {
    enum State : int32_t { kIdle = 0, kFirstSecond = 1, kWaiting = 2, kAwaitingConfirm = 3, kHandingRequest = 4, kDone = 5 };
    State state = kIdle;
    uint8_t confirmSeen = 0;
    uint8_t noticeShown = 0;
    int32_t frames = 0;
    int32_t longCounter = 0;  // up to 600
    uint8_t* padLock = nullptr;

    void Start(uint8_t* lock = nullptr)
    {
        *this = MatchNoticeKeyWait{};
        state = kFirstSecond;
        padLock = lock;
    }
};

struct MatchNotice {
    // Off, started, searching, fading to the match, faded; the two waiting modes (the search
    // resumes once the running one finished, or is only polled); closed with an error.
    enum State : int32_t {
        kOff = 0,
        kStarted = 1,
        kSearching = 2,
        kFadingToMatch = 3,
        kFaded = 4,
        // The title took the faded notice over to start the match.
        kHandedOver = 5,
        kWaitingToResume = 6,
        kWaitingPolled = 7,
        kClosedWithError = 8,
    };
    // The opening of the notice: not opened, waiting for the confirm, opened.
    enum Opening : int32_t { kNotOpened = 0, kAwaitingConfirm = 1, kOpened = 2 };
    State state = kOff;
    Opening subState = kNotOpened;
    int32_t errorNumber = 0;
    CNetworkMatchNotice window;
    MatchNoticeKeyWait keyWait;
    uint8_t textChoice = 0;
};
MatchNotice& GetMatchNotice();

// The notice's texts, from the online menus' text table: the title, the two key-guide texts and
// the three texts of a search that ended with a notice (dialog 19, dialog 20, any other).
struct MatchNoticeTexts {
    const char* title = "";
    const char* textA = "";
    const char* textB = "";
    const char* ended[3] = {"", "", ""};
};
void SetMatchNoticeTexts(const MatchNoticeTexts& texts);

// What the notice uses of the scene and the input layer; unset hooks answer no and do nothing.
struct MATCH_NOTICE_HOOKS {
    bool (*confirmPressed)() = nullptr;  // the current pad's confirm button
    bool (*padBusy)() = nullptr;         // the local pad holds a button (not button 8) or a lock
    void (*startFade)() = nullptr;       // the screen fade to the match (stored colour, 12 steps)
    bool (*stepFade)() = nullptr;        // one fade step; false once the fade has ended
    void (*setNoticeRequest)(bool raised) = nullptr;
    bool (*noticeRequestTaken)() = nullptr;
};
void SetMatchNoticeHooks(const MATCH_NOTICE_HOOKS& hooks);

// The opening of the notice: shows the window and waits for the confirm button; true once the
// player confirmed (the window then hides).
bool OpenMatchNotice();
// Back to searching: from state 1 the menu resumes when it is on screen 22 with result 2 (else the
// notice closes with error 23); from state 6 through state 1; from any other state mode 6 first.
void ResumeMatchNotice();

// Once a frame from the game frame.
void StepMatchNotice();
// Mode 1 selects state 6, mode 0 state 7; out of both waiting modes the match transport is wound
// down first. Ignored once closed with an error.
void SetMatchNoticeMode(int32_t mode);
void SetMatchNoticeWaiting(uint8_t textChoice, int32_t mode);
void CloseMatchNoticeWithError(int32_t dialogNumber);
void ResetMatchNotice();
// The battle end code becomes the problem kind 3, 1 or 2 when it is unset and a problem is present.
void RefreshNetworkProblemCode();
