/*
 * Answers the computer opponent's questions about a fighter and the running battle. Most functions
 * are thin readings of the character record or the shared battle object; StateBits and
 * PositionBits combine several of them into masks. Apart from NextBelow, which draws from the
 * battle's random generator, the code here assigns nothing to battle state itself.
 */
#include "code/btlfunc/com/btlcomengine.h"

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/com/btlcom.h"
#include "code/btlfunc/rounds/btlroundflowstate.h"
#include "code/btlfunc/world/btlfightstate.h"

namespace comengine {

bool MayActFreely(const CHARA_DATA& o) { return chara::IsMoveAble(o); }
bool IsHeld(const CHARA_DATA& o) { return o.held != 0; }
bool InReaction(const CHARA_DATA& o) { return chara::IsInKnockBack(o); }
// The guard word counts only while a reaction is running; outside one its value is ignored.
bool InGuardReaction(const CHARA_DATA& o) { return InReaction(o) && o.knockState.words[kBoundWordGuard] != 0; }
bool InHitStop(const CHARA_DATA& o) { return o.hitStop != 0; }

int PositionKind(const CHARA_DATA& o)
{
    const int p = chara::PositionStatus(o);
    // Anything outside 0 to 2 becomes -1, which PositionBits relies on before shifting.
    return p >= 0 && p <= 2 ? p : -1;
}

int FrameInvincibilityKind(const CHARA_DATA& o)
{
    return o.currentFrame && o.currentFrame->state ? o.currentFrame->state->asys : 0;
}

// Guard, Damage, Attack and Chance exclude one another: a reaction hides an attack, and an attack
// hides Chance. MoveAble, Grapped and HitStop are added independently, so a held fighter in hit
// stop can carry both bits.
int16_t StateBits(const CHARA_DATA& o)
{
    int16_t s = 0;
    if (MayActFreely(o)) s |= comstate::MoveAble;
    if (IsHeld(o)) s |= comstate::Grapped;
    if (InReaction(o)) {
        s |= InGuardReaction(o) ? comstate::Guard : comstate::Damage;
    } else if (o.hitsLeft != 0 && o.currentFrame && o.currentFrame->attack) {
        s |= comstate::Attack;
    } else {
        bool invincible = false;
        for (uint8_t b : o.invincibility) invincible = invincible || b != 0;
        const int kind = FrameInvincibilityKind(o);
        const bool hurtBoxes = o.currentFrame && !o.currentFrame->bodySlots.empty();
        // Chance means open to being hit: no strike, throw or full invincibility on the frame,
        // every invincibility byte zero, and at least one body box.
        if (kind != 3 && kind != 4 && kind != 5 && !invincible && hurtBoxes) s |= comstate::Chance;
    }
    if (InHitStop(o)) s |= comstate::HitStop;
    return s;
}

int16_t ComInvincibility(const CHARA_DATA& o, int kind)
{
    if (chara::IsAbsent(o) || InHitStop(o)) return 0;
    // Any kind other than 1 is read as the throw state.
    return int16_t(kind == 1 ? GetMutekiState1(o) : GetMutekiState2(o));
}

int16_t PositionBits(const CHARA_DATA& o)
{
    const int p = PositionKind(o);
    // Position 2 gives bit value 4, and an unknown position gives no bit instead of a negative
    // shift.
    return p < 0 ? 0 : int16_t(1 << p);
}

CHARA_DATA* NearestEnemy(const CHARA_DATA& o) { return FindNearestEnemy(o, 1, 0); }

bool CancelOpen(const CHARA_DATA& o, int kind) { return CheckCancel(o, kind) != 0; }

int32_t RecoveryWindow(CHARA_DATA& o) { return chara::CanAirRecover(o, true); }

bool RoundDecided() { return Battle().roundFlow.winType != kWinTypeNone; }

bool RoundStartPhase2() { return Battle().roundIntroState == 2; }

bool ControlDisabled(const CHARA_DATA& o)
{
    return Battle().g.CharaMoveMode == kCharaMoveModeDisable || o.inputLock != 0;
}

bool CanGuardNow(const CHARA_DATA& o) { return IsGuardOpen(o, MayActFreely(o)); }
bool GuardBlocked(const CHARA_DATA& o) { return chara::GetGuardStatusBits(o) != 0; }
bool HoldsGuardPosture(const CHARA_DATA& o) { return o.guardFlag != 0; }

int32_t BattleMode() { return Battle().status.battleMode; }
int32_t PlayKind() { return Battle().status.playKind; }
bool IsTraining() { return IsTrainingBattle(Battle()); }
int32_t LocalSide() { return Battle().status.localSide; }
int32_t NextBelow(int32_t n) { return Battle().random.NextBelow(n); }

CHARA_DATA* PlayerOfSlot(int32_t slot)
{
    // The slot range and the existence of a battle are both tested before Battle() is used.
    if (slot < 0 || slot >= kFighterSlots || CurrentBattle() == nullptr) return nullptr;
    return &Battle().Player(slot);
}

int32_t SlotOf(const CHARA_DATA* o)
{
    if (o == nullptr || CurrentBattle() == nullptr) return -1;
    for (int s = 0; s < kFighterSlots; ++s) {
        // Compares addresses, so a copy of a fighter or an object outside the player slots gives
        // -1.
        if (&Battle().Player(s) == o) return s;
    }
    return -1;
}

}  // namespace comengine
