/*
 * Works out the damage of one value record and writes the stages back into it. CalcDamage builds a
 * base that alone decides whether damage is dealt, then sends the value through ScaleHitValue
 * twice, once to commit combo state and once to see whether the minimum took hold. Liberate and
 * break rates are both taken from the scaled damage and added as differences, so they do not
 * multiply each other. Some out fields are written only on some paths, so the record has to start
 * cleared.
 */
#include "code/btlfunc/hits/btldamage.h"

#include <algorithm>

#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlscripthost.h"

void ClearBattleValueRecord(BATTLE_VALUE_RECORD& rec) { rec = BATTLE_VALUE_RECORD{}; }

namespace {

CHARA_DATA* OwnerOf(CHARA_DATA* o)
{
    // An object without an owner, or whose owner no longer resolves, counts as its own owner; only
    // null gives null.
    if (!o) return nullptr;
    CHARA_DATA* owner = o->owner ? ResolveObject(o->owner) : nullptr;
    return owner ? owner : o;
}

int SideIndex(const CHARA_DATA& o) { return o.side & 1; }

// The break-gauge rate of step 13; returns false when no break addition applies at all.
bool BreakRate(const BATTLE_VALUE_RECORD& r, int32_t& rate)
{
    rate = 100;
    if (r.target) {
        const KXT_GAUGE& tg = KxtGauge(SideIndex(*r.target));
        const CHARA_DEFINITION* td = r.target->GetCharaDef();
        if (tg.IsBroken() && td) rate = td->enemyKxtBreakAttackPlusVal;
    }
    CHARA_DATA* u = OwnerOf(r.attacker);
    const CHARA_DEFINITION* ud = u ? u->GetCharaDef() : nullptr;
    if (!ud) return true;
    const PLAYER_DATA* up = u->GetRootPlayer();
    const int32_t h = up && up->modeWord > 0 ? ud->judgeEmpyricWinAttackPlusVal : ud->judgeWinAttackPlusVal;
    const KXT_GAUGE& g = KxtGauge(SideIndex(*u));
    int32_t j = g.judgeResult;
    if (g.breakState == KXT_GAUGE::kLocked) {
        // A locked gauge uses the saved judgement while its timer runs. After that, only the
        // target's rate remains.
        if (g.breakTimer <= 0) return true;
        j = g.savedResult;
    } else if (g.breakState != 0) {
        return false;
    }
    if (j == 1) rate += h - 100;
    else if (j == 3) rate += (h - 100) >> 1;
    return true;
}

} // namespace

int32_t BATTLE_VALUE_RECORD::CalcDamage()
{
    static constexpr std::array<int32_t, 5> kLevelRate{70, 85, 100, 125, 180};
    const BTL_STATUS& status = Battle().status;
    CHARA_DATA* ownerA = OwnerOf(attacker);

    const int32_t level = std::clamp(status.rules.damageLevel, 0, 4);
    // Widened to 64 bits for the product. Truncation can bring small damage to 0: 1 at level 0 is
    // 70 / 100.
    int32_t base = int32_t(int64_t(kLevelRate[size_t(level)]) * damage / 100);

    if (status.battleMode == 0 && status.playKind == 4 && (!attacker || SideIndex(*attacker) != status.localSide)) {
        const BATTLE_PC_INFO& local = GetPcInfo(status.localSide);
        const uint32_t n = local.survivalWins;
        if (n >= 10) {
            const int64_t r = local.survivalCourse == 0 ? 10 : local.survivalCourse == 1 ? 20 : 30;
            // Twelve wins on course 1 add (12 - 9) * 20 * 100 / 1000 = 6 to a base of 100.
            base += int32_t((int64_t(n) - 9) * r * base / 1000);
        }
    }

    int32_t minPart = 0;
    if (minimumPercent > 0) {
        const int32_t h = ownerA ? ownerA->minScaling : 0;
        // A minScaling of 0 means no correction, not a minimum of zero.
        const int64_t m = h != 0 ? int64_t(minimumPercent) * h / 100 : minimumPercent;
        minPart = int32_t(m * base / 100);
    }

    int32_t v = base;
    if (const CHARA_DEFINITION* ad = attacker ? attacker->GetCharaDef() : nullptr)
        v = int32_t(int64_t(v) * ad->attackRate / 100);

    if (PLAYER_DATA* p = attacker ? attacker->GetRootPlayer() : nullptr) {
        if (v != 0 && p->reductionValue != 0) {
            const int64_t pct = (int64_t(p->reductionValue) * 5500 / 10000) / 100;
            // Any reduction takes at least one point, so a value of 1 drops to 0 here.
            const int32_t cut = std::max<int32_t>(int32_t(int64_t(v) * pct / 100), 1);
            v -= cut;
        }
    }
    preScaling = v;

    const bool guardMode = (modeFlags & kValueModeGuard) != 0;
    int32_t a = v;
    ScaleHitValue(*this, a, true);
    if (!guardMode) a = std::max(a, minPart);
    int32_t b = v;
    ScaleHitValue(*this, b, false);
    if (!guardMode) {
        minimumAmount = minPart;
        // `a` has already been raised, so the unclamped `b` tells whether the minimum was needed:
        // 40 at rate 13 gives 5, below a minimum of 20.
        if (b < minPart) minimumApplied = minPart;
    }

    const int32_t s = base == 0 ? 0 : std::max(a, 1);
    scaledDamage = s;
    result = s;
    adjustment = 0;
    extra = 0;
    // Leaves before the press fields and the target's press contact are touched.
    if (base == 0) return 0;

    if (PLAYER_DATA* q = target ? target->GetRootPlayer() : nullptr) {
        if (q->PressWindow() > 0) {
            pressResult = 1;
            pressValue = q->PressWindow();
        } else if (q->PressCooldown() > 0) {
            pressResult = 0;
            pressValue = q->PressCooldown();
        } else {
            pressResult = -1;
            pressValue = 0;
        }
        q->PressContact() = 1;
    }

    if (ownerA && ownerA->gauge.IsDraining()) {
        // ownerA is set only when attacker is, so the pointer is valid. The gauge is the owner's,
        // the rate the attacker's own.
        const CHARA_DEFINITION* ad = attacker->GetCharaDef();
        const int32_t x = ad ? int32_t(int64_t(s) * ad->liberateAttackPlusVal / 100) : s;
        adjustment += x - s;
    }

    int32_t rate = 100;
    if (BreakRate(*this, rate) && rate != 100) adjustment += int32_t(int64_t(s) * rate / 100) - s;

    result += extra + adjustment;
    return result;
}
