// The score-attack bonus tally: when a score-attack round ends with a winner, the winner's round
// bonuses are listed line by line, each sliding and fading in from the left with a sound, then a
// divider and the total.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct D3DTEX_ST;

struct BTL_BONUS_TALLY {
    struct Entry {
        int32_t kind = 0;
        int64_t value = 0;
        int32_t delay = 0;
        int32_t progress = 0;
    };
    static constexpr int kMaxEntries = 10;

    int32_t active = 0;
    int32_t done = 1;
    int32_t frames = 0;
    int32_t count = 0;
    std::array<Entry, kMaxEntries> entries{};

    // Whether the round qualifies: the round flow's end word set and its second end word 0, a
    // winner side of 0 or more, a score-attack battle.
    struct RoundEnd {
        bool endWord = false;
        bool secondEndWord = false;
        int32_t winnerSide = -1;
        bool scoreAttack = false;
    };
    // 1 when a tally was started from the winner's six round bonus words, else 0 (cleared).
    int Start(const RoundEnd& round, const std::array<int64_t, 6>& bonus);
    // One frame: delays count down, then progress; `playSound` (may be null) is called with
    // element 152 of "normal_se" when a text line's progress reaches 8. Returns the frame counter.
    int32_t Update(void (*playSound)(int32_t element));
    // While active, queues every line: the texts and numbers in the system grid font, the title
    // and the divider from `sheet` (both left out without one).
    void Draw(D3DTEX_ST* sheet) const;
    void Clear();
};

// Where a line stands `progress` frames after it started: it slides 64 pixels to the right and
// fades in over 20 frames.
struct TALLY_LINE_PLACE {
    int32_t x = 0;
    int32_t alpha = 0;
};
TALLY_LINE_PLACE TallyLinePlace(int32_t progress);
// The divider's width: it opens to 600 pixels over 24 frames.
int32_t TallyDividerWidth(int32_t progress);

// The nine digit places of a tally number, place 0 at the right: the digit shown and whether it
// is white (else grey). Above 0 the number shows times 100.
struct TALLY_DIGIT {
    int32_t digit = 0;
    bool white = false;
};
std::array<TALLY_DIGIT, 9> TallyNumberPlaces(int64_t value);

BTL_BONUS_TALLY& GetBonusTally();
