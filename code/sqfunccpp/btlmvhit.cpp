#include "code/sqfunccpp/btlmvhit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/objects/btlmovestatus.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/sqfunccpp/btlmvdata.h"
#include "code/squirrelfunc/sqslotread.h"

using BtlMvFunc::MvHitStatus;

namespace {

CHARA_DATA* MoveHitCurrent() { return BattleStatusStack().Current(); }

constexpr int kValSet = 0, kValGet = 1, kValAdd = 2, kValClear = 3, kValErase = 4, kValCheck = 5;
constexpr uint32_t kDamageFlagBound = 0x80000000u;
constexpr uint32_t kAsFlagGuardRev = 4;
constexpr uint32_t kMoveCodeSpark = 0x800;
constexpr uint32_t kPlayerFlagStandby = 4;
// The owner player's mark that the opponent was in a spark attack when the bound began.
constexpr uint32_t kPlayerFlagSparkAtBound = 0x100;

MvHitStatus FromWords(const HIT_STATUS_WORDS& w)
{
    MvHitStatus s;
    s.Type = w[0];
    s.PosState = w[1];
    s.isDown = w[2];
    s.Count = w[3];
    s.isFirstUpdate = w[4];
    s.isCatchFlag = w[5];
    s.isMoveable = w[6];
    return s;
}

MvHitStatus GetMvHitStatus()
{
    const CHARA_DATA* o = MoveHitCurrent();
    return o ? FromWords(ReadHitStatus(*o)) : MvHitStatus{};
}

// The status the fighter's owner player kept at its last move change; zero for other objects.
MvHitStatus GetMvHitStatusBF()
{
    const CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr || !o->IsFighter()) return {};
    const PLAYER_DATA* p = o->GetRootPlayer();
    return p ? FromWords(p->lastHitStatus) : MvHitStatus{};
}

void ClearHitStatus()
{
    if (CHARA_DATA* o = MoveHitCurrent()) o->contactFlags = 0;
}

// An effect that passes its hit stop to its parent (partner flag bit 2 while it runs) shares the
// hit stop of its linked object on the same side.
CHARA_DATA& HitStopHolder(CHARA_DATA& o)
{
    const TIMED_OVERRIDE<uint8_t>& partner = o.overrides.partner;
    if (!o.IsEffect() || !partner.Active() || (partner.value & 2) == 0) return o;
    CHARA_DATA* linked = ResolveObject(o.linked);
    return linked != nullptr && linked->side == o.side ? *linked : o;
}

int GetHitStop()
{
    CHARA_DATA* o = MoveHitCurrent();
    return o ? HitStopHolder(*o).hitStop : 0;
}

void SetHitStop(int n, int op)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return;
    CHARA_DATA& holder = HitStopHolder(*o);
    int64_t value = n;
    if (op == kValAdd) value += holder.hitStop;
    holder.hitStop = int16_t(std::clamp<int64_t>(value, 0, INT16_MAX));
    if (&holder != o) o->hitStop = 0;
    if (holder.hitStop == 0) {
        holder.overrides.hitThrough = 0;
        holder.hitStopDelay = 0;
    }
}

// Virtual-guard time: a negative n reads it, any other stores its low byte.
int VGuard_Time(int n)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return 0;
    if (n >= 0) o->vguardTime = uint8_t(n);
    return o->vguardTime;
}

void SetMvHitStatus(MvHitStatus status)
{
    if (status.Count != 0) SetHitStop(status.Count, kValSet);
}

// Whether the virtual guard may stay up: a fighter on the ground, not standing by, not held, not
// stopped, able to guard and not in a move that reverses its guard.
int VGuard_CheckKeep()
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr || !o->IsFighter()) return 0;
    const PLAYER_DATA* p = o->GetRootPlayer();
    if (p == nullptr || (p->playerFlags & kPlayerFlagStandby) || chara::PositionStatus(*o) == 1 || o->held) return 0;
    if (Battle().stopList.IsStopped(1, 0)) return 0;
    if (!chara::CanGuard(*o)) return 0;
    if (o->overrides.asFlags.Active() && (o->overrides.asFlags.value & kAsFlagGuardRev)) return 0;
    return o->vguardTime != 0 ? 1 : 0;
}

