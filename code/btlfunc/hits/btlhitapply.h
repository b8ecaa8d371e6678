// Hit application: at the start of each battle frame the pending hits of the last frame's
// detection take effect. One guard decision per target covers all its hits; then each hit in turn
// deals its damage, scales the combo, sets hit-stop and the knock-back vector, places its mark,
// plays its sound, feeds the gauges and the score, and hands an impact record to both characters'
// scripts ("AttackImpact" on the attacker, "DamageImpact" on the target).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/hits/btlhitservices.h"

// Impact flags ("_ImpactFlag_").
constexpr int32_t kImpactIsBound = 1;
constexpr int32_t kImpactIsGuard = 2;
constexpr int32_t kImpactIsCapture = 16;
constexpr int32_t kImpactIsFirstAttack = 32;
constexpr int32_t kImpactIsDangerHp = 64;
constexpr int32_t kImpactIsCounter = 128;
constexpr int32_t kImpactIsBoundOld = 256;
constexpr int32_t kImpactIsSuperArmor = 512;
constexpr int32_t kImpactIsHitNoPlus = 1024;

// The record the scripts' "AttackImpact" and "DamageImpact" receive (the scripts' hit impact
// class reads it field for field).
struct HIT_IMPACT_RECORD {
    int16_t result = 0;       // 1 guarded, 2 hit, 4 clash
    int16_t stance = 0;       // 0 standing, 1 air, 2 crouching
    int32_t guardFlags = 0;   // the attacker's guard flags; 0x40000000 without attack data
    int16_t catchByte = 0;
    int16_t guardResult = 0;  // the target's guard stance at the call: 0 none, 1 stand, 2 crouch, 3 air
    int16_t shieldKind = 0;
    int16_t firstHitBonus = 0;
    int16_t counterValue = 0;
    int16_t counterBefore = 0;
    int16_t vector = 0;       // -1 none, -2 armour
    int16_t spare = 0;
    int32_t flags = 0;
};
static_assert(sizeof(HIT_IMPACT_RECORD) == 28);

// System sound of a landed hit ("normal_se" number 131).
constexpr int32_t kHitSoundNumber = 131;
// The camera shake of a hit level for "_AtkFlag_HitYure": no level shakes.
constexpr int32_t kHitLevelShake = 0;

// The current battle's hit application neighbours: one of its services (BATTLE_SERVICES::hits),
// the least forms (btlhitservices.h) until the battle's set-up connects its own.
IHitApplicationServices& HitApplicationServices();

void ResolveHits();
void ApplyPendingHits(CHARA_DATA& target);
int UpdateComboScaling(CHARA_DATA& target, CHARA_DATA& attacker, const CJudraAttack& data);
// Seizing: TryCatchObject refuses (0) a target already held or guarding, a holder that holds or is
// knocked back; CatchObject always seizes (1).
int TryCatchObject(CHARA_DATA& holder, CHARA_DATA& target);
int CatchObject(CHARA_DATA& holder, CHARA_DATA& target);
// The mark of a hit at the attacker's hit point: the Guard entry (GuardEx when the attacker
// shields) for a guarded hit, else the List entry of the attack's mark number unless the attack is
// a catch. A mark number outside the list shows nothing.
void RegisterHitVisuals(CHARA_DATA& target, CHARA_DATA& attacker, const HIT_RECORD& rec);
void PlayHitSound();
