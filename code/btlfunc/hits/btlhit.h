// Hit detection: once per battle frame, which attacks touch which fighters. Every touching attack
// is recorded as a pending hit on its target (at most 8 a frame); the hit application of the next
// frame consumes them. The same box machinery answers the scripts' box queries.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "base/bytestream.h"
#include "code/btlfunc/hits/btlhitstate.h"
#include "code/btlfunc/hits/btlattackflags.h"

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
// The invincibility a hit sees: 10 for a frame of an invincible kind or a long timer (refuses every
// such attack), 1 for a short timer, else 0. Strike: frame kinds 3 and 5, timers 3 and 1; throw:
// frame kinds 4 and 5, timers 4 and 2. An object without a frame counts as strike-invincible.
int GetMutekiState1(const CHARA_DATA& o);
int GetMutekiState2(const CHARA_DATA& o);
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
