// The rounds each side has won in the current match: marks per won round (the kind of win, for
// the HUD's win-mark icons), match point, the round history and the extra-round rule for drawn
// rounds. One record per battle (CBattleWorld::roundWins); it is part of the whole-battle image.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Win-mark kinds.
constexpr int32_t kWinMarkNormal = 1;
constexpr int32_t kWinMarkSpecial = 2;
constexpr int32_t kWinMarkPerfect = 3;
constexpr int32_t kWinMarkTimeup = 4;
constexpr int32_t kWinMarkDraw = 6;

struct ROUND_WIN_SIDE {
    int32_t sideIndex = 0;
    int32_t shownCount = 0;  // marks the HUD already shows
    int32_t count = 0;       // marks recorded, 0-10
    int32_t toWin = 2;
    std::array<int32_t, 10> marks{};
    int32_t matchPoint = 0;
    uint8_t firstLoseRound = 0;
};

struct ROUND_WIN_RECORDS {
    static constexpr size_t kStateSize = 183;
    static constexpr int kMaxMarks = 10;

    std::array<ROUND_WIN_SIDE, 2> side{};
    int32_t roundIndex = 0;
    uint8_t extraRound = 0;
    // Words other parts of the battle keep here: the replay and front-end word, the
    // pause-menu-training marker, the training round set-up's position kind, and one more for the
    // front end.
    int32_t replayWord = 0, pauseMenuTraining = 0, trainingPositionKind = 0, frontEndWord = 0;
    std::array<int32_t, 10> history{};  // winner of each round by index, -1 for a draw

    ROUND_WIN_RECORDS();
    // Match start: rounds to win from the battle rules, marks and history cleared.
    void Reset(int32_t roundsToWin);
    void SetRoundsToWin(int32_t n);
    // Before each round: training restarts, match-point and first-lose flags, the extra round.
    // `trainingRules` is true in training and in the timed arcade training.
    void PrepareRound(bool trainingRules);
    // The decided round: winner -1 for none. `repeat` is how many marks a win adds (0 where
    // rounds give no marks). Returns 1.
    int RecordRoundResult(int32_t winner, int32_t winMark, int32_t drawMark, int32_t repeat);
    void AddMark(int side, int32_t kind);
    // Advances the round index (modulo 10) when the next round starts.
    void AdvanceRound() { roundIndex = (roundIndex + 1) % 10; }

    size_t SaveState(std::span<uint8_t> buffer) const;  // 183 bytes; 0 when the buffer is short
    size_t LoadState(std::span<const uint8_t> buffer);  // 0 for a short or inconsistent image

private:
    void ResetSides(int32_t toWin);
};
