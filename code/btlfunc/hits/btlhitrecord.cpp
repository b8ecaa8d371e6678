/*
 * Turns an attack, a stance and a guard result into the values one applied hit uses.
 * BuildHitRecord settles whether the guard holds, fills the record through HitPath or GuardPath,
 * then derives shield kind, hit-stop and knock-out permission from what that path left. Building
 * also changes the battle: the hit path can set the target's counter byte, add to its used
 * patterns and raise the attacker side's counter-hit count, so a second build for the same hit may
 * give a different result.
 */
#include "code/btlfunc/hits/btlhitrecord.h"

#include <algorithm>

#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btlfightstate.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/hits/btlattackflags.h"

namespace attack {

StanceEntry HitEntry(const CJudraAttack& a, int stance)
{
    // The range check protects the vectors index. The empty entry has vector 0, not -1, so it
    // still names a vector status.
    if (stance < 0 || stance > 2) return {};
    return {a.vectors[stance].a, a.vectors[stance].b};
}

StanceEntry GuardEntry(const CJudraAttack& a, int stance)
{
    if (stance < 0 || stance > 2) return {};
    return {a.vectors[stance].c, a.vectors[stance].d};
}

} // namespace attack

HIT_TRAINING_SETTINGS& HitTrainingSettings()
{
    static HIT_TRAINING_SETTINGS settings;
    return settings;
}

bool HasHitReaction(const CHARA_DATA& target, int32_t vector)
{
    // Turns away the -1 and -2 markers before the cast to unsigned would make them huge indices.
    if (vector < 0) return false;
    const BTLVECTORSTEP* s = GetVectorStep(uint32_t(vector), 0);
    if (!s) return false;
    if (s->hitPatternNumber > 0) return true;
    return s->hitPatternNumber == 0 && chara::FindPatternByName(target, s->hitPatternName) > 0;
}

namespace chara {

bool HasRepeatedPattern(const CHARA_DATA& o, int32_t pattern, int32_t serial)
{
    const PLAYER_DATA* p = o.GetRootPlayer();
    return p && p->usedPatterns.ContainsOtherSecond({pattern, serial});
}

bool HasUsedMove(const CHARA_DATA& o, const std::string& name)
{
    const PLAYER_DATA* p = o.GetRootPlayer();
    return p && p->usedMoves.Contains(name);
}

} // namespace chara

