/*
 * Turns a landed hit or guard into special gauge for both sides. ApplyHitGaugeGain works out a
 * base amount per side from the damage and the attacker's definition, corrects it by the battle
 * info and the combo, and hands it to AddSpGauge, which applies the gain rates and writes to the
 * gauge of the side's active fighter. An object with an owner is resolved to it first, so it reads
 * its owner's marks. The finish lookups at the end take the same step to reach the owner's finish
 * list.
 */
#include "code/btlfunc/hits/btlgaugegain.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/objects/btlside.h"

int32_t& SpGainDisabled() { return Battle().spGainDisabled; }

namespace {

// Follows one owner link only. An owner that does not resolve falls back to the object itself, so
// there is always a result, and it is writable because AddSpGauge changes the gauge it reaches
// this way.
CHARA_DATA& OwnerOrSelf(const CHARA_DATA& o)
{
    CHARA_DATA* owner = o.owner ? ResolveObject(o.owner) : nullptr;
    return owner ? *owner : const_cast<CHARA_DATA&>(o);
}

// The definition's gain rates for the object's skill level (levels outside 0-31 count as 0).
const std::array<int32_t, 5>& RateGroup(const CHARA_DEFINITION& def, const CHARA_DATA& o)
{
    const int32_t level = (o.skillLevel >= 0 && o.skillLevel < 32) ? o.skillLevel : 0;
    return def.levels[size_t(level)];
}

// The base gain for a rate: the blended damage scaled by the rate, 0 for a rate not above 0.
int32_t BaseGain(int32_t rate, bool hit, int32_t a, int32_t b, int32_t h, int32_t c)
{
    if (rate <= 0) return 0;
    int64_t g = b;
    if (hit && h != 0) {
        // With c of at least 1 the damage is scaled by 100 / c before the blend: a 200, b 1000, h
        // 40 and c 50 give bp 2000 and g (8000 + 120000) / 100 = 1280, so a rate of 50 gains 640.
        // A c below 1 leaves b as it is, which also keeps the division off zero.
        const int64_t bp = c < 1 ? b : int64_t(b) * 100 / c;
        g = (int64_t(a) * h + (100 - h) * bp) / 100;
    }
    return int32_t(int64_t(rate) * g / 100);
}

} // namespace

bool GaugeLimitMark(const CHARA_DATA& o) { return OwnerOrSelf(o).gauge.timer1 != 0; }
bool GaugeBlockMark(const CHARA_DATA& o) { return OwnerOrSelf(o).gauge.timer2 != 0; }

int32_t AddSpGauge(CHARA_DATA& o, int32_t amount, bool applyRates)
{
    if (SpGainDisabled()) return 0;
    CHARA_DATA& p = OwnerOrSelf(o);
    CHARA_DATA* t = GetSideActivePlayer(&p);
    if (!t) t = &p;
    if (applyRates && amount > 0) {
        // The object's own rates first, each only when it is set.
        int64_t a = amount;
        // Each step truncates, so the order counts: 5 with rates 50 and 200 becomes 2, then 4.
        for (int32_t rate : o.gainRates)
            if (rate != 0) a = a * rate / 100;
        amount = int32_t(a);
        if (const CHARA_DEFINITION* def = o.GetCharaDef()) {
            const KXT_GAUGE& k = KxtGauge(p.side);
            if (k.liberate) {
                a = a * def->kxtGainRate1 / 100;
            } else if (k.judgeResult == 1) {
                a = a * def->kxtGainRate2 / 100;
            } else if (k.judgeResult == 3) {
                // Half of the rate's distance from 100: 150 acts as 125, 80 as 90.
                a = a * (((def->kxtGainRate2 - 100) >> 1) + 100) / 100;
            }
            amount = int32_t(a);
        }
    }
    CHARA_DATA& holder = OwnerOrSelf(*t);
    // The gauge applies its percent rate to gains only.
    const int32_t size = int32_t(std::min<int64_t>(std::llabs(int64_t(amount)), INT32_MAX));
    // The size is a magnitude and the sign travels as the second argument. Widening before the
    // absolute value lets INT32_MIN end as INT32_MAX instead of overflowing.
    return holder.gauge.Add(size, amount < 0 ? 1 : 0, true);
}

