// The battle as the frame sees it: the keep-screen flag, the credit overlay's per-frame step and
// the play-time stopwatches.
#pragma once

#include <cstdint>
#include <string>

#include "librariesandsdks/dxtools/files/dxfile.h"

class CDrawList;

// Set by the battle while it draws the whole screen itself.
uint8_t& KeepScreenFlag();

// One side of the credit overlay. States: 0 idle (the idle line by the text kind), 1 a custom
// line, 2 the notice after the side joined (600 frames; the continue countdown runs on it), 3 the
// profile notice (1,200 frames, held while subState is 1), 4 the side's own entry screen (the name
// entry), 5 the short closing notice (180 frames; its end ends the side's entry).
struct CREDIT_SIDE_RECORD {
    static constexpr int32_t kNoticeFrames = 600;
    static constexpr int32_t kProfileNoticeFrames = 1200;
    static constexpr int32_t kShortNoticeFrames = 180;
    static constexpr int32_t kCustomTextState = 1;
    static constexpr int32_t kProfileNoticeState = 3;
    static constexpr int32_t kShortNoticeState = 5;

    int32_t side = 0;
    int32_t state = 0;
    int32_t subState = 0;
    int32_t restartFlag = 0;  // from the side's credit record: restarts a running notice's timer
    int32_t requestWord = 0;  // the side asks to play (ready, its pad joined)
    int32_t frameCounter = 0;
    int32_t limit = 0;        // the timer's full length in frames
    int32_t timer = 0;
    int32_t expired = 0;
    int32_t timerActive = 0;
    int32_t words[2] = {};    // words[1]: 1 once the player chose to continue
    int32_t resetRequest = 0;
    // The side's custom line (a versus series, a status), its word and its second text.
    std::string text;
    int32_t textWord = 0;
    std::string subText;

    CREDIT_SIDE_RECORD()
    {
        text.reserve(256);
        subText.reserve(64);
    }
    // A notice of `frames` frames (state 5) with both texts empty.
    void StartShortNotice(int32_t frames);
    // A custom line or a profile notice gives way to the short notice; other states stay.
    void CloseNotice();
    // The countdown shown beside a notice: whole seconds (at most the full length's less one) and
    // hundredths; 0 without a timer.
    [[nodiscard]] int32_t CountdownSeconds() const;
};

// The credit overlay shown over every screen: per side a line with the credit count or the ready
// line, the side's notices with their countdowns, and the line when play data could not be saved.
// Every side is always ready to play: nothing counts coins here.
class CAppCredit {
public:
    static constexpr int32_t kContinueState = 2;
    static constexpr int32_t kNameEntryState = 4;
    static constexpr int32_t kSideReady = 2;
    // Frames the save-failure line stays once a player record could not be written.
    static constexpr int32_t kSaveFailFrames = 300;

    CAppCredit();

    // The overlay's frame step (the frame calls it once per stepping frame).
    static void Update();
    // Queues the lines into the given list (the frame's overlay list).
    void Draw(CDrawList* list);
    // The display mode (1 hidden, 2 lines at y 440, others at y 10) after the draw.
    int32_t Frame(CDrawList* list);

    // 0 insert coin, 1 insert more coins, 2 ready: always 2.
    [[nodiscard]] int32_t GetSideStatus(int32_t) const { return kSideReady; }
    [[nodiscard]] bool IsAnySideStatusSet() const { return GetSideStatus(0) != 0 || GetSideStatus(1) != 0; }
    [[nodiscard]] bool IsAnySideReady() const { return GetSideStatus(0) == kSideReady || GetSideStatus(1) == kSideReady; }
    [[nodiscard]] bool IsSideInNotice(int32_t side) const;
    [[nodiscard]] bool IsFreePlay() const { return freePlay != 0; }
    [[nodiscard]] bool HasCredits() const;
    [[nodiscard]] bool IsAnySideRequested() const;
    [[nodiscard]] bool CanStartPlay() const { return HasCredits() || IsAnySideRequested(); }
    [[nodiscard]] bool IsPerSideCredits() const { return perSideCredits != 0; }
    [[nodiscard]] int32_t GetDisplayMode() const { return displayMode; }
    void SetDisplayMode(int32_t mode) { displayMode = mode; }

    // Selects the idle line both sides show: 0 the insert-coin line, 1 the status line, any other
    // value "UnSTATUS".
    void SetCreditTextKind(int32_t kind);
    // The idle line kind; -1 for a side other than 0 and 1.
    [[nodiscard]] int32_t GetCreditTextKind(int32_t side) const;
    void ShowCreditLine() { SetCreditTextKind(0); }
    void ShowStatusLine() { SetCreditTextKind(1); }