namespace {

// Armour needs an active, non-zero override on a fighter; any non-zero armourSuppress switches it
// off even then.
bool ArmourRuns(const CHARA_DATA& target)
{
    const PLAYER_DATA* p = target.GetRootPlayer();
    return p && p->IsFighter() && p->overrides.superArmour.Active() && p->overrides.superArmour.value != 0 &&
           p->armourSuppress == 0;
}

void GuardPath(HIT_RECORD& rec, const CJudraAttack& a, const CHARA_DATA& attacker)
{
    rec.counterValue = rec.mayKo = rec.hpGain = rec.damage = 0;
    // Only guard result 1 reads a guard entry below; other guarded results keep -1, meaning no
    // knock-back vector.
    rec.vector = -1;
    rec.floatFlag = rec.groundFlag = 0;
    const auto& o = attacker.overrides;
    // A guarded hit deals no damage unless one of these three conditions holds. The chip override
    // only opens the way here: the attack's full damage is stored, not the override's value.
    if ((o.damageSourceMode.Active() && o.damageSourceMode.value != 0) || (AttackFlags(a) & kAtkFlagHpCut) ||
        o.chipDamage.Active())
        rec.damage = attack::Damage(a);
    if (rec.guardResult == 1) {
        const attack::StanceEntry e = attack::GuardEntry(a, rec.stance);
        rec.vector = e.vector;
        rec.floatFlag = (e.flags & kStanceEntryFloat) ? 1 : 0;
        rec.groundFlag = (e.flags & kStanceEntryGround) ? 1 : 0;
    }
}

void HitPath(HIT_RECORD& rec, const CJudraAttack& a, CHARA_DATA& target, CHARA_DATA& attacker)
{
    rec.hitPathMark = 1;
    const uint32_t flags = AttackFlags(a);
    // A target already in knock-back is treated as airborne unless its running step is a ground
    // vector. This must come before the hit entry is read, since the stance picks the entry.
    if (chara::IsInKnockBack(target)) {
        const BTLVECTORSTEP* run = chara::RunningStep(target);
        if (!run || !(run->flags & kStepIsGroundVector)) rec.stance = 1;
    }
    rec.mayKo = ((flags & kAtkFlagNoKo) || (AttackCatchByte(a) & kCatchType)) ? 0 : 1;
    rec.versusPart = CalcVersusPart(attacker, target, attack::Damage(a), attack::VersusValue(a));
    rec.damage = attack::Damage(a);
    rec.hpGain = attack::HpGain(a);
    rec.counterValue = rec.counterBefore = target.counterHitByte;

    const bool free = !chara::IsInKnockBack(target) && !target.held;
    const HIT_TRAINING_SETTINGS& t = HitTrainingSettings();
    // Training and lesson settings only fill in a counter when the target has none and is neither
    // in knock-back nor held.
    if (rec.counterValue == 0 && free && IsTrainingBattle()) rec.counterValue = CounterSettingToValue(t.counterHitSetting);
    if (rec.counterValue == 0 && free && IsTutorialOrSkillTraining()) {
        const int32_t s = t.lessonForceCounter ? 1 : t.lessonCounterHit;
        // Lesson settings are remapped first: 1 (or a forced counter) becomes 2, 2 becomes 4, and
        // other values pass unchanged.
        rec.counterValue = CounterSettingToValue(s == 1 ? 2 : s == 2 ? 4 : s);
    }
    // Written before the no-counter flag clears the record's value, so the target's byte is set
    // even when this hit itself does not count as a counter.
    if (target.counterHitByte == 0 && rec.counterValue != 0) target.counterHitByte = uint8_t(rec.counterValue);
    if (flags & kAtkFlagNoCounter) rec.counterValue = 0;

    const attack::StanceEntry e = attack::HitEntry(a, rec.stance);
    rec.vector = e.vector;
    rec.floatFlag = (e.flags & kStanceEntryFloat) ? 1 : 0;
    rec.groundFlag = (e.flags & kStanceEntryGround) ? 1 : 0;

    if (rec.counterValue != 0) {
        if (flags & kAtkFlagChgCounterVec) {
            const BTLVECTORSTATUS* s = GetVectorStatus(uint32_t(rec.vector));
            if (s && s->counterhit_vector >= 0) {
                rec.vector = s->counterhit_vector;
                rec.groundFlag = 0;
            }
        }
        // Reached only with the value left after the no-counter flag, so hits carrying that flag
        // are not counted.
        ++GetPcInfo(attacker.side & 1).counterHits;
    }

    bool record = true;
    if (const BTLVECTORSTATUS* s = GetVectorStatus(uint32_t(rec.vector))) {
        int32_t r = s->reflexhit_vector;
        bool applies = (flags & kAtkFlagChgReflexHitVec) != 0;
        // An offset of 10000 marks a vector that applies without the attack flag: 10025 gives
        // vector 25 always, while plain 25 needs the flag. Either way the pattern must be a
        // repeated one.
        if (r >= 10000) {
            r -= 10000;
            applies = true;
        }
        if (applies && r >= 0 && chara::HasRepeatedPattern(target, attacker.player.pattern, attacker.player.reserved)) {
            rec.vector = r;
            rec.groundFlag = 0;
            record = false;
        }
    }
    // The status is fetched again because the vector may just have been replaced; the down vector
    // therefore comes from the replacement.
    if (const BTLVECTORSTATUS* s = GetVectorStatus(uint32_t(rec.vector))) {
        if (s->downhit_vector >= 0 && chara::IsInKnockBack(target) && target.knockState.words[kBoundWordDown] != 0)
            rec.vector = s->downhit_vector;
    }
    {
        const BTLVECTORSTATUS* s = GetVectorStatus(uint32_t(rec.vector));
        const PLAYER_DATA* tp = target.GetRootPlayer();
        const bool ask = !s || s->hitflag_on || (flags & kAtkFlagChgHitFlagVec);
        // hitflag_check is a bit index into the player's word, so 5 tests 0x20; the bound of 32
        // keeps the shift defined. A 10000 offset on hitflag_vector is stripped, so 10012 gives
        // 12.
        if (ask && s && s->hitflag_check >= 0 && tp && s->hitflag_check < 32 &&
            (uint32_t(tp->playerWord) >> s->hitflag_check) & 1u) {
            int32_t v = s->hitflag_vector;
            if (v > 9999) v -= 10000;
            if (v >= 0) rec.vector = v;
        }
    }
    // Armour break takes precedence over running armour. Otherwise the chosen vector is kept in
    // armourVector, and -2 with a cleared hitPathMark tells later steps that the hit was absorbed,
    // which also keeps its pattern from being recorded.
    if (flags & kAtkFlagArmorBreak) {
        rec.armourBreak = 1;
    } else if (ArmourRuns(target)) {
        rec.armourVector = rec.vector;
        rec.vector = -2;
        rec.hitPathMark = 0;
    }
    if (record && rec.hitPathMark && rec.vector != -2) {
        if (PLAYER_DATA* tp = target.GetRootPlayer()) tp->usedPatterns.Add({attacker.player.pattern, attacker.player.reserved});
    }
}

} // namespace

