/*
 * Scales a hit's damage along one of three exclusive paths chosen by the mode flags: guard break,
 * plain guard or open hit. Guarded values skip the combo and posture rates, and only the open path
 * can change the side's combo state. Every step divides by itself, so truncation depends on the
 * order.
 */
#include "code/btlfunc/hits/btlcomboscale.h"

#include <algorithm>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscripthost.h"

namespace {

int32_t PostureRate(const CHARA_DATA& t)
{
    const bool down = chara::IsInKnockBack(t) && t.knockState.words[kBoundWordDown] != 0;
    return GetBattleInfo().PosturePercent(down, chara::PositionStatus(t));
}

}  // namespace

int32_t ScaleHitValue(BATTLE_VALUE_RECORD& rec, int32_t& value, bool commit)
{
    CHARA_DATA* t = rec.target;
    CHARA_DATA* a = rec.attacker;
    const bool guard = (rec.modeFlags & kValueModeGuard) != 0;
    if (guard && (rec.modeFlags & kValueModeGuardBreak)) {
        if (t && a) {
            // Without an active override the rate is 0 and so is the value; CalcDamage then lifts
            // it to 1.
            const int32_t rate = a->overrides.damageSourceMode.Active() ? a->overrides.damageSourceMode.value : 0;
            value = value * rate / 100;
        }
        return value;
    }
    if (guard) {
        value >>= 3;
        if (t && a) {
            const CHARA_DEFINITION* ad = a->GetCharaDef();
            int32_t p = ad ? ad->scratchDamageValAtk : 100;
            if (a->overrides.chipDamage.Active()) p = p * int32_t(a->overrides.chipDamage.value & 0xFFFF) / 100;
            if (p != 100) value = value * p / 100;
            if (const CHARA_DEFINITION* td = t->GetCharaDef()) value = value * td->scratchDamageValDef / 100;
        }
        return value;
    }
    if (a) {
        COMBO_SUMMARY& s = SideComboSummary(*a);
        // Applied before the rate is read, so it counts for this very hit: rate 90 with correction
        // 80 scales 100 to 72.
        if (rec.startCorrection != 0 && commit) s.ApplyRate(rec.startCorrection, 1, 0, 1);
        value = value * (s.active ? s.rate : 100) / 100;
    }
    if (t) value = value * PostureRate(*t) / 100;
    return value;
}
