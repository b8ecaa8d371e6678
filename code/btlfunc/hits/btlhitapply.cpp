#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/rounds/btllessonmode.h"
#include "code/btlfunc/gauge/battlehud.h"

#include <algorithm>
#include <cstdio>

#include "code/btlfunc/hits/btlcombosummary.h"
#include "code/btlfunc/hits/btldamage.h"
#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlpattern.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/com/btlcomreflexes.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/world/btlfightstate.h"

IHitApplicationServices& HitApplicationServices() { return *Battle().Services().hits; }

// ---- Seizing ----

int CatchObject(CHARA_DATA& holder, CHARA_DATA& target)
{
    CHARA_DATA* owner = ResolveObject(holder.owner);
    (owner ? *owner : holder).linked = target.id;
    holder.linked = target.id;
    holder.linkActive = 1;
    const bool knocked = chara::IsInKnockBack(target) || target.invincibility[1] != 0;
    target.held = holder.objectClass < kObjClassEffectMin ? (knocked ? 9 : 1) : (knocked ? 10 : 2);
    // The target's world position stays: its base moves to the holder, its position the other way.
    const int32_t bx = chara::WorldX(holder), by = chara::WorldY(holder);
    target.posX -= bx - target.baseX;
    target.posY -= by - target.baseY;
    target.baseX = bx;
    target.baseY = by;
    target.overrides.superArmour.Clear();
    target.overrides.hitThrough = 0;
    target.invincibility.fill(0);
    chara::ClearMotion(target);
    target.hitRectCount = 0;
    target.knockState.words[kBoundWordWallSide] = holder.facing;
    holder.vguardTime = target.vguardTime = 0;
    int p = chara::PositionStatus(target);
    if (p < 0) p = 0;
    chara::RecordHitResult(holder, &target, p, 2);
    target.counterHitByte = 0;
    target.stanceCounter = 0;
    target.boundFlag = 0;
    return 1;
}

int TryCatchObject(CHARA_DATA& holder, CHARA_DATA& target)
{
    if (target.linked == holder.id || holder.linked != 0 || target.held || chara::IsInKnockBack(holder) ||
        target.guardFlag)
        return 0;
    return CatchObject(holder, target);
}

// ---- Visuals ----

void PlayHitSound()
{
    if (Battle().roundFlow.koDelay != 0) return;
    HitApplicationServices().PlaySystemSound(kHitSoundNumber);
}

namespace {

constexpr uint8_t kCatchHeldBits = 0x10 | 0x80;

// A mark entry shows the effect its word names (its name is only a label): nothing for an empty
// word; with a limit n, the alternative word once n marks of the word exist (none without one).
void SpawnHitMarkEntry(CHARA_DATA& target, const HIT_MARK& mark, int32_t x, int32_t y)
{
    IHitApplicationServices& s = HitApplicationServices();
    std::string name = mark.word;
    if (name.empty()) return;
    if (mark.limit > 0 && s.CountHitMarks(name) >= mark.limit) {
        if (mark.wordex.empty()) return;
        name = mark.wordex;
    }
    s.SpawnHitMark(target, name, x, y);
}

// The hit point relative to the object, in pixels, mirrored by facing.
void RelativePoint(const CHARA_DATA& o, int32_t wx, int32_t wy, int32_t& x, int32_t& y)
{
    x = (wx - chara::WorldX(o)) / 128;
    y = (wy - chara::WorldY(o)) / 128;
    if (o.facing == 1) x = -x;
}

} // namespace

void RegisterHitVisuals(CHARA_DATA& target, CHARA_DATA& attacker, const HIT_RECORD& rec)
{
    const HIT_MARK_LIST* marks = GetHitMarkList();
    if (!marks || !rec.attack) return;
    int32_t x = 0, y = 0;
    RelativePoint(target, attacker.attackHitX, attacker.attackHitY, x, y);
    if (rec.guardResult != 0) {
        // A guard (and a guard break) shows the guarding character's own mark when it has one and
        // the attacker does not shield; else the common Guard mark, GuardEx against a shield.
        const bool shields = attacker.shieldKind != 0;
        const PLAYER_DATA* root = target.GetRootPlayer();
        const CHARA_DEFINITION* def = root ? root->GetCharaDef() : nullptr;
        if (!shields && def && !def->guardMarkName.empty()) {
            HitApplicationServices().SpawnHitMark(target, def->guardMarkName, x, y);
            return;
        }
        const HIT_MARK& entry = marks->specials[shields ? HIT_MARK_LIST::kGuardEx : HIT_MARK_LIST::kGuard];
        SpawnHitMarkEntry(target, entry, x, y);
        return;
    }
    const bool isCatch = (AttackCatchByte(*rec.attack) & kCatchType) && rec.vector != -2;
    if (isCatch) return;
    // A mark number outside the list shows nothing.
    if (const HIT_MARK* m = marks->Mark(attack::HitMark(*rec.attack))) SpawnHitMarkEntry(target, *m, x, y);
}

