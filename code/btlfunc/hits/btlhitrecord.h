// The hit record: what one applied hit does (knock-back vector, damage and its recoverable part,
// HP the attacker gains, hit-stop of both sides, counter hit, armour, shield kind, whether it may
// knock out), built from the attack record, the target's stance and the guard result. Also the
// attack record's fields under their meanings and the training and lesson settings the hit reads.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

// Attack flags ("_AtkFlag_").
constexpr uint32_t kAtkFlagHpCut = 0x1;
constexpr uint32_t kAtkFlagNoKo = 0x2;
constexpr uint32_t kAtkFlagComboEnd = 0x4;
constexpr uint32_t kAtkFlagChgCounterVec = 0x10;
constexpr uint32_t kAtkFlagNoHitPlus = 0x20;
constexpr uint32_t kAtkFlagHitYure = 0x40;
constexpr uint32_t kAtkFlagNoAirUkemi = 0x80;
constexpr uint32_t kAtkFlagNoGroundUkemi = 0x100;
constexpr uint32_t kAtkFlagNoHitStop = 0x400;
constexpr uint32_t kAtkFlagNoFirstAttack = 0x1000;
constexpr uint32_t kAtkFlagChgReflexHitVec = 0x4000;
constexpr uint32_t kAtkFlagArmorBreak = 0x8000;
constexpr uint32_t kAtkFlagGuardStop = 0x10000;
constexpr uint32_t kAtkFlagNoBoundCorrect = 0x20000;
constexpr uint32_t kAtkFlagNoCounter = 0x40000;
constexpr uint32_t kAtkFlagVectorSp = 0x80000;
constexpr uint32_t kAtkFlagNoBoundCorrectPlus = 0x100000;
constexpr uint32_t kAtkFlagNoPrio = 0x200000;
constexpr uint32_t kAtkFlagNoWallUkemi = 0x800000;
constexpr uint32_t kAtkFlagSwingPlus = 0x1000000;
constexpr uint32_t kAtkFlagAttackStop = 0x2000000;
constexpr uint32_t kAtkFlagChgHitFlagVec = 0x4000000;
constexpr uint32_t kAtkFlagNoBurst = 0x20000000;
// The attack binds its target: the target's bound-flag byte is set while the hit's knock-back runs.
constexpr uint32_t kAtkFlagBound = 0x40000000;

// Guard flags ("_GuardFlag_") of the stances and the shield.
constexpr uint32_t kGuardFlagAir = 0x2;
constexpr uint32_t kGuardFlagShStand = 0x10;
constexpr uint32_t kGuardFlagShAir = 0x20;
constexpr uint32_t kGuardFlagShCrouch = 0x40;
constexpr uint32_t kGuardFlagShXAir = 0x100000;

// A stance entry's flags.
constexpr int32_t kStanceEntryGround = 1;
constexpr int32_t kStanceEntryFloat = 2;

// The attack record's fields under their meanings (the hit-box data names them by four-letter
// tags; these are the readings the battle gives them).
namespace attack {

struct StanceEntry {
    int32_t flags = 0;
    int32_t vector = 0;
};
// Stance index 0 standing, 1 air, 2 crouching; other indices read an empty entry.
StanceEntry HitEntry(const CJudraAttack& a, int stance);
StanceEntry GuardEntry(const CJudraAttack& a, int stance);
inline int32_t Damage(const CJudraAttack& a) { return a.athe[0]; }
inline int32_t HpGain(const CJudraAttack& a) { return a.athe[1]; }
inline int32_t VersusValue(const CJudraAttack& a) { return a.atge[0]; }
inline int32_t GuardDamage(const CJudraAttack& a) { return a.atge[1]; }
inline int32_t HitMark(const CJudraAttack& a) { return a.atsn; }
inline int32_t RecoveryTime(const CJudraAttack& a) { return a.atsu; }
inline int32_t BoundEffect(const CJudraAttack& a) { return a.atkk; }
inline int32_t HitLevel(const CJudraAttack& a) { return a.atsp; }
inline int32_t AttackerStopLevel(const CJudraAttack& a) { return a.atsa; }
inline int32_t ShieldClass(const CJudraAttack& a) { return a.aths; }
inline int32_t GuardPercent(const CJudraAttack& a) { return a.atht; }
inline int32_t StunPercent(const CJudraAttack& a) { return a.atsh; }
inline int32_t FirstHitStun(const CJudraAttack& a) { return a.atrf; }
inline int32_t ComboRateByte(const CJudraAttack& a) { return a.athh; }
inline int32_t HitStopOverride(const CJudraAttack& a) { return a.atgn; }
inline int32_t GuardHitStop(const CJudraAttack& a) { return a.atbc; }
inline int32_t ComboTime(const CJudraAttack& a) { return a.atat; }
inline int32_t SwingGain(const CJudraAttack& a) { return a.atam; }
inline int32_t StartCorrection(const CJudraAttack& a) { return a.atca; }
inline int32_t MinimumPercent(const CJudraAttack& a) { return a.atab; }
inline int32_t Proration(const CJudraAttack& a) { return a.c0; }
inline int32_t ProrationSoftening(const CJudraAttack& a) { return a.c1; }
inline int32_t StarterProration(const CJudraAttack& a) { return a.c2; }

} // namespace attack

// The training menu and the current lesson as the hit reads them (their least form: a versus
// battle's values; the training and lesson screens set them).
struct HIT_TRAINING_SETTINGS {
    int32_t koSetting = 1;         // 0: hits never knock out in training
    int32_t counterHitSetting = 0; // 1-4, see CounterSettingToValue
    int32_t autoGuardSetting = 0;  // 0 off, 1 on, 2 random
    int32_t damageOff = 0;         // training: hits take no health
    int32_t lessonKoAllowed = 1;   // lessons: 0 keeps hits from knocking out
    int32_t lessonCounterHit = 0;  // lessons: the lesson's counter-hit setting
    int32_t lessonForceCounter = 0;
};
HIT_TRAINING_SETTINGS& HitTrainingSettings();

struct HIT_RECORD {
    const CJudraAttack* attack = nullptr;
    int32_t stance = 0;
    int32_t guardResult = 0;
    int32_t vector = -1;
    int32_t floatFlag = 0;
    int32_t groundFlag = 0;
    int32_t armourVector = 0;
    int32_t mayKo = 0;
    int32_t damage = 0;
    int32_t versusPart = 0;
    int32_t hpGain = 0;
    int32_t counterValue = 0;
    int32_t counterBefore = 0;
    int32_t targetHitStop = 0;
    int32_t attackerHitStop = 0;
    int32_t shieldKind = 0;
    int32_t armourBreak = 0;
    std::array<int32_t, 3> callerWords{};
    int32_t hitPathMark = 0;
};

// Whether a vector status gives the target a reaction: its step 0 has a hit pattern number above
// 0, or that number is 0 and the target's pattern table has its hit pattern name.
bool HasHitReaction(const CHARA_DATA& target, int32_t vector);
// Fills the builder's fields of `rec` (attack, stance and guard result set by the caller).
void BuildHitRecord(HIT_RECORD& rec, CHARA_DATA& target, CHARA_DATA& attacker);

namespace chara {
// Forwards to the owning player's skill buffers; false without one.
bool HasRepeatedPattern(const CHARA_DATA& o, int32_t pattern, int32_t serial);
bool HasUsedMove(const CHARA_DATA& o, const std::string& name);
} // namespace chara
