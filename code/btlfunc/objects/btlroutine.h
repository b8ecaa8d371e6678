// Small operations the battle performs on one object from many places: hit results, hit stop,
// attack start, turning, presence and super-armour tests, the low-life mark, the health gauge in
// per mille, the fighter's chord detectors, the drawing transform and the child helpers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "code/btlfunc/objects/btlobject.h"
#include "librariesandsdks/dxtools/formats/int32wrap.h"

// Words of a knock-back record (BOUND_RECORD): the running step or the pending request.
constexpr int kBoundWordRequestFlag = 0;
constexpr int kBoundWordFramesLeft = 1;
constexpr int kBoundWordStepTime = 2;
constexpr int kBoundWordFramesInStep = 3;
constexpr int kBoundWordFramesInVector = 4;
constexpr int kBoundWordVectorState = 5;  // 0 none, 1 ran out, 2 running
constexpr int kBoundWordStatus = 6;
constexpr int kBoundWordStep = 7;
constexpr int kBoundWordReaction = 8;  // reaction pattern; negative: caught
constexpr int kBoundWordGuard = 9;
constexpr int kBoundWordDown = 10;
constexpr int kBoundWordWallSide = 11;
constexpr int kBoundWordRequestFlags = 12;

// Object flags read here.
constexpr uint32_t kObjFlagToParentStop = 0x80000;
constexpr uint32_t kObjFlagToParentHitStatus = 0x40000;

// The health gauge of a character definition: five parts and four display weights (percent).
struct HEALTH_GAUGE {
    std::array<int32_t, 5> parts{};
    std::array<int32_t, 4> weights{};  // w1..w4
};

// The current move's name and the fighter's last skill names (the script's move-name query).
struct MOVE_NAMES {
    int32_t count = 0;
    std::array<std::string, 3> names;
};

// One corner of a drawn quad.
struct DRAW_POINT {
    float x = 0, y = 0, z = 0;
};

namespace chara {

inline bool IsInKnockBack(const CHARA_DATA& o) { return o.knockState.words[kBoundWordVectorState] != 0; }

void RecordHitResult(CHARA_DATA& o, CHARA_DATA* other, int positionState, uint32_t flags);
void SetHitStop(CHARA_DATA& o, int32_t frames, bool onlyIncrease);
void StartAttack(CHARA_DATA& o, int hits);
void DecrementHitsLeft(CHARA_DATA& o);
// facing < 0 turns round. Returns whether the facing changed.
bool SetFacing(CHARA_DATA& o, int facing, bool restartTurnCount);
// Off stage, or kept alive or not by a timed override. Inline: asked for every object every frame.
inline bool IsAbsent(const CHARA_DATA& o)
{
    if (o.overrides.alive.Active()) return o.overrides.alive.value == 0;
    return o.offStage == 1;
}
bool IsSuperArmourActive(const CHARA_DATA& o);
bool UpdateLowLifeMark(CHARA_DATA& o, bool allowClear);
// The command-input lock byte becomes "not enable"; globalLock is the battle-wide command lock.
bool SetCommandInputLock(CHARA_DATA& o, bool enable, bool globalLock);
void StepChordDetectors(PLAYER_DATA& p);
void ApplyDrawTransform(const CHARA_DATA& o, std::span<DRAW_POINT, 4> quad);
// The drawing variant: the global draw scale, mirrored for a left-facing object, y flipped.
void ApplyDrawTransformForDraw(const CHARA_DATA& o, std::span<DRAW_POINT, 4> quad, float drawScaleX,
                               float drawScaleY);
void GetMoveNames(const CHARA_DATA& o, MOVE_NAMES& out);
// Move-list functions called with o on the status stack: one with an argument instance of `kind`
// referring to `argument` (no result), one answering an integer (1 when the function is missing).
void CallScriptWithArg(CHARA_DATA& o, std::string_view function, ScriptArgKind kind, void* argument);
int32_t CallScriptInt(CHARA_DATA& o, std::string_view function);
// The same with one integer argument ("CheckAttackCatch" gets the catch's overlap width).
int32_t CallScriptInt(CHARA_DATA& o, std::string_view function, int32_t argument);
// The entrance move named by "GetEntranceMvName" (else "Mv_Neutral", marking round-end flag bit 0),
// started at once; the result of the move start.
bool SetEntranceMove(CHARA_DATA& o);
// The result move named by "GetResultMvName"; without one round-end flag bit 1 is set and nothing
// is requested (false).
bool RequestResultMove(CHARA_DATA& o);
// Offers o's pending request the skill command entry with that command number, with the entry's
// list priority; whether it was taken.
bool RequestCommandMove(CHARA_DATA& o, int32_t number);
void ClearMotion(CHARA_DATA& o);
// The pattern-position check every pattern and frame start runs (btlpattern.cpp): a pattern
// without frames goes back to pattern 0, a frame past the end to frame 0; the frame count.
int ValidatePatternPosition(CHARA_DATA& o);

} // namespace chara

// The gauge of a definition. The definition record carries one maximum life; it reads as a single
// segment of weight 100 until the record holds the five parts and four weights.
HEALTH_GAUGE HealthGaugeOf(const CHARA_DEFINITION& def);
int GetHealthPerMille(const HEALTH_GAUGE& gauge, int32_t health);
// pairs: {threshold, result} flattened.
int LookupThresholdTable(std::span<const int32_t> pairs, int32_t value);

// Walks a parent's child list: empty slots are skipped, a filter >= 0 passes over children whose
// object number differs (they still count as visited).
class ChildIterator {
public:
    explicit ChildIterator(const CHARA_DATA& parent) : parent_(&parent) {}
    CHARA_DATA* Next(int filter = -1);

private:
    const CHARA_DATA* parent_;
    bool done_ = false;
    size_t slot_ = 0;
    int32_t visited_ = 0;
};