// ---- Combo scaling ----

int UpdateComboScaling(CHARA_DATA& target, CHARA_DATA& attacker, const CJudraAttack& data)
{
    auto& ns = attacker.overrides.noScaling;
    auto& nsh = attacker.overrides.noScalingHit;
    bool skipRest = false;
    if (ns.Active() && ns.value != 0) {
        if (!nsh.Active() || nsh.value < 128) {
            const uint8_t mask = uint8_t(ns.clearMask | 0x40);
            if (mask < 192 || !nsh.Active()) {
                nsh.value = 128;
                nsh.frames = 1000000;
                nsh.clearMask = mask;
            }
        } else {
            skipRest = true;
        }
    }
    COMBO_SUMMARY& s = SideComboSummary(attacker);
    const bool noHitPlus = (AttackFlags(data) & kAtkFlagNoHitPlus) != 0;
    s.AddHit(noHitPlus ? 0 : 1, {}, true);
    if (skipRest) return 0;
    if (!noHitPlus && !chara::IsSuperArmourActive(target)) {
        const int32_t add = (AttackFlags(data) & kAtkFlagNoBoundCorrectPlus) ? 0
                            : (attack::ComboTime(data) != 0 ? attack::ComboTime(data) : 10);
        target.boundCorrection = int16_t(std::clamp<int32_t>(target.boundCorrection + add, 1, 32000));
    }
    // Damage proration of the attacking side: the attack's starter value sets it on the combo's
    // first hit; later hits prorate it by the attack's proration. It scales later hits' damage.
    const int32_t starter = attack::StarterProration(data);
    const int32_t proration = attack::Proration(data);
    if (s.rate < 1) s.rate = 100;
    if (s.rateSet == 0 && s.IsFirstHit() && starter != 0) {
        s.rate = std::clamp(starter, 1, 100);
        s.rateSet = 1;
    } else if (proration != 0) {
        s.rate = int32_t(std::clamp<int64_t>(int64_t(s.rate) * proration / 100, 1, 100));
    }
    // Hit-stun proration: the attack's first-hit value starts it once, on the target while the
    // target's own value is unset (a super-armour hit leaves the target's value alone); later
    // hits prorate it by the attack's stun percentage, else the character's.
    const int32_t firstStun = attack::FirstHitStun(data);
    int32_t stunPercent = attack::StunPercent(data);
    if (stunPercent == 0) {
        const PLAYER_DATA* root = attacker.GetRootPlayer();
        const CHARA_DEFINITION* def = root ? root->GetCharaDef() : nullptr;
        stunPercent = def ? def->comboRate : 100;
    }
    if (s.rate2Set == 0 && firstStun != 0) {
        s.rate2Set = 1;
        if (target.comboCorrection == 0 && !chara::IsSuperArmourActive(target))
            target.comboCorrection = int16_t(std::clamp(firstStun, 1, 100));
        else
            s.SetRate2(firstStun);
    } else {
        s.ApplyRate2(stunPercent, 0);
    }
    return 1;
}

// ---- Guard decision ----