    // A side's record (side 0 or 1; any other side reads side 0).
    CREDIT_SIDE_RECORD& Side(int32_t side) { return sides_[side == 1 ? 1 : 0]; }
    [[nodiscard]] const CREDIT_SIDE_RECORD& Side(int32_t side) const { return sides_[side == 1 ? 1 : 0]; }
    // True while the side's credit line is active (state not 0).
    [[nodiscard]] bool IsSideActive(int32_t side) const;
    [[nodiscard]] bool IsAnySideActive() const { return IsSideActive(0) || IsSideActive(1); }
    void SetSideText(int32_t side);
    void ResetSideState(int32_t side) { Side(side).state = 0; }
    void StartSideProfileNotice(int32_t side);
    // The status line; the other side's custom line or profile notice closes with a short notice.
    void CloseOtherSideNotice(int32_t side);
    // The notice after a side joined: state 2 with a full 600-frame timer.
    void StartSideNotice(int32_t side);
    void StartSideShortNotice(int32_t side);
    // The end of a side's run (a result screen, the after-battle's game over or game clear, the
    // ending): the side notice starts, which closes the other side's custom line or profile
    // notice, and gives way at once to the side's short notice, whose end ends the side's entry.
    // The end screens wait for both sides to be idle, so neither may be left on a line that has
    // no timer.
    void CloseSideAtRunEnd(int32_t side);
    // The side's entry ends: a pending save of its player record is written, its play request,
    // its match record and its pad are given up; idle.
    void EndSideEntry(int32_t side);

    // "FREE PLAY", or "CREDIT(S) %02d" with the credits shown.
    [[nodiscard]] std::string FormatCreditText(int32_t side) const;
    [[nodiscard]] std::string FormatSideText(int32_t side) const;
    // Empty every other 30 frames when blinking; else the ready line (system text 153), "INSERT
    // MORE COIN(S)" or "INSERT COIN(S)" by the side's status.
    [[nodiscard]] std::string FormatInsertCoinText(int32_t side, bool blink) const;
    [[nodiscard]] std::string FormatStatusText(int32_t side) const;

    // The overlay's two input queries: non-zero while it takes the players' input for itself (a
    // side's own entry screen). Both follow the words below.
    [[nodiscard]] int32_t IsTakingSideInput() const { return inputTaken_[0]; }
    [[nodiscard]] int32_t IsTakingMenuInput() const { return inputTaken_[1]; }
    void SetInputTaken(int32_t query, int32_t value) { inputTaken_[query == 1 ? 1 : 0] = value; }
    // Back to the initial state: both sides idle, per-side credits, the words zeroed.
    void ResetSides();
    // One side's record back to its initial state: idle, no timer, both texts empty.
    void ResetSide(int32_t side);

    int32_t frameCounter = 0;
    int32_t saveFailTimer = 0;  // frames the save-failure line stays
    int32_t freePlay = 0;
    int32_t perSideCredits = 1;
    int32_t displayMode = 0;
    // Per record: credits shown, a reserved word, credit available for play.
    int32_t credits[2][3] = {};
    // The frame counter and the credit records as the last update left them.
    int32_t previousFrameCounter = 0;
    int32_t previousCredits[2][3] = {};
    int32_t creditTextKind = 0;

private:
    // A side in its custom-text state while the other side is idle: its text (alternating with its
    // second text when it has one) through the bitmap font, centred on x. False when the side's
    // line is drawn the plain way.
    bool DrawCustomSideText(CDrawList* list, int32_t side, int32_t x, int32_t y) const;

    void UpdateSide(CREDIT_SIDE_RECORD& side);

    CREDIT_SIDE_RECORD sides_[2];
    int32_t inputTaken_[2] = {};
};
// The one credit overlay of the program.
CAppCredit& GetAppCredit();
// Writes the side's player record. A record without files of its own (the system record, a guest)
// has nothing to write, which is no failure; a record whose files could not be written shows the
// overlay's save-failure line.
void SaveSidePlayerRecord(int32_t side);
// The name entry a side runs while its credit state is 4 (the overlay steps it every frame; the
// entry frees the side's line once it stored the name). Installed by start-up; null: nothing runs.
using CreditNameEntryStep = int32_t (*)(int32_t side);
void SetCreditNameEntryStep(CreditNameEntryStep step);
// True when the side's name entry takes no part or is done; a side still in state 4 then gets its
// short notice. Null: the side has no entry to wait for.
using CreditNameEntryDone = bool (*)(int32_t side);
void SetCreditNameEntryDone(CreditNameEntryDone done);
// The name entry's display in place of a side's line (at the line's x less 157, its y), queued
// into the overlay's list.
using CreditNameEntryDraw = void (*)(CDrawList* list, int32_t side, int32_t x, int32_t y);
void SetCreditNameEntryDraw(CreditNameEntryDraw draw);
// The battle display's icon sheet (its 32 x 16 cells at (96, 96) and (128, 96) are the name
// entry's end and back symbols); null until the battle display loads it.
struct D3DTEX_ST;
D3DTEX_ST*& BattleDisplayIconSheet();

// Both sides' lines of text become empty (at the end of a match and when a game mode starts or
// ends).
void ClearCreditSideTexts();
// At a battle's start: outside single play both sides' lines become empty; in single play both
// sides' records go back to their initial idle state.
void ResetCreditOrSides();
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
