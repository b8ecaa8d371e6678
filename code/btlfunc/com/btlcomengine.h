// The battle engine's readings of a fighter that the computer opponent decides on.
#pragma once

#include <cstdint>

class CHARA_DATA;

namespace comengine {

bool MayActFreely(const CHARA_DATA& o);
bool IsHeld(const CHARA_DATA& o);
bool InReaction(const CHARA_DATA& o);
bool InGuardReaction(const CHARA_DATA& o);
bool InHitStop(const CHARA_DATA& o);
// 0 standing, 1 air, 2 crouching; -1 without a frame.
int PositionKind(const CHARA_DATA& o);
// The current frame's invincibility kind (3 strike, 4 throw, 5 both; 0 without a frame).
int FrameInvincibilityKind(const CHARA_DATA& o);
// The status block's state bits and position bits of a character.
int16_t StateBits(const CHARA_DATA& o);
// The computer's invincibility reading of kind 1 (strike) or 2 (throw): 0 out of play or in hit
// stop; otherwise 10 for an invincible frame or the long timer, 1 for the short timer, else 0.
int16_t ComInvincibility(const CHARA_DATA& o, int kind);
int16_t PositionBits(const CHARA_DATA& o);
// Nearest enemy by 2-D distance, null when none.
CHARA_DATA* NearestEnemy(const CHARA_DATA& o);
// Whether a normal (kind 1) or special (kind 2) cancel is open now.
bool CancelOpen(const CHARA_DATA& o, int kind);
// Whether the character may recover now (0 none).
int32_t RecoveryWindow(CHARA_DATA& o);
// The engine's round state: a round-end code set, the round-start phase 2 (the battle's round
// intro word reads 2: the round is set up and its call not yet released; the computer then decides
// and presses nothing), the control disabled.
bool RoundDecided();
bool RoundStartPhase2();
bool ControlDisabled(const CHARA_DATA& o);
// Guard readings: whether the character can guard in its present state, whether guarding is
// blocked this frame, whether it holds a guard posture.
bool CanGuardNow(const CHARA_DATA& o);
bool GuardBlocked(const CHARA_DATA& o);
bool HoldsGuardPosture(const CHARA_DATA& o);
// Battle mode and play kind of the running battle.
int32_t BattleMode();
int32_t PlayKind();
bool IsTraining();
int32_t LocalSide();
// One draw of the battle's random generator, 0..n-1.
int32_t NextBelow(int32_t n);
// The fighter record of a player slot, null outside 0-11; a fighter's slot, -1 when it is none.
CHARA_DATA* PlayerOfSlot(int32_t slot);
int32_t SlotOf(const CHARA_DATA* o);

// From the mode front end: the computer level (0-4), the human side's stage count on its route
// (-1 outside an arcade-like single play), and a lesson's level change.
int32_t ComLevel();
int32_t ComStageCount(int32_t battleMode, int32_t playKind, int32_t localSide);
void SetRulesComLevel(int32_t level);

}  // namespace comengine