namespace {

bool HitApplyIsComputer(const CHARA_DATA& o) { return o.controlByte != 0; }

uint32_t GuardFlagsOf(const CHARA_DATA& attacker, const CJudraAttack& data)
{
    uint32_t g = AttackGuardFlags(data);
    if (attacker.overrides.atkGuardFlags.Active()) g |= attacker.overrides.atkGuardFlags.value;
    return g;
}

// The stance mask of a guard stance (1 standing, 2 crouching, 3 air) with the shield bits.
uint32_t StanceMask(int b, uint32_t g, bool shielding)
{
    static constexpr uint32_t kMask[4] = {0, kGuardFlagStand, kGuardFlagCrouch, kGuardFlagAir};
    static constexpr uint32_t kShield[4] = {0, kGuardFlagShStand, kGuardFlagShCrouch, kGuardFlagShAir};
    static constexpr uint32_t kShieldX[4] = {0, kGuardFlagShXStand, kGuardFlagShXCrouch, kGuardFlagShXAir};
    if (b < 1 || b > 3) return 0;
    uint32_t m = kMask[b];
    if (shielding) m = (g & kShieldX[b]) ? 0 : (m | kShield[b]);
    return m;
}

constexpr uint32_t kWideMask[4] = {0, 0x11, 0x44, 0x22};

struct GUARD_DECISION {
    int g = 0;
    int stance = 0;  // guard stance 0 none, 1 standing, 2 crouching, 3 air
};

// The training dummy's filter in training, the lesson's in lessons.
bool ComGuardFilterAllows(CHARA_DATA& target, uint32_t attackBits, uint32_t extraBits, int stance)
{
    if (IsTrainingBattle()) return CheckTrainingDummyGuard(target, attackBits, extraBits, stance) != 0;
    if (IsTutorialOrSkillTraining()) return CheckTutorialDummyGuard(target, attackBits, extraBits) != 0;
    return true;
}

GUARD_DECISION DecideGuard(CHARA_DATA& target, PENDING_HITS& pending)
{
    GUARD_TRAINING_SETTINGS& tg = GuardTrainingSettings();
    tg.autoGuardActive = 0;
    if (IsTrainingBattle() && HitApplyIsComputer(target) && !chara::IsInKnockBack(target)) {
        const int32_t s = HitTrainingSettings().autoGuardSetting;
        tg.autoGuardActive = s == 2 ? int32_t(Battle().random.Next() % 2) : (s == 1 ? 1 : 0);
    }
    const bool shielding = target.shieldKind != 0 || tg.autoGuardActive != 0;
    GUARD_DECISION d;
    if (!target.currentFrame) return d;
    uint32_t all = 0xFFFFFFFFu;
    int previous = 0;
    for (int i = 0; i < pending.count; ++i) {
        CHARA_DATA* attacker = ResolveObject(pending.hits[size_t(i)].attacker);
        const CJudraAttack& data = pending.hits[size_t(i)].attack;
        if (!attacker) return {};
        const uint32_t g = GuardFlagsOf(*attacker, data);
        if (g == kGuardFlagNoData) return {};
        all &= g;
        int b = 0;
        if (chara::CanGuard(target)) {
            if (!HitApplyIsComputer(target)) {
                b = chara::GetGuardStance(target, tg.autoGuardActive != 0, attacker);
            } else if (tg.autoGuardActive || ComWantsGuard(target)) {
                // The computer guards when its reader wants to (or the training auto-guard is on),
                // in the stance the attack allows; training and lessons may still refuse it.
                const uint32_t extra = attacker->overrides.atkGuardFlags.Active() ? attacker->overrides.atkGuardFlags.value : 0;
                b = chara::GetComGuardStance(target, AttackGuardFlags(data), extra);
                if (b != 0 && !ComGuardFilterAllows(target, AttackGuardFlags(data), extra, b)) b = 0;
            }
        }
        if (g & StanceMask(b, g, shielding)) {
            if (i > 0 && previous != 0 && previous != b && (g & kWideMask[previous])) b = previous;
            d.g = 1;
            d.stance = b;
            previous = b;
            continue;
        }
        const int bits = chara::GetGuardStatusBits(target);
        const uint32_t statusMask = ((bits & kGuardStatusStand) ? kGuardFlagStand : 0) |
                                    ((bits & kGuardStatusCrouch) ? kGuardFlagCrouch : 0) |
                                    ((bits & kGuardStatusAir) ? kGuardFlagAir : 0);
        if (g & statusMask) {
            d.g = 2;
            d.stance = (bits & kGuardStatusStand) ? 1 : (bits & kGuardStatusCrouch) ? 2 : 3;
            previous = d.stance;
            continue;
        }
        return {};
    }
    if (HitApplyIsComputer(target) && pending.count > 1 && !(all & (shielding ? 0x77u : 0x07u))) return {};
    return d;
}

// The hit record's stance index (0 standing, 1 air, 2 crouching) of a guard stance.
int StanceIndex(const CHARA_DATA& target, const GUARD_DECISION& d)
{
    if (d.g != 0) return d.stance == 3 ? 1 : d.stance == 2 ? 2 : 0;
    const int p = chara::PositionStatus(target);
    return p < 0 ? 0 : p;
}

int32_t RandomIn(int32_t lo, int32_t hi)
{
    if (hi <= lo) return lo;
    return lo + int32_t(Battle().random.Next() % uint32_t(hi - lo));
}

// The chosen knock-back of the frame's hits.
struct VECTOR_CHOICE {
    bool decided = false;
    int32_t vector = -1;
    int32_t facing = 0;
    bool newPattern = false;
    int32_t floatFlag = 0;
    int32_t groundFlag = 0;
    bool attackerOverride = false;
    bool guarded = false;
};

// Applies the chip of a guarded hit; returns the guard damage the damage pass gave.
int32_t ApplyGuardDamage(CHARA_DATA& target, CHARA_DATA& attacker, const HIT_RECORD& rec, int g)
{
    const bool shielding = target.shieldKind != 0 || GuardTrainingSettings().autoGuardActive != 0;
    target.shieldResult = shielding ? (rec.shieldKind == 2 ? 255 : 1) : 0;
    if (shielding) ++GetPcInfo(target.side & 1).shieldCounts[rec.shieldKind == 2 ? 1 : 0];
    (void)g;
    BATTLE_VALUE_RECORD v;
    ClearBattleValueRecord(v);
    v.target = &target;
    v.attacker = &attacker;
    v.countWord = 1;
    v.damage = target.shieldResult == 1 ? 0 : rec.damage;
    v.modeFlags = kValueModeGuard;
    if (attacker.overrides.damageSourceMode.Active() && attacker.overrides.damageSourceMode.value != 0)
        v.modeFlags |= kValueModeGuardBreak;
    const int32_t guardDamage = v.CalcDamage();

    BATTLE_PC_INFO& info = GetPcInfo(attacker.side & 1);
    if (const CHARA_DEFINITION* def = attacker.GetCharaDef()) {
        for (int i = 0; i < 3; ++i) info.guardRates[size_t(i)] = def->rates[size_t(i)];
    }
    const int32_t chip = int32_t(int64_t(10000 - info.guardCutRate) * guardDamage / 10000);
    // The target's chip-damage override keeps the side's guard rates as they are.
    if (!target.overrides.chipDamage.Active() && chip >= 1) {
        int32_t h = attack::GuardPercent(*rec.attack);
        if (h == 0) h = 100;
        h = std::min(h, 100);
        info.guardResultRate = std::min(10000 - 100 * info.guardRates[2], 10000 - (10000 - info.guardCutRate) * h / 100);
        info.guardResultRate2 = info.guardRates[0];
    }
    if (!(IsTrainingBattle() && HitTrainingSettings().damageOff)) target.health -= chip;
    return guardDamage;
}

// The round's first attack: a landed hit of an attack that does not refuse it, in the pass where
// the first hit of the round lands (both sides of a trade get it), once per fighter. Marks the
// attacker's fighter and the battle status.
bool MarkFirstAttack(CHARA_DATA& attacker, uint32_t attackFlags)
{
    BTL_STATUS& status = Battle().status;
    if ((attackFlags & kAtkFlagNoFirstAttack) || status.hitMarker == 255) return false;
    PLAYER_DATA* root = attacker.GetRootPlayer();
    if (!root || root->firstAttackMark) return false;
    root->firstAttackMark = 1;
    status.hitMarker = 1;
    return true;
}

int32_t ApplyHitDamage(CHARA_DATA& target, CHARA_DATA& attacker, const HIT_RECORD& rec, int pendingCount)
{
    const CJudraAttack& a = *rec.attack;
    if (attack::BoundEffect(a) != 0) HitApplicationServices().StartBoundEffect(target, attack::BoundEffect(a));
    // The attacker's side records an empty hit first so its combo runs while its rates are read.
    SideComboSummary(attacker).AddHit(0, {}, false);
    BATTLE_VALUE_RECORD v;
    ClearBattleValueRecord(v);
    v.target = &target;
    v.attacker = &attacker;
    v.countWord = 1;
    v.damage = rec.damage;
    v.minimumPercent = attack::MinimumPercent(a);
    v.startCorrection = attack::StartCorrection(a);
    int32_t damage = v.CalcDamage();
    const COMBO_SUMMARY& combo = SideComboSummary(attacker);
    OnlineDamageEvent dealt;
    dealt.side = attacker.side;
    dealt.inCombo = combo.hits > 0;
    dealt.comboOpen = combo.ended == 0;
    dealt.comboRunning = combo.active != 0;
    dealt.comboHits = combo.hits;
    dealt.comboDamage = combo.sums[COMBO_SUMMARY::kSumW2];
    if (pendingCount > 1 && (AttackFlags(a) & kAtkFlagComboEnd) && !(AttackGuardFlags(a) & 0x07) &&
        attack::HitStopOverride(a) == 0 && damage != 0)
        damage = 0;
    if (!(IsTrainingBattle() && HitTrainingSettings().damageOff)) {
        target.health -= damage;
        if (damage > 0) MarkCockpitHit(target.side);
        if (rec.versusPart > 0 && rec.damage > 0) {
            target.recoverableHealth -= int32_t(int64_t(damage) * rec.versusPart / rec.damage);
        }
        target.recoverableHealth = std::max(target.recoverableHealth, target.health);
        if (rec.hpGain > 0) {
            CHARA_DATA& root = attacker.owner && ResolveObject(attacker.owner) ? *ResolveObject(attacker.owner) : attacker;
            const CHARA_DEFINITION* def = root.GetCharaDef();
            const int32_t cap = def ? def->maxLife : root.health + rec.hpGain;
            root.health = std::min(root.health + rec.hpGain, std::max(cap, root.health));
        }
    }
    AddDamageScore(attacker, damage);
    ReportOnlineDamage(dealt, damage);
    return damage;
}

// Sets the recovery permissions of the knock-back the hit starts.
void ApplyRecoverySettings(CHARA_DATA& target, const CHARA_DATA& attacker, const HIT_RECORD& rec, int32_t vector)
{
    const uint32_t f = AttackFlags(*rec.attack);
    target.airRecoveryAllowed = (f & kAtkFlagNoAirUkemi) ? 0 : 1;
    target.wallRecoveryAllowed = (f & kAtkFlagNoWallUkemi) ? 0 : 1;
    target.recoveryScaling = (f & kAtkFlagNoBoundCorrect) ? 0 : 1;
    int32_t w = attack::RecoveryTime(*rec.attack);
    if (w == 0) w = GetVectorStepUkemiTime(uint32_t(vector), 0);
    if (target.airRecoveryAllowed) {
        if (w == -1) {
            target.airRecoveryAllowed = 0;
        } else if (w < 0) {
            target.vectorRestart = 0;
        } else {
            target.airRecoveryTime = int16_t(rec.counterValue != 0 ? w * 18 / 10 : w);
            target.vectorRestart = 1;
        }
    }
    target.groundRecoveryAllowed = (f & kAtkFlagNoGroundUkemi) ? 0 : 1;
    const auto& limit = attacker.overrides.forcedRecoveryLimit;
    target.minAirRecoveryTime = limit.Active() ? int16_t(limit.value) : 0;
}

} // namespace

