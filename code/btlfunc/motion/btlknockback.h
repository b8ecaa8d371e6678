// Knock-back: the running and requested vector steps of every object, the reaction moves they
// start, the landing and wall hand-overs, the release of a fighter left held by a broken grab, the
// start of a running step (motion, reaction pattern, air-recovery time) and the air and ground
// recovery checks.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/objects/btlpatterncalls.h"

// The reaction moves' priority.
constexpr int kBoundMovePriority = 33333;
// The recovery vector of a fighter left held: status 12, step 0.
constexpr uint32_t kStuckReleaseStatus = 12;
// Stuck counter: +10 per suspect frame; above this the fighter is released.
constexpr int32_t kStuckReleaseLimit = 600;

// The saved words knock-back uses under these names.
inline int16_t& ComboPoint(CHARA_DATA& o) { return o.comboCorrection; }
inline uint8_t& RecoveryInputCounter(CHARA_DATA& o) { return o.recoverByte; }
inline int32_t& RecoveryMarks(CHARA_DATA& o) { return o.recoverFlags; }
inline uint32_t& HitFlagMask(PLAYER_DATA& p) { return reinterpret_cast<uint32_t&>(p.playerWord); }
// The knock-out word: 0 while standing, else the KO finish type 1-3 (round words: start type,
// knock-out word, finisher id, mission-end value).
inline int32_t& KoFinishKind(PLAYER_DATA& p) { return p.roundWords[1]; }


// The knock-back a hit (or a release) asks for: vector status, step, time word, facing word and
// flags (1 and 2 kind bits; 0x10 no ground recovery, 0x20 no wall recovery, 0x40 wall count 10,
// 0x4000 surge, 0x8000 short recovery floor, 0x10000 unscaled time).
struct HIT_VECTOR_REQUEST {
    int32_t vector = 0, step = 0, time = 0, facing = 0;
    uint32_t flags = 0;

    // Fills o's pending knock-back request from the vector's step; clears invincibility and the
    // landing pair.
    void Apply(CHARA_DATA& o) const;
    // Frees a held object (and its holder's links) for the knock-back of this request; 1.
    int ReleaseAndApply(CHARA_DATA* holder, CHARA_DATA& held) const;
};

// Whether the record has a step after its step index (a missing status: only while step + 1 < 0).
bool HasNextVectorStep(const BOUND_RECORD& record);
// The step record, null when the table, the status or the step is missing.
const BTLVECTORSTEP* FindStep(uint32_t status, uint32_t step);
// The step time of a knock-back of `kind` (1 ground, 2 air) shortened by the character's reduction
// table of that kind for `percent` (the object's combo correction); never below half the time, and
// a time below 1 stays.
int32_t ScaleRecoveryTime(int32_t kind, const CHARA_DATA& o, int32_t time, int32_t percent);
int32_t LookupComboPointReduction(const CHARA_DEFINITION* definition, int32_t key);

namespace chara {

bool NextVectorStep(CHARA_DATA& o);
void StartBoundMove(CHARA_DATA& o);
// The frame's knock-back step: takes a pending request and advances the running step. Most objects
// have neither on most frames, so that answer is given here without a call.
void AdvanceBoundState(CHARA_DATA& o);
inline void StepBoundState(CHARA_DATA& o)
{
    if (o.knockRequest.words[kBoundWordRequestFlag] == 0 && !IsInKnockBack(o)) return;
    AdvanceBoundState(o);
}
void ForceRecoveryVector(CHARA_DATA& o);
void StepStuckRelease(CHARA_DATA& o);

void StartKnockBack(CHARA_DATA& o);
int CanAirRecover(CHARA_DATA& o, bool peek);
int ChooseRecoveryDirection(CHARA_DATA& o, int32_t& direction, int32_t& kind);
bool CheckAirRecover(CHARA_DATA& o);
bool RunningStepHasFlag(const CHARA_DATA& o, uint32_t mask);
// The running step of o's knock-back vector, null without one.
const BTLVECTORSTEP* RunningStep(const CHARA_DATA& o);
// Requests the wall-bound vector: status `vector`, step 0, the wall side; returns step 0's flags.
uint32_t StartWallBound(CHARA_DATA& o, int32_t vector, bool rightWall);

} // namespace chara
