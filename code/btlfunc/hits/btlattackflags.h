// The attack record as the hit code reads it: its guard flags, attack flags and catch byte under
// their meanings. The detection, the guard and the hit application all read them.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"

// Guard flags ("_GuardFlag_") and attack flags ("_AtkFlag_") the detection reads.
constexpr uint32_t kGuardFlagStand = 0x1;
constexpr uint32_t kGuardFlagCrouch = 0x4;
constexpr uint32_t kGuardFlagXStand = 0x100;
constexpr uint32_t kGuardFlagXAir = 0x200;
constexpr uint32_t kGuardFlagXCrouch = 0x400;
constexpr uint32_t kGuardFlagXBound = 0x800;
constexpr uint32_t kGuardFlagXGuard = 0x1000;
constexpr uint32_t kGuardFlagXDown = 0x2000;
constexpr uint32_t kGuardFlagXExceptGuard = 0x4000;
constexpr uint32_t kGuardFlagXRemoveBound = 0x10000;
constexpr uint32_t kGuardFlagXRemoveDamage = 0x20000;
constexpr uint32_t kGuardFlagXRemoveDamagePlus = 0x40000;
constexpr uint32_t kGuardFlagNoData = 0x40000000;
constexpr uint32_t kAtkFlagTeamHit = 0x200;
constexpr uint32_t kAtkFlagNotBoxQuery = 0x08;
constexpr uint32_t kExistFlagNoKuraiJudra = 512;
constexpr uint32_t kExistFlagNoAttackJudra = 1024;

// Catch byte bits.
constexpr uint8_t kCatchType = 0x01;
constexpr uint8_t kCatchAtPushBox = 0x02;
constexpr uint8_t kCatchAtPoint = 0x04;
constexpr uint8_t kCatchPassThrowInvincible = 0x08;
constexpr uint8_t kCatchCountsAsStrike = 0x40;

// Fields of the attack record under their meanings.
inline uint32_t AttackGuardFlags(const CJudraAttack& a) { return a.atgd; }
inline uint32_t AttackFlags(const CJudraAttack& a) { return a.atf1; }
inline uint8_t AttackCatchByte(const CJudraAttack& a) { return a.atng; }