// ---- The hit application ----

void ApplyPendingHits(CHARA_DATA& target)
{
    PENDING_HITS* pending = PendingHitsOf(target);
    if (!pending || pending->catchRegistered) return;
    if (pending->count <= 0) {
        const int vg = CheckProximityGuard(target);
        if (vg == 1) chara::RequestMove(target, "Mv_VGuard_Stand", kBoundMovePriority);
        else if (vg == 2) chara::RequestMove(target, "Mv_VGuard_Crouch", kBoundMovePriority);
        return;
    }
    // The hits below run scripts that may change any object the guard-range tests gathered.
    Battle().hitScratch.guardThreats.Stale();
    const int count = std::min(pending->count, kPendingHitCapacity);
    // Catch entries go first: each swaps with the first earlier entry that is not a catch.
    for (int i = 1; i < count; ++i) {
        if (AttackCatchByte(pending->hits[size_t(i)].attack) == 0) continue;
        for (int j = 0; j < i; ++j) {
            if (AttackCatchByte(pending->hits[size_t(j)].attack) == 0) {
                std::swap(pending->hits[size_t(i)], pending->hits[size_t(j)]);
                break;
            }
        }
    }
    const GUARD_DECISION decision = DecideGuard(target, *pending);
    const int g = decision.g;
    const uint8_t heldBefore = target.held;
    const uint8_t guardBefore = target.guardFlag;
    const bool boundBefore = chara::IsInKnockBack(target);
    IHitApplicationServices& services = HitApplicationServices();
    VECTOR_CHOICE choice;
    std::array<ObjectId, kPendingHitCapacity> counterShown{};
    int applied = 0;
    bool emptied = false;

    for (int i = 0; i < count && !emptied; ++i) {
        PENDING_HIT& entry = pending->hits[size_t(i)];
        CHARA_DATA* attackerPtr = ResolveObject(entry.attacker);
        applied = i + 1;
        if (!attackerPtr) continue;
        CHARA_DATA& attacker = *attackerPtr;
        const CJudraAttack& data = entry.attack;
        const uint32_t aflags = AttackFlags(data);

        // Hit point: a random height of the overlap; across, the edge the target faces when
        // guarded, else a random point.
        const WORLD_RECT& r = entry.overlap;
        attacker.attackHitY = RandomIn(r.top, r.bottom);
        attacker.attackHitX = g != 0 ? (target.facing == 0 ? r.right : r.left) : RandomIn(r.left, r.right);

        HIT_RECORD rec;
        rec.attack = &data;
        rec.stance = StanceIndex(target, decision);
        rec.guardResult = g;
        BuildHitRecord(rec, target, attacker);
        const int gr = rec.guardResult;

        const int drawKind = attacker.currentFrame ? chara::FramePriorityKind(*attacker.currentFrame) : 0;
        if (!(aflags & kAtkFlagNoPrio) && drawKind != 2) SetPrio(target, 2, 0);

        int32_t damage = 0;
        if (gr != 0) damage = ApplyGuardDamage(target, attacker, rec, gr);
        else damage = ApplyHitDamage(target, attacker, rec, count);

        int32_t vector = rec.vector;
        const bool isCatch = (AttackCatchByte(data) & kCatchType) != 0;
        if (gr == 0 && rec.mayKo && !(aflags & kAtkFlagNoKo) && !isCatch && target.health <= 0 &&
            services.RequestKo(target, attacker)) {
            // The knocked-out character keeps whether the attacker's finish list silences this
            // finish; the round flow hands it to the finish call.
            if (PLAYER_DATA* root = target.GetRootPlayer()) root->roundWords[2] = GetFinishNoAnnounce(attacker);
            services.StopSystemSound(kHitSoundNumber);
            // The vector set's knock-out vector replaces the hit's; one that names no status is
            // not taken, so a knock-out never turns into armour or no reaction.
            if (vector >= 0) {
                if (const int32_t ko = GetKoVector(uint32_t(vector)); ko >= 0) vector = ko;
            }
            emptied = true;
        }
        if (target.health < 0) target.health = 0;

        int kind = 0;
        if (gr != 0) {
            target.guardFlag = 1;
            if (isCatch && !(attacker.hitsLeft && AttackFlags(data))) attacker.invincibility[0] = attacker.invincibility[1] = 0;
        } else if (isCatch && (!(AttackCatchByte(data) & kCatchCountsAsStrike) || vector != -2)) {
            attacker.hitStop = 0;
            attacker.pendingHitStop = 0;
            kind = 2;
        } else {
            kind = 1;
        }
        if (gr == 0) target.hitMarkByte = 1;
        if (gr != 0) {
            if (PLAYER_DATA* guarding = target.GetRootPlayer()) ++guarding->guardCount;
        }
        const bool firstAttack = gr == 0 && MarkFirstAttack(attacker, aflags);
        // An attack that forbids bursting locks the target's burst until its combo ends.
        if (gr == 0 && (aflags & kAtkFlagNoBurst)) target.surgeByte = 1;
        // A landed attack with the bound flag marks its target as bound (its children that survive
        // a bound stay, its scripts read the bound flag); any other landed or guarded attack clears it.
        target.boundFlag = (gr == 0 && (aflags & kAtkFlagBound)) ? 1 : 0;

        if (kind != 0 && !(target.IsFighter() && IsStandbyPartner(target))) UpdateComboScaling(target, attacker, data);
        if (kind == 1) services.SetGaugeShake(target.side & 1, std::max(6, rec.targetHitStop));
        else if (kind == 2) services.SetGaugeShake(target.side & 1, 10);

        // Knock-back vector: the higher priority wins; of equal priority the later.
        if (vector == -2) {
            target.lastHit = attacker.id;
            target.overrides.hitThrough = 1;
            if (!choice.decided) choice.vector = -2;
            choice.decided = true;
        } else if (vector >= 0) {
            const int32_t chosen = choice.vector >= 0 ? choice.vector : int32_t(kNoVectorStatus);
            if (PickPriorityVector(chosen, vector) == vector) {
                choice.vector = vector;
                if (aflags & kAtkFlagVectorSp) {
                    const int32_t dx = chara::WorldX(target) - chara::WorldX(attacker);
                    choice.facing = dx > 0 ? 0 : dx < 0 ? 1 : (target.facing ^ 1);
                } else {
                    choice.facing = attacker.facing;
                }
                choice.newPattern = true;
                choice.floatFlag = rec.floatFlag;
                choice.groundFlag = rec.groundFlag;
                choice.attackerOverride = false;
                target.lastHit = attacker.id;
            }
            choice.decided = true;
        } else if (!choice.decided) {
            choice.decided = true;
            choice.vector = -1;
        }
        choice.guarded = gr != 0;

        // Hit-stop of both sides.
        CHARA_DATA& targetRoot = target.GetRootPlayer() ? *target.GetRootPlayer() : target;
        if (kind == 2 && rec.targetHitStop != 0 && rec.counterValue != 0) {
            targetRoot.counterHitByte = uint8_t(rec.counterValue);
        } else {
            CHARA_DATA* stopper = &attacker;
            if (attacker.IsEffect() && (attacker.objectFlags & kObjFlagToParentStop)) {
                if (CHARA_DATA* parent = ResolveObject(attacker.parent)) stopper = parent;
            }
            stopper->pendingHitStop = uint8_t(std::clamp(rec.attackerHitStop, 0, 255));
            if (rec.targetHitStop != 0 && (choice.vector >= 0 || gr != 0)) {
                chara::SetHitStop(target, std::max(0, rec.targetHitStop), false);
                if (rec.counterValue != 0) target.counterHitByte = uint8_t(rec.counterValue);
            }
            target.hitShakeTime = uint8_t(std::min<int32_t>(target.hitStop, 60));
        }

        // Marks, sound, gauges, records.
        if (rec.counterValue != 0 && gr == 0) {
            const bool shown = std::find(counterShown.begin(), counterShown.end(), attacker.id) != counterShown.end();
            if (!shown) {
                counterShown[size_t(i)] = attacker.id;
                if (const HIT_MARK_LIST* marks = GetHitMarkList()) {
                    int32_t x = 0, y = 0;
                    RelativePoint(target, attacker.attackHitX, attacker.attackHitY, x, y);
                    SpawnHitMarkEntry(target, marks->specials[HIT_MARK_LIST::kCounterHit], x, y);
                }
                StartHitNotice(attacker.side, HIT_NOTICE::kCounter);
                PlayHitSound();
            }
        }
        RegisterHitVisuals(target, attacker, rec);
        // "_AtkFlag_HitYure" shakes the camera by the hit level's shake, which is none
        // (kHitLevelShake).
        if (gr == 0 && (aflags & kAtkFlagComboEnd) && !target.held && vector != -2) target.wallCount = 10;
        if (isCatch && gr == 0) {
            CatchObject(attacker, target);
            // The holder's last-caught link is what the push step knows a held pair by.
            attacker.lastCaught = target.id;
            CHARA_DATA* holder = &attacker;
            if (attacker.IsEffect() && (attacker.objectFlags & kObjFlagToParentHitStatus)) {
                if (CHARA_DATA* parent = ResolveObject(attacker.parent)) holder = parent;
            }
            target.lastHit = holder->id;
            target.held |= uint8_t(AttackCatchByte(data) & kCatchHeldBits);
            emptied = true;
        }
        HIT_GAIN_RECORD gain;
        gain.attack = &data;
        gain.guardResult = gr;
        gain.damage = damage;
        ApplyHitGaugeGain(gain, target, attacker);
        if (kind != 0) SideComboSummary(attacker).AddHit(0, COMBO_HIT::Damage(damage), false);
        target.ClearComInput();
        attacker.lastDamaged = target.id;
        attacker.counterHitCopy = target.counterHitByte;
        attacker.lowLifeCopy = target.lowLifeMark;

        const PLAYER_DATA* koRoot = target.GetRootPlayer();
        if (vector >= 0 && !target.held && !(koRoot && koRoot->roundWords[1] != 0))
            ApplyRecoverySettings(target, attacker, rec, vector);

        HIT_IMPACT_RECORD impact;
        impact.result = int16_t(gr != 0 ? 1 : 2);
        impact.stance = int16_t(rec.stance);
        impact.guardFlags = int32_t(AttackGuardFlags(data));
        impact.catchByte = AttackCatchByte(data);
        impact.guardResult = int16_t(gr != 0 ? decision.stance : 0);
        impact.shieldKind = int16_t(rec.shieldKind);
        impact.firstHitBonus = int16_t(firstAttack ? 1 : 0);
        impact.counterValue = int16_t(rec.counterValue);
        impact.counterBefore = int16_t(rec.counterBefore);
        impact.vector = int16_t(vector);
        int32_t flags = 0;
        if (boundBefore) flags |= kImpactIsBound;
        if (boundBefore || heldBefore) flags |= kImpactIsBoundOld;
        if (heldBefore) flags |= kImpactIsCapture;
        if (guardBefore) flags |= kImpactIsGuard;
        if (rec.counterValue != 0) flags |= kImpactIsCounter;
        if (target.lowLifeMark) flags |= kImpactIsDangerHp;
        if (vector == -2) flags |= kImpactIsSuperArmor;
        if (firstAttack) flags |= kImpactIsFirstAttack;
        const uint32_t frameFlags = attacker.currentFrame && attacker.currentFrame->state ? attacker.currentFrame->state->ascf : 0;
        if ((attacker.overrides.flagWord & 0x20) || (frameFlags & 0x400)) flags |= kImpactIsHitNoPlus;
        impact.flags = flags;
        chara::CallScriptWithArg(attacker, "AttackImpact", ScriptArgKind::HitImpactInfo, &impact);
        chara::CallScriptWithArg(target, "DamageImpact", ScriptArgKind::HitImpactInfo, &impact);
        services.TrainingHit(attacker, target, gr != 0);
        Battle().Services().lesson->LessonHit(attacker, target, gr != 0);
        NoteComAttackResult(attacker, gr != 0);
    }
    if (applied > 0) NoteComAttackSuffered(target, choice.guarded, boundBefore || heldBefore != 0);
    // Entries not applied because the list emptied (a catch or a KO) give their attackers the hit back.
    if (emptied) {
        for (int i = applied; i < count; ++i) {
            if (CHARA_DATA* a = ResolveObject(pending->hits[size_t(i)].attacker)) a->hitsLeft = uint8_t(a->hitsLeft + 1);
        }
    }

    if (!choice.decided) return;
    target.hitsTakenThisFrame = uint8_t(target.hitsTakenThisFrame + 1);
    if (choice.vector < 0) {
        if (choice.guarded) target.guardFlag = 0;
        if (choice.vector == -1) target.hitsTakenThisFrame = 0;
    } else if (choice.newPattern) {
        HIT_VECTOR_REQUEST req;
        req.vector = choice.vector;
        req.facing = choice.facing;
        req.flags = (choice.floatFlag ? 2u : 0u) | (choice.groundFlag ? 1u : 0u) | (choice.attackerOverride ? 0x8000u : 0u);
        req.Apply(target);
        if (choice.guarded) {
            // A guard vector plays the step's guard reaction.
            BOUND_RECORD& r = target.knockRequest;
            r.words[kBoundWordGuard] = 1;
            if (const BTLVECTORSTEP* step = GetVectorStep(uint32_t(choice.vector), 0)) {
                const int32_t n = step->guardPatternNumber != 0 ? step->guardPatternNumber
                                                                : chara::FindPatternByName(target, step->guardPatternName);
                if (n > 0) r.words[kBoundWordReaction] = n;
            }
        }
        chara::StartBoundMove(target);
    }
    target.guardCompanion = 0;
    target.landingPending = 0;
    target.hitStopDelay = 1;
}