void BuildHitRecord(HIT_RECORD& rec, CHARA_DATA& target, CHARA_DATA& attacker)
{
    // Without an attack the record is left exactly as the caller passed it.
    if (!rec.attack) return;
    const CJudraAttack& a = *rec.attack;
    rec.hitPathMark = 0;
    static constexpr uint32_t kStanceBit[3] = {kGuardFlagStand, kGuardFlagAir, kGuardFlagCrouch};
    // Decided before the path is chosen, because a guard result cleared here sends the hit through
    // HitPath.
    if (rec.guardResult == 1 && rec.stance >= 0 && rec.stance <= 2 && !(AttackGuardFlags(a) & kStanceBit[rec.stance]) &&
        !HasHitReaction(target, attack::HitEntry(a, rec.stance).vector))
        rec.guardResult = 0;

    if (rec.guardResult == 0) HitPath(rec, a, target, attacker);
    else GuardPath(rec, a, attacker);

    rec.shieldKind = 0;
    if (target.shieldKind) {
        if (rec.guardResult == 0) rec.shieldKind = 1;
        else if (attack::ShieldClass(a) != 0) rec.shieldKind = 2;
    }
    // Drops a vector the target cannot react to; the armour marker -2 is negative and so survives.
    if (rec.vector >= 0 && !HasHitReaction(target, rec.vector)) rec.vector = -1;

    // Hit-stop: an override, else the preset of the hit level (a level outside the list gives 0).
    const HIT_STOP_LIST* stops = GetHitStopList();
    const uint32_t flags = AttackFlags(a);
    int32_t e = 0, c = 0;
    if (attack::HitStopOverride(a) != 0) {
        e = attack::HitStopOverride(a);
    } else if (const HIT_STOP_ENTRY* entry = stops ? stops->At(attack::HitLevel(a)) : nullptr) {
        e = entry->value;
        c = entry->counterValue;
    }
    // hitPathMark is 0 for guarded and for armoured hits alike, so both take the guard hit-stop,
    // which replaces even an override.
    if ((flags & kAtkFlagGuardStop) && rec.hitPathMark == 0) e = attack::GuardHitStop(a);
    // These flags change the attacker's stop only; the target still gets e. No-hit-stop wins when
    // both are set.
    if (flags & kAtkFlagNoHitStop) {
        rec.attackerHitStop = 0;
    } else if (flags & kAtkFlagAttackStop) {
        const HIT_STOP_ENTRY* entry = stops ? stops->At(attack::AttackerStopLevel(a)) : nullptr;
        rec.attackerHitStop = entry ? entry->value : 0;
    } else {
        rec.attackerHitStop = e;
    }
    rec.targetHitStop = e;
    // A counter uses the preset's counter value if it has one, else 1.3 times the stop in whole
    // numbers: 10 gives 13, 5 gives 6. With an override c stays 0, so the factor applies.
    if (rec.counterValue != 0) rec.targetHitStop = c != 0 ? c : e * 13 / 10;

    // This step can only withdraw the permission the hit path gave; guarded hits arrive with 0
    // already.
    if (rec.mayKo) {
        const HIT_TRAINING_SETTINGS& t = HitTrainingSettings();
        if ((IsTrainingBattle() && t.koSetting == 0) || (IsTutorialOrSkillTraining() && t.lessonKoAllowed == 0) ||
            !target.IsFighter() || !IsSideActivePlayer(target))
            rec.mayKo = 0;
    }
}