int CalcHitValue(int n)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return -1;
    o->hitValue = uint8_t(std::clamp<int64_t>(int64_t(o->hitValue) + n, 0, 100));
    return o->hitValue;
}

// Kind 0: the timed value while it runs, else the frame's; 1: the frame's; 2: the timed value or 0.
int InvincibilityFlag(const CHARA_DATA& o, const TIMED_OVERRIDE<uint8_t>& timed, uint32_t CJudraState::*frameValue, int kind)
{
    const int frame = (o.currentFrame && o.currentFrame->state) ? int(o.currentFrame->state->*frameValue) : 0;
    switch (kind) {
    case 0: return timed.Active() ? timed.value : frame;
    case 1: return frame;
    case 2: return timed.Active() ? timed.value : 0;
    default: return 0;
    }
}
int GetInvDefFlag(int kind)
{
    const CHARA_DATA* o = MoveHitCurrent();
    return o ? InvincibilityFlag(*o, o->overrides.defAttribute, &CJudraState::asde, kind) : 0;
}
int GetInvAtkFlag(int kind)
{
    const CHARA_DATA* o = MoveHitCurrent();
    return o ? InvincibilityFlag(*o, o->overrides.atkAttribute, &CJudraState::asat, kind) : 0;
}

// The versus value by the root's health quarter: table 1 (defence) when i is non-zero, else
// table 0 (attack). A definition whose health parts sum below 4 has no quarters: 0.
int GetVsValue_HP(int i)
{
    const CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return 0;
    const CHARA_DEFINITION* def = o->GetCharaDef();
    if (def == nullptr) def = o->GetRootPlayer() ? o->GetRootPlayer()->GetCharaDef() : nullptr;
    if (def == nullptr) return 0;
    const HEALTH_GAUGE g = HealthGaugeOf(*def);
    int64_t sum = 0;
    for (int32_t part : g.parts) sum += std::max(part, 0);
    const int64_t step = sum / 4;
    if (step == 0) return 0;
    const CHARA_DATA* root = o->GetRootPlayer();
    const int64_t health = root ? root->health : o->health;
    const size_t stage = size_t(std::clamp<int64_t>(health / step, 0, 3));
    return i != 0 ? def->vsDefValHp[stage] : def->vsAtkValHp[stage];
}

// Whether the object this one last hit has taken pattern `num` (num >= 0) or this object's
// running pattern (num < 0) in the current combo.
int HitPat_Check(Sqrat::Object args)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const CHARA_DATA* partner = ResolveObject(o->lastHit);
    const PLAYER_DATA* p = partner ? partner->GetRootPlayer() : nullptr;
    if (p == nullptr) return 0;
    const int32_t num = SqGetIntSlot(args, "num", -1);
    if (num >= 0) return p->usedPatterns.ContainsFirst(num) ? 1 : 0;
    return p->usedPatterns.ContainsOtherSecond({o->player.pattern, o->player.reserved}) ? 1 : 0;
}

int UseSkill_Check(Sqrat::Object args)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    const Sqrat::Object name = args.GetSlot("name");
    if (name.GetType() != OT_STRING) return 0;
    return chara::HasUsedMove(*o, name.Cast<std::string>()) ? 1 : 0;
}

int SetJud6LayerMask(Sqrat::Object args)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr || args.GetType() != OT_TABLE) return 0;
    o->overrides.layerMask = uint8_t(uint16_t(SqGetIntSlot(args, "val", 0)));
    return 1;
}

int DamageFlag_IsBound()
{
    const CHARA_DATA* o = MoveHitCurrent();
    return o && (o->overrides.flagWord & kDamageFlagBound) ? 1 : 0;
}