void ApplyHitGaugeGain(HIT_GAIN_RECORD& rec, CHARA_DATA& defender, CHARA_DATA& attacker)
{
    if (!rec.attack) return;
    if (defender.IsFighter() && IsStandbyPartner(defender)) return;
    const bool hit = rec.guardResult == 0;
    const int32_t a = attack::GuardDamage(*rec.attack);
    const int32_t b = hit ? rec.damage : a;
    const CHARA_DEFINITION* def = attacker.GetCharaDef();
    const COMBO_SUMMARY& combo = SideComboSummary(attacker);
    int32_t c = 0;
    if (def && combo.rateStepCount >= def->gainComboThreshold)
        c = int32_t(int64_t(combo.extraValue) * def->gainComboPercent / 100);

    // Without a definition both sides start from the plain damage value.
    int32_t e = b, g2 = b;
    if (def) {
        // The row is the attacker's for both sides: entries 0 and 1 are its own rates on hit and
        // on guard, 2 and 3 the defender's. Entry 4 belongs to GetSkillLevelScale.
        const auto& r = RateGroup(*def, attacker);
        e = BaseGain(hit ? r[0] : r[1], hit, a, b, def->gainBlendPercent, c);
        g2 = BaseGain(hit ? r[2] : r[3], hit, a, b, def->gainBlendPercent, c);
    }
    const BATTLE_INFO& info = GetBattleInfo();
    e = info.AttackerGainCorrect(e, !hit, GaugeLimitMark(attacker));
    if (e != 0) rec.attackerGain = AddSpGauge(attacker, e, true);

    // Tested after the attacker has its gain, so a block on the defender stops only the defender's
    // own.
    if (GaugeBlockMark(defender)) return;
    // Scaling a damage of 0 would give nothing, so that case takes a flat value instead.
    int64_t l = hit ? (b != 0 ? int64_t(g2) * info.SPX_DamagePlusVal / 100 : info.SPX_DamagePlusZero)
                    : (b != 0 ? int64_t(g2) * info.SPX_GuardPlusVal / 100 : info.SPX_GuardPlusZero);
    if (GaugeLimitMark(defender)) l = l * info.SPX_LimitVal_Defence / 100;
    // The corrections follow each other: 200 at 80 percent is 160, then at 50 percent 80. A
    // combo's first hit skips the rate correction, and the flat values skip both.
    if (b > 0 && combo.active) {
        if (combo.hits > 1) l = l * info.PlusCorrectPercent(combo.rate) / 100;
        l = l * info.ComboTimePercent(combo.comboFrames) / 100;
    }
    if (l != 0) rec.defenderGain = AddSpGauge(defender, int32_t(l), true);
}

int32_t GetSkillLevelScale(const CHARA_DATA& o)
{
    const CHARA_DEFINITION* def = o.GetCharaDef();
    // Level 0 gives 1 here, although RateGroup reads row 0 for it.
    if (o.skillLevel < 1 || o.skillLevel >= 32 || !def) return 1;
    return std::max(1, def->levels[size_t(o.skillLevel)][4]);
}

namespace {

// The finish list of the object's root fighter (null when it is no loaded fighter).
const CBtlFinishList* RootFinishList(const CHARA_DATA& o)
{
    CHARA_DATA& root = OwnerOrSelf(o);
    if (root.GetKind() != 1 || !root.GetCharaDef()) return nullptr;
    // The kind test above makes this cast valid. The fighter keeps ownership of the list.
    return static_cast<const PLAYER_DATA&>(root).finishList.get();
}

FINISH_ENTRY FindFinish(const CHARA_DATA& o, const std::string& name, int32_t type)
{
    const CBtlFinishList* list = RootFinishList(o);
    return list ? list->Find(name.c_str(), type) : FINISH_ENTRY{};
}

} // namespace

FINISH_ENTRY GetFinishEntryByPattern(const CHARA_DATA& o)
{
    // A name that fills its whole array has no terminator, so the length is capped at the array
    // size.
    const std::string name = o.currentPattern ? std::string(o.currentPattern->name, strnlen(o.currentPattern->name, sizeof o.currentPattern->name)) : std::string();
    return FindFinish(o, name, 1);
}

FINISH_ENTRY GetFinishEntryByMove(const CHARA_DATA& o)
{
    return FindFinish(o, o.currentMove.name, 0);
}

int32_t GetFinishNoAnnounce(const CHARA_DATA& o)
{
    if (!RootFinishList(o)) return 0;
    const std::string move(o.currentMove.name);
    const int32_t byMove = move.empty() ? 0 : GetFinishEntryByMove(o).noAnnounce;
    // A nonzero value from the move's entry wins; the pattern is asked only when the move gave 0.
    if (byMove != 0 || !o.currentPattern) return byMove;
    return GetFinishEntryByPattern(o).noAnnounce;
}