void ResolveHits()
{
    CBattleWorld& w = Battle();
    const FIGHTER_ORDER order = GetFightersByDrawPriority();
    {
        // The fighters' guard-range tests share one gathering of the objects that can threaten.
        GUARD_THREAT_LIST& threats = w.hitScratch.guardThreats;
        struct PassScope {
            GUARD_THREAT_LIST& list;
            ~PassScope() { list.Close(); }
        } scope{threats};
        threats.Open();
        for (int i = 0; i < order.count; ++i) {
            CHARA_DATA& f = *order.fighters[size_t(i)];
            f.hitsTakenThisFrame = 0;
            ApplyPendingHits(f);
        }
    }
    for (int i = 0; i < order.count; ++i) {
        CHARA_DATA& f = *order.fighters[size_t(i)];
        if (f.pendingHitStop != 0) {
            f.hitStop = int16_t(std::min<int32_t>(f.hitStop + f.pendingHitStop, INT16_MAX));
            f.hitStopDelay = -1;
        }
        if (f.hitShakeTime > 0) f.hitShakeTime = uint8_t(std::min<int32_t>(f.hitStop, 60));
        f.pendingHitStop = 0;
    }
    // A list that holds nothing is clear already (entries past its count are never read): most
    // fighter slots are passed by three fields instead of rewriting all eight entries.
    for (PENDING_HITS& p : w.pendingHits) {
        if (p.count != 0 || p.filteredHit != 0 || p.catchRegistered != 0) p = PENDING_HITS{};
    }
    // A first attack landed in this pass: later passes find the round's first attack made.
    if (w.status.hitMarker == 1) w.status.hitMarker = 255;
    for (int i = 0; i < w.charaList.count; ++i) {
        CHARA_DATA* o = w.charaList.Valid(i, w);
        // Most objects have neither a hit-stop to take nor a shake running: they are passed by
        // those two bytes alone, and are left unwritten.
        if (!o || (o->pendingHitStop == 0 && o->hitShakeTime == 0) || o->IsFighter()) continue;
        if (o->pendingHitStop != 0) o->hitStop = int16_t(std::min<int32_t>(o->hitStop + o->pendingHitStop, INT16_MAX));
        if (o->hitShakeTime > 0) o->hitShakeTime = uint8_t(std::min<int32_t>(o->hitStop, 60));
        o->pendingHitStop = 0;
    }
}