// The damage-flag word, usable only while its bound mark (bit 31) is set.
int DamageFlag_Func(int a, int op)
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return 0;
    uint32_t& word = o->overrides.flagWord;
    if (!(word & kDamageFlagBound)) return 0;
    const uint32_t bits = uint32_t(a);
    switch (op) {
    case kValSet: word = bits | kDamageFlagBound; break;
    case kValAdd: word |= bits; break;
    case kValClear: word = kDamageFlagBound; break;
    case kValErase: word &= ~bits; break;
    case kValCheck: return (word & bits) ? 1 : 0;
    case kValGet:
    default: break;
    }
    return int(word);
}

// The nearest enemy's fighter is in a move that counts as a spark attack.
bool OpponentInSpark(const CHARA_DATA& o)
{
    const CHARA_DATA* enemy = FindNearestEnemy(o, 0, 0);
    const PLAYER_DATA* p = enemy ? enemy->GetRootPlayer() : nullptr;
    return p && p->currentMove.words[CMvRequest::kSparkAttackWord] != 0;
}

bool FullyInvincible(const CHARA_DATA& o)
{
    const auto& t = o.invincibility;
    return std::max(t[0], t[2]) != 0 && std::max(t[1], t[3]) != 0;
}

int CheckSurge_BoundInit()
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return 0;
    PLAYER_DATA* p = o->GetRootPlayer();
    const bool spark = OpponentInSpark(*o);
    int32_t& code0 = o->currentMove.words[CMvRequest::kMoveCodeWord];
    if (spark) code0 |= int32_t(kMoveCodeSpark);
    if (chara::IsInKnockBack(*o) && o->knockState.words[kBoundWordStep] == 0) {
        if (p) p->playerFlags = spark ? (p->playerFlags | kPlayerFlagSparkAtBound) : (p->playerFlags & ~kPlayerFlagSparkAtBound);
    } else if (p && (p->playerFlags & kPlayerFlagSparkAtBound)) {
        code0 |= int32_t(kMoveCodeSpark);
    }
    return 1;
}

int CheckSurge_IsNGStatus()
{
    CHARA_DATA* o = MoveHitCurrent();
    if (o == nullptr) return 0;
    if (o->surgeByte) return 1;
    if (chara::IsInKnockBack(*o)) {
        if (o->guardFlag) return 0;
        const PLAYER_DATA* p = o->GetRootPlayer();
        const bool sparkMove = p && p->currentMove.words[CMvRequest::kSparkMoveWord] != 0;
        return (sparkMove || OpponentInSpark(*o)) ? 1 : 0;
    }
    if (FullyInvincible(*o)) return 0;
    return OpponentInSpark(*o) ? 1 : 0;
}

}  // namespace

void RegisterMoveHitFunctions(Sqrat::Table& t)
{
    t.Func("GetMvHitStatus", &GetMvHitStatus)
        .Func("GetMvHitStatusBF", &GetMvHitStatusBF)
        .Func("SetMvHitStatus", &SetMvHitStatus)
        .Func("ClearHitStatus", &ClearHitStatus)
        .Func("GetHitStop", &GetHitStop)
        .Func("SetHitStop", &SetHitStop)
        .Func("VGuard_Time", &VGuard_Time)
        .Func("VGuard_CheckKeep", &VGuard_CheckKeep)
        .Func("CalcHitValue", &CalcHitValue)
        .Func("GetInvDefFlag", &GetInvDefFlag)
        .Func("GetInvAtkFlag", &GetInvAtkFlag)
        .Func("GetVsValue_HP", &GetVsValue_HP)
        .Func("HitPat_Check", &HitPat_Check)
        .Func("UseSkill_Check", &UseSkill_Check)
        .Func("SetJud6LayerMask", &SetJud6LayerMask)
        .Func("DamageFlag_IsBound", &DamageFlag_IsBound)
        .Func("DamageFlag_Func", &DamageFlag_Func)
        .Func("CheckSurge_BoundInit", &CheckSurge_BoundInit)
        .Func("CheckSurge_IsNGStatus", &CheckSurge_IsNGStatus);
}
