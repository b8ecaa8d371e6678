// Guard: whether a character may guard, in which stance it guards an attack (from its stick, or
// for a computer from what the attack allows), and whether an enemy attack is within its guard
// range.
#pragma once

#include <cstdint>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/hits/btlguardthreats.h"

// Guard status bits of a frame: standing, crouching, air.
constexpr int kGuardStatusStand = 0x100;
constexpr int kGuardStatusCrouch = 0x200;
constexpr int kGuardStatusAir = 0x400;
// Guard flags that keep a shielding computer from the standing or crouching guard.
constexpr uint32_t kGuardFlagShXStand = 0x80000;
constexpr uint32_t kGuardFlagShXCrouch = 0x200000;
// The guard range of a character without its own.
constexpr int32_t kDefaultGuardRange = 65536;
// The as-flags override's guard-reverse bit ("_AsFlag_GuardRev").
constexpr uint32_t kAsFlagGuardRev = 4;

// Whether the object may guard now: move-able, inverted by the guard-reverse flag.
bool IsGuardOpen(const CHARA_DATA& o, bool moveable);

namespace chara {

int GetGuardStatusBits(const CHARA_DATA& o);
bool CanGuard(const CHARA_DATA& o);
// 0 none, 1 standing, 2 crouching, 3 air. `attacker` may be null.
int GetGuardStance(const CHARA_DATA& o, bool forced, const CHARA_DATA* attacker);
int GetComGuardStance(const CHARA_DATA& o, uint32_t guardFlags, uint32_t extraFlags);
bool IsEnemyAttackNear(const CHARA_DATA& o);

} // namespace chara

// The part of a hit's damage the target can recover; 0 when either side has no definition.
int32_t CalcVersusPart(const CHARA_DATA& attacker, const CHARA_DATA& target, int32_t damage, int32_t attackValue);
// A counter-hit setting of the training menu as a counter value: 1 → 2, 2 → 1, 3 → 0 or 2 and
// 4 → 0 or 1 by one draw of the battle random generator, anything else 0.
int32_t CounterSettingToValue(int32_t setting);

// The training settings the guard reads (their least form: none).
struct GUARD_TRAINING_SETTINGS {
    int32_t guardSetting = 0;      // 3: the dummy never guards unless its second word says so
    int32_t secondGuardWord = 0;   // 2: a shielding dummy keeps the switch rules off
    int32_t autoGuardActive = 0;   // set per target by the hit application
};
GUARD_TRAINING_SETTINGS& GuardTrainingSettings();
