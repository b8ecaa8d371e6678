// Hit detection: once per battle frame, which attacks touch which fighters. Every touching attack
// is recorded as a pending hit on its target (at most 8 a frame); the hit application of the next
// frame consumes them. The same box machinery answers the scripts' box queries.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "base/bytestream.h"
#include "code/btlfunc/hits/btlhitstate.h"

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

// Image: count, filter bits, catch mark, then each hit (attacker, overlap, attack record).
void SavePendingHits(bytes::ByteWriter& out, const PENDING_HITS& p);
// False for a corrupt image (a count above 8 or a short record).
bool LoadPendingHits(bytes::ByteReader& in, PENDING_HITS& p);

// The pending hits of a fighter of the current battle; null for other objects.
PENDING_HITS* PendingHitsOf(const CHARA_DATA& o);
int PendingHitCount(const CHARA_DATA& o);

int BuildAttackRects(const CHARA_DATA& o, std::vector<ATTACK_RECT>& out);
bool FindBodyBoxOverlap(const std::vector<ATTACK_RECT>& rects, const CHARA_DATA& target, int firstSlot, int slotCount,
                        WORLD_RECT& out);
bool IsPointInAttackRects(const std::vector<ATTACK_RECT>& rects, const CHARA_DATA& target);
uint32_t GetHitFilter(const CHARA_DATA& attacker, const CHARA_DATA& target);
int CanHitTarget(const CHARA_DATA& attacker, const CJudraAttack& data, const CHARA_DATA& target);
bool IsHitAllowedByState(const CHARA_DATA& attacker, const CHARA_DATA& target);
void DetectHits(CHARA_DATA& attacker, std::span<CHARA_DATA* const> fighters);
void DetectCatchHits(CHARA_DATA& attacker, std::span<CHARA_DATA* const> fighters);
// The scripts' box query: the first object whose boxes of otherKind touch self's boxes of ownKind.
CHARA_DATA* FindTouchingObject(CHARA_DATA& self, int ownKind, int otherKind, int sideMode, int sets, int condition);
// Scores a hit's damage for the attacker's side (bonus points, capped to 0 .. 999,999,999) and
// returns the score; 0 where nothing is scored (versus battles, TrainingAC, an extra round, outside
// the fight, a computer attacker).
int32_t AddDamageScore(CHARA_DATA& attacker, int32_t damage);
