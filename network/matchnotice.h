// The background match notice: while the player waits for an online match and plays other
// screens, a small window slides in at the bottom right telling that the search runs or stopped.
// This holds its record, the window's slide and display countdown, the waiting modes, the close
// with an error and the battle end code it refreshes from the network problem kind.
#pragma once

#include <cstdint>

// The notice window: slides in from the right edge and out again.
struct CNetworkMatchNotice {
    int32_t state = 0;      // 0 hidden, 1 shown, 2 hiding
    const char* title = nullptr;
    const char* textA = nullptr;
    const char* textB = nullptr;
    int32_t countdown = 0;  // frames until it hides by itself; 0 for no limit
    int32_t slide = 8;      // 0 shown .. 8 hidden

    void Open(const char* newTitle, const char* first, const char* second, int32_t frames);
    void Hide();
    void Step();
    // The window's left edge.
    [[nodiscard]] int32_t Left() const { return 860 + slide * 420 / 8; }
};

struct MatchNotice {
    int32_t state = 0;  // 0 off, 1 started, 2 searching, 3 fading to the match, 4 faded,
                        // 6 and 7 the waiting modes, 8 closed with an error
    int32_t subState = 0;
    int32_t errorNumber = 0;
    CNetworkMatchNotice window;
    uint8_t textChoice = 0;
};
MatchNotice& GetMatchNotice();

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
