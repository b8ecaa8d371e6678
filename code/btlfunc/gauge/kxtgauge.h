// The round-state gauges: one per side, up to 12 whole blocks of 10000 points plus a partial
// block, the two sharing one bar of 12 slots (side 0 from the left, side 1 from the right; a gauge
// that gains stops where the other begins). A gauge grows by a per-character rate scaled by the
// fighter's advance, grows while its fighter is comboed, can be broken (capped, then emptied) or
// locked. A judge held at set intervals of battle time gives the side with the larger share the
// judge win. Both gauges and the judge words are battle state (KXT_JUDGE in the battle's HUD).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytestream.h"

class CBattleWorld;
class CPaniData_Anime;

struct KXT_JUDGE;

// The 53 parameter words the HUD copies every frame from the side's active fighter's status data.
struct KXT_PARAMS {
    static constexpr size_t kWords = 53;
    static constexpr size_t kAutoFramePlus = 0;    // 12 words
    static constexpr size_t kBoundTimePlus = 12;   // 12 pairs (time, val)
    static constexpr size_t kPressureMin = 39;
    static constexpr size_t kPressureMax = 40;
    static constexpr size_t kBreakTime = 42;
    static constexpr size_t kOverBreakTime = 43;
    static constexpr size_t kLiberatePlus = 46;
    std::array<int32_t, kWords> words{};

    void Init();
    int32_t AutoFramePlus(int32_t blocks) const { return blocks >= 0 && blocks < 12 ? words[size_t(blocks)] : 0; }
    int32_t BoundTime(size_t i) const { return words[kBoundTimePlus + 2 * i]; }
    int32_t BoundVal(size_t i) const { return words[kBoundTimePlus + 2 * i + 1]; }
};

// The amount of a (time, val) walk at combo time t: the val of the first pair whose time exceeds
// t, or of the last pair with a non-zero time; a time of 0 ends the walk. `fallback` when the walk
// finds nothing.
template <class TimeOf, class ValOf>
int32_t WalkTimeTable(size_t count, int32_t t, int32_t fallback, TimeOf timeOf, ValOf valOf)
{
    int32_t amount = fallback;
    for (size_t i = 0; i < count; ++i) {
        if (timeOf(i) == 0) break;
        amount = valOf(i);
        if (timeOf(i) > t) break;
    }
    return amount;
}

struct KXT_GAUGE {
    static constexpr int32_t kBlock = 10000;
    static constexpr int32_t kMaxBlocks = 12;
    static constexpr int32_t kLocked = 10;
    static constexpr size_t kStateSize = 108;

    KXT_PARAMS params;
    KXT_JUDGE* systemBlock = nullptr;
    KXT_GAUGE* other = nullptr;
    int32_t side = 0;
    int32_t posX = 400, posY = 628;
    int32_t shownBlocks = 0, shownPartial = 0;
    int32_t blocks = 0, partial = 0;
    int32_t emptyDelay = 0;
    int32_t reserved = 0;
    int32_t breakState = 0;  // 0 intact, 1 broken, 2 broken again, 10 locked
    int32_t slotsAtBreak = 0;
    int32_t breakTimer = 0, breakLength = 0;
    int32_t pressure = 100;
    int32_t liberate = 0, liberateMode = 0;
    int32_t gainTotal = 0;
    int32_t share = 5000;
    int32_t judgeResult = 0;  // 0 none, 1 won, 2 lost, 3 draw
    int32_t judgeWins = 0, judgeWinsFixed = 0;
    int32_t savedResult = 0;
    int32_t drawCount = 0, frameCount = 0;
    int32_t judgeLock = 0;
    int32_t judgeExcluded = 0;
    int32_t tieWindow = 0;

    KXT_GAUGE() { params.Init(); }

    void AddValue(int32_t value, bool usePressure);
    int32_t ScaleByPressure(int32_t v) const;
    int32_t ApplyLiberateBonus(int32_t v) const;
    void FrameStep();
    void SetBreak(int32_t firstLength, int32_t secondLength);
    void StartLock(int32_t frames);
    void ClearBreak();
    int32_t RemoveBlocks(int32_t n);
    int32_t GetFilledSlots() const { return blocks + (partial > 0 ? 1 : 0); }
    bool HasBlocks(int32_t n) const { return blocks >= n; }
    bool IsFull() const { return blocks == kMaxBlocks && emptyDelay == 0; }
    void SetJudgeResult();
    // The fighter's advance across the camera view in percent: the view range (left, right) kept
    // inside +-stageLimit, the fighter's x and its facing.
    void UpdatePressure(int32_t viewLeft, int32_t viewRight, int32_t stageLimit, int32_t x, bool facingLeft);
    // The gain while the fighter is comboed: `comboFrames` is the other side's running combo time.
    void AddBoundTimeGain(int32_t comboFrames);
    void Reset();
    bool IsBroken() const { return breakState != 0 && breakState != kLocked; }
    bool IsOut() const { return breakState != 0 || judgeLock > 0 || judgeExcluded != 0; }

    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);
};

struct KXT_JUDGE {
    static constexpr size_t kHeadSize = 332;

    std::array<KXT_GAUGE, 2> gauges;
    std::array<int32_t, 12> slotMarks{};
    int32_t drawFrames = 0, blinkFrames = 0;
    int32_t judgeCounter = 0, judgesDone = 0;
    int32_t judgeThreshold = 60000, firstThreshold = 60000, defaultThreshold = 60000, thresholdLimit = 60000;
    int32_t thresholdStep = 0;
    int32_t rateOverride = 0;
    int32_t judgeFreeze = 0;
    int32_t judgeMode = 0;
    float share0 = 0.5f, shownShare = 0.5f;
    int32_t shareDirection = 0;
    float shareVelocity = 0.0f;
    int32_t slideOffset = 0;

    KXT_JUDGE();
    KXT_JUDGE(const KXT_JUDGE&) = delete;
    KXT_JUDGE& operator=(const KXT_JUDGE&) = delete;
    void Link();
};

// The battle's judge record (of the current battle).
KXT_JUDGE& KxtJudge();
KXT_GAUGE& KxtGauge(int side);

// The round-state gauge's effect animations, which the battle's HUD holds: one by name (null when
// missing), one rewound and shown, and the whole set placed at (640, 680 + slide) and advanced one
// tick.
CPaniData_Anime* FindKxtAnimation(CBattleWorld& w, const char* name);
void StartKxtAnimation(CBattleWorld& w, const char* name);
void StepKxtAnimations(CBattleWorld& w, int32_t slideOffset);
// The round-state gauge's animations, loaded and released with the cockpit.
void LoadKxtResources();
void ReleaseKxtResources();


// Returns 2 when a judge happened, else 1.
int UpdateKxtGauges(bool force);
int KxtJudgeStep();
void AfterKxtJudge();
void AnnounceKxtJudge();
void UpdateEmpsnMarks();
bool IsEmpsnMarkShown(int side);
void ResetRoundStateGauges();
void ResetRoundStateGaugesAndMode();
void ResetKxtJudgeTime();
void AddKxtJudgeTime(int32_t v);
void SetKxtJudgeTime(int32_t v, bool percent);
void SetKxtJudgeTimeNearEnd();
bool IsKxtJudgeNeutral();

// The judge's state block (the animation manager's block follows when the cockpit has one).
size_t SaveKxtState(bytes::ByteWriter& out);
size_t LoadKxtState(bytes::ByteReader& in);
