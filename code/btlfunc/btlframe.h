// The battle as the frame sees it: the keep-screen flag, the credit overlay's per-frame step and
// the play-time stopwatches.
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/dxtools/dxfile.h"

class CDrawList;

// Set by the battle while it draws the whole screen itself.
uint8_t& KeepScreenFlag();

// One side of the credit overlay. State 0 is idle; any other value means the side's credit line
// is active: 2 while its continue countdown runs (the timer counts frames down to 0), 4 while its
// name entry runs.
struct CREDIT_SIDE_RECORD {
    static constexpr int32_t kNoticeFrames = 600;
    static constexpr int32_t kShortNoticeState = 3;

    int32_t state = 0;
    int32_t limit = 0;
    int32_t timer = 0;
    int32_t words[2] = {};  // words[1]: 1 once the player chose to continue
    int32_t resetRequest = 0;
    // The side's line of text during a versus series, and its second text.
    std::string text, subText;

    CREDIT_SIDE_RECORD()
    {
        text.reserve(256);
        subText.reserve(64);
    }
    // A notice of `frames` frames (state 3) with both texts empty.
    void StartShortNotice(int32_t frames);
};

// The credit overlay shown over every screen: per side, an idle line (credit line, alternative
// line or a status line) and its timers.
class CAppCredit {
public:
    static constexpr int32_t kContinueState = 2;
    static constexpr int32_t kNameEntryState = 4;

    // Per-frame timers of both sides; called each stepping frame: a running continue countdown
    // loses one frame.
    static void Update();
    // Selects the idle line both sides show: 0 the credit line, 1 the alternative line, any other
    // value a status line.
    void SetCreditTextKind(int32_t kind);
    // The idle line kind side 0 or 1 shows; -1 for another side.
    [[nodiscard]] int32_t GetCreditTextKind(int32_t side) const;
    // Queues the credit lines into the given list (the frame's overlay list): of the overlay's
    // lines only the sides' name entries are built yet.
    void Draw(CDrawList* list);

    // A side's record (side 0 or 1; any other side reads side 0).
    CREDIT_SIDE_RECORD& Side(int32_t side) { return sides_[side == 1 ? 1 : 0]; }
    // True while the side's credit line is active (state not 0).
    [[nodiscard]] bool IsSideActive(int32_t side) const;
    [[nodiscard]] bool IsAnySideActive() const { return IsSideActive(0) || IsSideActive(1); }
    // The overlay's two input queries: non-zero while it takes the players' input for itself (a
    // side's own menu or its name entry). The overlay's menus are not built yet: both follow the
    // words below, which nothing sets outside tests.
    [[nodiscard]] int32_t IsTakingSideInput() const { return inputTaken_[0]; }
    [[nodiscard]] int32_t IsTakingMenuInput() const { return inputTaken_[1]; }
    void SetInputTaken(int32_t query, int32_t value) { inputTaken_[query == 1 ? 1 : 0] = value; }
    // Starts the side's continue notice: state 2 with a full 600-frame timer and limit.
    void StartSideNotice(int32_t side);
    // Back to idle: both sides, their records and the input words.
    void ResetSides();
    // The end of a single play: the overlay's own continue and name-entry menus are not built, so
    // nothing follows from it yet.
    void GameOverStep() {}

private:
    CREDIT_SIDE_RECORD sides_[2];
    int32_t inputTaken_[2] = {};
    int32_t idleLineKind_[2] = {0, 0};
};
// The one credit overlay of the program.
CAppCredit& GetAppCredit();
// The name entry a side runs while its credit state is 4 (the overlay steps it every frame; the
// entry frees the side's line once it stored the name). Installed by start-up; null: nothing runs.
using CreditNameEntryStep = int32_t (*)(int32_t side);
void SetCreditNameEntryStep(CreditNameEntryStep step);
// The name entry's display beside a side's credits, queued into the overlay's list.
using CreditNameEntryDraw = void (*)(CDrawList* list, int32_t side);
void SetCreditNameEntryDraw(CreditNameEntryDraw draw);
// The battle display's icon sheet (its 32 x 16 cells at (96, 96) and (128, 96) are the name
// entry's end and back symbols); null until the battle display loads it.
struct D3DTEX_ST;
D3DTEX_ST*& BattleDisplayIconSheet();

// Both sides' lines of text become empty (at the end of a match and when a game mode starts or
// ends).
void ClearCreditSideTexts();
// Before a versus battle: each side's line shows its run in a counted series ("3 <wins> (5/8)"),
// its challenger wins outside one, or nothing while a replay plays back.
void SetVersusCreditTexts();

// The play-time stopwatch, whose elapsed time the frame adds to the stored play time.
struct PlayTimeStopwatch {
    int32_t running = 0;
    CStopwatch watch;
};
PlayTimeStopwatch& GetPlayTimeStopwatch();
// Not running, reset, then running again.
void RestartPlayTimeStopwatch();
// Elapsed whole seconds of the play-time stopwatch when it runs, else 0.
int64_t GetPlayTimeStopwatchSeconds();
// Resets the four play timers (play time, versus play time and two session timers); whether the
// play-time stopwatch runs is left as it is.
void ResetPlayTimers();

// Tutorial character list: room for at least the given number of entries.
void ReserveTutorialCharacters(int32_t count);
