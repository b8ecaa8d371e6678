#include "code/btlfunc/hits/btlhitapply.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/hits/btlhitlink.h"
#include "code/btlfunc/effects/btleffect.h"
#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlmovestatus.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/objects/battlefinishlist.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/hits/btlguard.h"
#include "code/btlfunc/hits/btlhit.h"
#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/objects/btlmovestatus.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlmovestatusnow.h"
#include "code/btlfunc/objects/btlpatterncalls.h"

namespace {

using namespace battletest;

BTLVECTORSTATUS Status(int32_t prio, int32_t ukemi = 0)
{
    BTLVECTORSTATUS s;
    s.prio_vector = prio;
    BTLVECTORSTEP step;
    step.vector_time = 20;
    step.hitPatternNumber = 5;
    step.guardPatternNumber = 5;
    step.ukemitime = ukemi;
    s.tbl = {step};
    return s;
}

// Fighter 0 punches fighter 1 (23 pixels away, facing it). The punch: damage 1000, hit level 1
// (hit-stop 10), guardable standing and crouching, hit vector 1, guard vector 2. Vector 3 has the
// priority of vector 1; vector 4 a higher one; vector 6 has no reaction pattern.
struct ApplyBattle {
    CJudraDataPtr data;
    SyntheticBattle b;
    CJudraAttack* attack = nullptr;

    ApplyBattle()
    {
        auto table = std::make_unique<BTL_VECTOR_TABLE>();
        table->set = std::make_unique<BTLVECTORSET>();
        table->set->rows = {BTLVECTOR{}};
        table->set->statuses = {Status(0), Status(1, 20), Status(1), Status(1), Status(5), Status(1), Status(1)};
        table->set->statuses[6].tbl[0].hitPatternNumber = 0;
        table->hitStops = std::make_unique<HIT_STOP_LIST>();
        table->hitStops->Append("none", 0, 0);
        table->hitStops->Append("level1", 10, 0);
        table->hitStops->Append("level2", 10, 16);
        table->hitMarks = std::make_unique<HIT_MARK_LIST>();
        table->hitMarks->SetBuiltIn();
        table->loaded = 1;
        SetVectorTable(std::move(table));

        FrameDef stand{3, 2};
        stand.moveable = 1;
        FrameDef hit{5, 1};
        hit.hits = 1;
        hit.attackBox = true;
        FrameDef reaction{1, 2};
        data = MakeData({{0, {stand}}, {1, {hit, FrameDef{1, 3}}}, {5, {reaction}}});
        CJudraFrame& f = *data->patterns[1]->frames[0];
        attack = &f.own->attacks.emplace_back();
        attack->atgd = kGuardFlagStand | kGuardFlagCrouch;
        for (auto& v : attack->vectors) v = {kStanceEntryGround, 1, 0, 2};
        attack->athe[0] = 1000;
        attack->atsp = 1;
        attack->atsn = 1;
        f.attack = attack;
        for (int slot = 0; slot < 2; ++slot) {
            SetupFighter(b.world, slot, data.get(), uint8_t(slot), slot == 0 ? 0 : 3000);
        }
        chara::ChangePattern(b.P(0), 1, 0);
        b.world.charaList.Build();
        ResetComboDisplay();
        HitApplicationServices().recorded.clear();
    }
    ~ApplyBattle()
    {
        ReleaseVectorTable();
        ResetComboDisplay();
        HitTrainingSettings() = HIT_TRAINING_SETTINGS{};
        GetPcInfo(0) = BATTLE_PC_INFO{};
        GetPcInfo(1) = BATTLE_PC_INFO{};
        for (int side = 0; side < 2; ++side) KxtGauge(side).Reset();
    }
    std::vector<CHARA_DATA*> Fighters() { return {&b.P(0), &b.P(1)}; }
    // Detection of this frame, then the resolution that opens the next.
    void Land()
    {
        auto f = Fighters();
        DetectHits(b.P(0), f);
        ResolveHits();
    }
    bool Recorded(const std::string& what) const
    {
        const auto& r = HitApplicationServices().recorded;
        return std::find(r.begin(), r.end(), what) != r.end();
    }
};

TEST(HitRecord, HitStopCounterAndGuardPath)
{
    struct Case {
        const char* what;
        int32_t level, override, counterByte;
        uint32_t flags;
        int32_t guard;
        int32_t targetStop, attackerStop, counter, damage;
    };
    const Case cases[] = {
        {"level 1", 1, 0, 0, 0, 0, 10, 10, 0, 1000},
        {"counter hit: 13/10", 1, 0, 1, 0, 0, 13, 10, 1, 1000},
        {"counter with its own value", 2, 0, 1, 0, 0, 16, 10, 1, 1000},
        {"level outside the list", 9, 0, 0, 0, 0, 0, 0, 0, 1000},
        {"override", 1, 7, 0, 0, 0, 7, 7, 0, 1000},
        {"no hit-stop for the attacker", 1, 0, 0, kAtkFlagNoHitStop, 0, 10, 0, 0, 1000},
        {"no counter", 1, 0, 1, kAtkFlagNoCounter, 0, 10, 10, 0, 1000},
        {"guarded: no damage", 1, 0, 0, 0, 1, 10, 10, 0, 0},
        {"guarded HP cut keeps the damage", 1, 0, 0, kAtkFlagHpCut, 1, 10, 10, 0, 1000},
    };
    for (const Case& c : cases) {
        ApplyBattle a;
        a.attack->atsp = uint8_t(c.level);
        a.attack->atgn = int16_t(c.override);
        a.attack->atf1 = c.flags;
        a.b.P(1).counterHitByte = uint8_t(c.counterByte);
        HIT_RECORD rec;
        rec.attack = a.attack;
        rec.guardResult = c.guard;
        BuildHitRecord(rec, a.b.P(1), a.b.P(0));
        EXPECT_EQ(rec.targetHitStop, c.targetStop) << c.what;
        EXPECT_EQ(rec.attackerHitStop, c.attackerStop) << c.what;
        EXPECT_EQ(rec.counterValue, c.counter) << c.what;
        EXPECT_EQ(rec.damage, c.damage) << c.what;
        EXPECT_EQ(rec.vector, c.guard ? 2 : 1) << c.what;
    }
}

TEST(HitRecord, TrainingCounterArmourAndMissingReaction)
{
    {
        // A counter hit with NoCounter: value 0, but the training value still marks the target.
        ApplyBattle a;
        a.b.world.status.battleMode = 3;
        HitTrainingSettings().counterHitSetting = 1;
        a.attack->atf1 = kAtkFlagNoCounter;
        HIT_RECORD rec;
        rec.attack = a.attack;
        BuildHitRecord(rec, a.b.P(1), a.b.P(0));
        EXPECT_EQ(rec.counterValue, 0);
        EXPECT_EQ(a.b.P(1).counterHitByte, 2);
    }
    {
        ApplyBattle a;
        a.b.P(1).overrides.superArmour = {1, 0, 0, 10};
        HIT_RECORD rec;
        rec.attack = a.attack;
        BuildHitRecord(rec, a.b.P(1), a.b.P(0));
        EXPECT_EQ(rec.vector, -2);
        EXPECT_EQ(rec.armourVector, 1);
        EXPECT_EQ(rec.hitPathMark, 0);
    }
    {
        // A vector whose status gives no reaction is no vector; a guarded hit on an attack that
        // cannot be guarded in the stance and that has no reaction drops to a hit.
        ApplyBattle a;
        for (auto& v : a.attack->vectors) v = {0, 6, 0, 2};
        HIT_RECORD rec;
        rec.attack = a.attack;
        BuildHitRecord(rec, a.b.P(1), a.b.P(0));
        EXPECT_EQ(rec.vector, -1);
        a.attack->atgd = kGuardFlagAir;
        HIT_RECORD guarded;
        guarded.attack = a.attack;
        guarded.guardResult = 1;
        BuildHitRecord(guarded, a.b.P(1), a.b.P(0));
        EXPECT_EQ(guarded.guardResult, 0);
    }
}

TEST(HitApplication, PunchLandsNextFrame)
{
    ApplyBattle a;
    auto f = a.Fighters();
    DetectHits(a.b.P(0), f);
    EXPECT_EQ(a.b.P(1).health, 10000) << "detection applies nothing";
    ResolveHits();
    PLAYER_DATA& t = a.b.P(1);
    EXPECT_EQ(t.health, 9000);
    EXPECT_EQ(t.hitStop, 10);
    EXPECT_EQ(a.b.P(0).hitStop, 10);
    EXPECT_EQ(t.hitShakeTime, 10);
    EXPECT_EQ(t.knockRequest.words[kBoundWordStatus], 1);
    EXPECT_EQ(t.pendingMove.name, "Mv_Bound");
    EXPECT_EQ(t.airRecoveryTime, 20) << "the vector's recovery time";
    EXPECT_EQ(SideComboSummary(a.b.P(0)).hits, 1);
    EXPECT_EQ(SideComboSummary(a.b.P(0)).TotalDamage(), 1000);
    EXPECT_TRUE(a.Recorded("mark:" + GetHitMarkList()->Mark(1)->word + ":2:" +
                           std::to_string((a.b.P(0).attackHitX - 3000) / -128) + ":" +
                           std::to_string(a.b.P(0).attackHitY / 128)));
    EXPECT_GT(a.b.P(0).gauge.value + t.gauge.value, 0) << "gauges gain";
    EXPECT_EQ(PendingHitCount(t), 0);
}

// A knock-out hit leaves in the loser's record whether the attacker's finish list silences the
// finish: the round flow hands that to the finish call and then plays no finish voice.
TEST(HitApplication, FinishListDecidesASilentKnockOut)
{
    const struct {
        const char* move;
        int32_t noCall;
    } cases[] = {{"Mv_SilentFinish", 1}, {"Mv_Punch", 0}};
    for (const auto& c : cases) {
        ApplyBattle a;
        PLAYER_DATA& attacker = a.b.P(0);
        attacker.definition = std::make_unique<CHARA_DEFINITION>();  // the list is read for loaded fighters
        attacker.finishList = std::make_unique<CBtlFinishList>();
        attacker.finishList->entries.push_back(FINISH_ENTRY{"Mv_SilentFinish", 0, 1, 1});
        attacker.currentMove.name = c.move;
        PLAYER_DATA& loser = a.b.P(1);
        loser.health = 500;
        a.Land();
        ASSERT_TRUE(a.Recorded("ko:" + std::to_string(loser.id))) << c.move;
        EXPECT_EQ(loser.roundWords[2], c.noCall) << c.move;
    }
}

TEST(HitApplication, GuardAndChip)
{
    ApplyBattle a;
    PLAYER_DATA& t = a.b.P(1);
    t.input.SetDirection(6);  // back, for a fighter facing left
    a.Land();
    EXPECT_EQ(t.health, 10000) << "a plain attack deals no chip";
    EXPECT_EQ(t.guardFlag, 1);
    t.hitStop = a.b.P(0).hitStop = 0;
    a.b.P(0).hitsLeft = 1;
    a.attack->atf1 = kAtkFlagHpCut;
    a.Land();
    EXPECT_EQ(t.health, 10000 - (1000 >> 3)) << "chip damage";
    EXPECT_EQ(t.guardFlag, 1);
    EXPECT_EQ(t.knockRequest.words[kBoundWordStatus], 2) << "the guard vector";
    EXPECT_EQ(SideComboSummary(a.b.P(0)).active, 0) << "a guard starts no combo";
    // The guard mark sits on the overlap edge the target faces (left, for a fighter facing left).
    EXPECT_EQ(a.b.P(0).attackHitX, 3000 - 12 * 128);
}

// An attack flagged to forbid bursting locks the target's burst when it hits (not when guarded);
// the lock lasts until the combo's knock-back ends.
TEST(HitApplication, NoBurstHitLocksTheBurstForTheCombo)
{
    struct Case {
        bool flagged, guarding;
        uint8_t locked;
    };
    for (const Case& c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
        ApplyBattle a;
        PLAYER_DATA& t = a.b.P(1);
        if (c.guarding) t.input.SetDirection(6);
        if (c.flagged) a.attack->atf1 = kAtkFlagNoBurst;
        a.Land();
        EXPECT_EQ(t.guardFlag, c.guarding ? 1 : 0);
        EXPECT_EQ(t.surgeByte, c.locked) << c.flagged << c.guarding;
        chara::EndKnockBackState(t);
        EXPECT_EQ(t.surgeByte, 0) << "the combo is over";
    }
}

TEST(HitApplication, GuardableAndUnguardableBothLand)
{
    ApplyBattle a;
    PLAYER_DATA& t = a.b.P(1);
    t.input.SetDirection(6);
    PENDING_HITS& p = *PendingHitsOf(t);
    CJudraAttack unguardable = *a.attack;
    unguardable.atgd = 0;
    p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
    p.Append({a.b.P(0).id, unguardable, {0, -100, 100, 0}});
    ResolveHits();
    EXPECT_EQ(t.health, 8000) << "both hits land";
    EXPECT_EQ(t.guardFlag, 0);
}

TEST(HitApplication, CatchFirstCounterRecoveryAndEqualPriority)
{
    {
        // A catch entry moves before the strike entries; it seizes the target and the others
        // give their attackers the hit back.
        ApplyBattle a;
        PLAYER_DATA& t = a.b.P(1);
        PENDING_HITS& p = *PendingHitsOf(t);
        CJudraAttack grab = *a.attack;
        grab.atng = kCatchType;
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        p.Append({a.b.P(0).id, grab, {0, -100, 100, 0}});
        a.b.P(0).hitsLeft = 0;
        ResolveHits();
        EXPECT_EQ(t.held, 1);
        EXPECT_EQ(a.b.P(0).linked, t.id);
        EXPECT_EQ(a.b.P(0).lastCaught, t.id);
        EXPECT_EQ(t.lastHit, a.b.P(0).id) << "the holder is the last attacker";
        EXPECT_EQ(a.b.P(0).hitsLeft, 1) << "the strike entry was not applied";
        EXPECT_EQ(t.health, 9000) << "the catch's own damage only";
    }
    {
        ApplyBattle a;
        a.b.P(1).counterHitByte = 1;
        a.Land();
        EXPECT_EQ(a.b.P(1).airRecoveryTime, 36) << "20 x 18 / 10";
        EXPECT_EQ(a.b.P(1).hitStop, 13);
        EXPECT_TRUE(a.Recorded("play:normal_se:131"));
    }
    {
        // Two hits, vectors of equal priority: the later decides; a higher priority stays.
        ApplyBattle a;
        PLAYER_DATA& t = a.b.P(1);
        CJudraAttack second = *a.attack;
        for (auto& v : second.vectors) v.b = 3;
        PENDING_HITS& p = *PendingHitsOf(t);
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        p.Append({a.b.P(0).id, second, {0, -100, 100, 0}});
        ResolveHits();
        EXPECT_EQ(t.knockRequest.words[kBoundWordStatus], 3);
        for (auto& v : second.vectors) v.b = 4;
        p.Append({a.b.P(0).id, second, {0, -100, 100, 0}});
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        ResolveHits();
        EXPECT_EQ(t.knockRequest.words[kBoundWordStatus], 4);
    }
}

TEST(HitApplication, ShakeCapAndMarkOutsideTheList)
{
    ApplyBattle a;
    a.attack->atgn = 90;
    a.attack->atsn = 999;
    a.Land();
    EXPECT_EQ(a.b.P(1).hitStop, 90);
    EXPECT_EQ(a.b.P(1).hitShakeTime, 60);
    for (const std::string& r : HitApplicationServices().recorded) EXPECT_NE(r.rfind("mark:", 0), 0u) << r;
}

// A hit mark shows the effect its word names (the name is a label for tools); an empty word shows
// nothing, and a mark whose limit is reached shows its alternative word, or nothing without one.
TEST(HitApplication, HitMarkWordLimitAndAlternative)
{
    struct CountingServices : IHitApplicationServices {
        int32_t existing = 0;
        int32_t CountHitMarks(const std::string&) override { return existing; }
    };
    const struct {
        const char* word;
        int32_t limit, existing;
        const char* wordex;
        const char* shown;  // empty: no mark
    } cases[] = {
        {"Eff_A", 0, 5, "", "Eff_A"},
        {"", 0, 0, "Eff_B", ""},
        {"Eff_A", 2, 1, "Eff_B", "Eff_A"},
        {"Eff_A", 2, 2, "Eff_B", "Eff_B"},
        {"Eff_A", 2, 2, "", ""},
    };
    for (const auto& c : cases) {
        ApplyBattle a;
        CountingServices services;
        services.existing = c.existing;
        IHitApplicationServices* const saved = a.b.world.Services().hits;
        a.b.world.ConnectServices(services);
        HIT_MARK& mark = const_cast<HIT_MARK_LIST*>(GetHitMarkList())->marks[1];
        mark = HIT_MARK{"label", c.word, -1, c.limit, c.wordex, -1};
        a.Land();
        std::vector<std::string> marks;
        for (const std::string& r : services.recorded)
            if (r.rfind("mark:", 0) == 0) marks.push_back(r.substr(5, r.find(':', 5) - 5));
        const std::vector<std::string> expected = *c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{};
        EXPECT_EQ(marks, expected) << c.word << " limit " << c.limit << " existing " << c.existing;
        a.b.world.Services().hits = saved;
    }
}

// The running battle's mark: the common effect pattern of the mark's word at the hit point,
// mirrored for a parent facing left, facing as the parent does, with the word's script move.
TEST(HitApplication, TheBattlesMarkPlaysTheCommonPatternOfItsWord)
{
    SyntheticBattle b;
    CJudraDataPtr common = MakeData({{0, {FrameDef{3, 2}}}, {28, {FrameDef{3, 2}}}});
    std::strncpy(common->patterns[28]->name, "Eff_Hit_PunchA", sizeof common->patterns[28]->name - 1);
    SetCommonEffectData(common.get());
    PLAYER_DATA& parent = b.P(1);
    parent.facing = 1;
    parent.posX = 3000;
    CBattleHitLink link;
    const int32_t listed = b.world.effectList.count;
    link.SpawnHitMark(parent, "Eff_Hit_Missing", 10, -20);
    EXPECT_EQ(b.world.effectList.count, listed) << "no pattern of that name: no mark";
    link.SpawnHitMark(parent, "Eff_Hit_PunchA", 10, -20);
    ASSERT_EQ(b.world.effectList.count, listed + 1);
    const PL_EFFECT* e = b.world.effectList.At(listed, b.world);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->player.pattern, 28);
    EXPECT_EQ(chara::WorldX(*e), 3000 - 10 * 128);
    EXPECT_EQ(chara::WorldY(*e), chara::WorldY(parent) - 20 * 128);
    EXPECT_EQ(e->facing, 1);
    EXPECT_EQ(e->pendingMove.name, "Mv_Eff_Hit_PunchA");
    EXPECT_EQ(link.CountHitMarks("Eff_Hit_PunchA"), 1);
    SetCommonEffectData(nullptr);
}

// The bound-flag byte: a landed attack with the bound flag sets it, a landed one without or a
// guarded one clears it; the knock-back's end clears it.
TEST(HitApplication, BoundAttacksMarkTheirTarget)
{
    const struct {
        bool boundAttack, guarded;
        uint8_t expected;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        ApplyBattle a;
        PLAYER_DATA& t = a.b.P(1);
        t.boundFlag = 1;
        if (c.boundAttack) a.attack->atf1 |= kAtkFlagBound;
        if (c.guarded) t.input.SetDirection(6);
        a.Land();
        EXPECT_EQ(t.boundFlag, c.expected) << c.boundAttack << " " << c.guarded;
        EXPECT_EQ(t.health < 10000, !c.guarded);
        chara::EndKnockBackState(t);
        EXPECT_EQ(t.boundFlag, 0);
    }
}

TEST(HitApplication, SecondHitOfACombo)
{
    ApplyBattle a;
    a.attack->c0 = 50;  // proration of later hits
    a.Land();
    EXPECT_EQ(a.b.P(1).health, 9000);
    COMBO_SUMMARY& s = SideComboSummary(a.b.P(0));
    s.rate = 80;  // the combo's correction after its first hit
    a.b.P(0).hitsLeft = 1;
    a.b.P(1).hitStop = a.b.P(0).hitStop = 0;
    a.Land();
    EXPECT_EQ(a.b.P(1).health, 9000 - 800) << "the second hit is scaled down";
    EXPECT_EQ(s.hits, 2);
    EXPECT_EQ(s.rate, 40) << "each hit prorates the damage of the hits after it";
    EXPECT_GT(a.b.P(1).boundCorrection, 0) << "combo time grows";
}

// The combo's proration: a starter value sets the damage proration on the combo's first hit;
// the first-hit stun value goes to the target while its own is unset, later hits prorate the
// stun by the attack's stun percentage, else by the attacker's character's.
TEST(ComboScaling, StarterAndHitStunProration)
{
    ApplyBattle a;
    PLAYER_DATA& at = a.b.P(0);
    PLAYER_DATA& t = a.b.P(1);
    a.attack->c2 = 150;  // starter, held to 100 at most
    a.attack->c0 = 50;
    a.attack->atrf = 60;
    a.Land();
    COMBO_SUMMARY& s = SideComboSummary(at);
    EXPECT_EQ(s.rate, 100) << "the starter sets the first hit's proration";
    EXPECT_EQ(t.comboCorrection, 60) << "the first-hit stun value goes to the target";
    EXPECT_EQ(s.rate2, 100);
    auto def = std::make_unique<CHARA_DEFINITION>();
    ResetCharaDefinition(*def);
    def->comboRate = 90;
    at.definition = std::move(def);
    const struct {
        int32_t stunPercent, rate, rate2;
    } hits[] = {{80, 50, 80}, {0, 25, 72}};
    for (const auto& h : hits) {
        a.attack->atsh = uint8_t(h.stunPercent);
        at.hitsLeft = 1;
        t.hitStop = at.hitStop = 0;
        a.Land();
        EXPECT_EQ(s.rate, h.rate) << h.stunPercent;
        EXPECT_EQ(s.rate2, h.rate2) << h.stunPercent;
    }
    EXPECT_EQ(t.comboCorrection, 60) << "later hits leave the target's value";
    chara::EndKnockBackState(t);
    EXPECT_EQ(t.comboCorrection, 0) << "the knock-back's end clears it";
}

// A guarding character with a guard mark of its own shows it, unless the attacker shields.
TEST(HitApplication, OwnGuardMarkAndTheChipOverride)
{
    ApplyBattle a;
    PLAYER_DATA& t = a.b.P(1);
    auto def = std::make_unique<CHARA_DEFINITION>();
    ResetCharaDefinition(*def);
    def->guardMarkName = "GuardOwn";
    t.definition = std::move(def);
    t.input.SetDirection(6);
    a.attack->atf1 = kAtkFlagHpCut;
    a.attack->atht = 50;  // guard percentage
    a.Land();
    const std::string own = "mark:GuardOwn:" + std::to_string(t.id);
    auto recordedWith = [&](const std::string& prefix) {
        for (const std::string& r : HitApplicationServices().recorded)
            if (r.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(recordedWith(own));
    BATTLE_PC_INFO& info = GetPcInfo(0);
    EXPECT_NE(info.guardResultRate, 0) << "a chip hit sets the guard rates";

    HitApplicationServices().recorded.clear();
    info.guardResultRate = 0;
    t.overrides.chipDamage = {100, 0, 0, 10};
    a.b.P(0).shieldKind = 1;
    a.b.P(0).hitsLeft = 1;
    t.hitStop = a.b.P(0).hitStop = 0;
    a.Land();
    EXPECT_FALSE(recordedWith(own)) << "a shielding attacker meets the common mark";
    EXPECT_EQ(info.guardResultRate, 0) << "the target's chip override keeps the rates";
}

// A knocked-out target keeps its recovery settings as they were.
TEST(HitApplication, KnockedOutRootTakesNoRecoverySettings)
{
    for (const bool knockedOut : {false, true}) {
        ApplyBattle a;
        PLAYER_DATA& t = a.b.P(1);
        a.attack->atsu = 30;
        const int16_t before = t.airRecoveryTime;
        t.roundWords[1] = knockedOut ? 1 : 0;
        a.Land();
        EXPECT_EQ(t.airRecoveryTime, knockedOut ? before : 30) << knockedOut;
    }
}

TEST(CatchObject, SeizesAndRefuses)
{
    ApplyBattle a;
    PLAYER_DATA& h = a.b.P(0);
    PLAYER_DATA& t = a.b.P(1);
    t.invincibility = {3, 3, 3, 3};
    const int32_t wx = chara::WorldX(t);
    t.guardFlag = 1;
    EXPECT_EQ(TryCatchObject(h, t), 0) << "a guarding target";
    t.guardFlag = 0;
    EXPECT_EQ(TryCatchObject(h, t), 1);
    EXPECT_EQ(t.held, 9) << "its second invincibility timer ran";
    EXPECT_EQ(chara::WorldX(t), wx);
    EXPECT_EQ(t.baseX, chara::WorldX(h));
    EXPECT_EQ(t.invincibility, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(TryCatchObject(h, t), 0) << "already held";
}

TEST(GaugeGain, HitGuardAndAddCases)
{
    {
        // A guarded hit without guard damage: the defender gets "SPX_GuardPlusZero"; the attacker
        // nothing when its guard rate is 0.
        ApplyBattle a;
        auto def = std::make_unique<CHARA_DEFINITION>();
        ResetCharaDefinition(*def);
        def->levels[0] = {100, 0, 100, 100, 0};
        a.b.P(0).definition = std::move(def);
        a.b.P(0).gauge.max = a.b.P(1).gauge.max = 30000;
        a.b.P(0).gauge.gainRate = a.b.P(1).gauge.gainRate = 100;
        HIT_GAIN_RECORD rec;
        rec.attack = a.attack;
        rec.guardResult = 1;
        ApplyHitGaugeGain(rec, a.b.P(1), a.b.P(0));
        EXPECT_EQ(rec.attackerGain, 0);
        EXPECT_EQ(rec.defenderGain, GetBattleInfo().SPX_GuardPlusZero);
    }
    {
        // One hit into a combo: the correction percent is not applied; the combo-time one is.
        ApplyBattle a;
        a.b.P(1).gauge.max = 30000;
        a.b.P(1).gauge.gainRate = 100;
        BATTLE_INFO saved = GetBattleInfo();
        GetBattleInfo().correctionCount = 1;
        GetBattleInfo().SPX_PlusCorrect[0] = {1000, 10, 0};
        GetBattleInfo().comboTimeCount = 1;
        GetBattleInfo().SPX_PlusCorrect_ComboTime[0] = {0, 50, 0};
        SideComboSummary(a.b.P(0)).AddHit(1, {}, true);
        HIT_GAIN_RECORD rec;
        rec.attack = a.attack;
        rec.damage = 1000;
        ApplyHitGaugeGain(rec, a.b.P(1), a.b.P(0));
        EXPECT_EQ(rec.defenderGain, 1000 * GetBattleInfo().SPX_DamagePlusVal / 100 * 50 / 100);
        GetBattleInfo() = saved;
    }
    {
        ApplyBattle a;
        SP_GAUGE& g = a.b.P(0).gauge;
        g.max = 30000;
        g.value = 1000;
        g.gainRate = 50;
        EXPECT_EQ(AddSpGauge(a.b.P(0), -500, true), -500) << "a removal takes no rate";
        EXPECT_EQ(AddSpGauge(a.b.P(0), 400, true), 200);
        // The object's own rates scale a gain in turn before the gauge's; a rate of 0 is none.
        a.b.P(0).gainRates = {50, 0};
        EXPECT_EQ(AddSpGauge(a.b.P(0), 400, true), 100);
        a.b.P(0).gainRates = {50, 150};
        EXPECT_EQ(AddSpGauge(a.b.P(0), 400, true), 150);
        EXPECT_EQ(AddSpGauge(a.b.P(0), 400, false), 200) << "a gain without rates skips the object's";
        a.b.P(0).gainRates = {};
        SpGainDisabled() = 1;
        EXPECT_EQ(AddSpGauge(a.b.P(0), 400, true), 0);
        SpGainDisabled() = 0;
    }
}

} // namespace

namespace {

TEST(ComboRecordFrame, EndsWhenNoEnemyIsHeldOrKnockedBack)
{
    ApplyBattle a;
    COMBO_DISPLAY& r = ComboManager().records[0];
    r.summary.AddHit(1, COMBO_HIT::Damage(100), true);
    PLAYER_DATA& enemy = a.b.P(1);
    enemy.knockState.words[kBoundWordVectorState] = 2;
    enemy.hitCheckFlags = 2 | 4;
    a.b.P(0).minScaling = 40;
    UpdateComboDisplay();
    EXPECT_EQ(r.summary.active, 1) << "a knocked-back enemy keeps it running";
    EXPECT_EQ(r.summary.invalidHits, 1);
    EXPECT_EQ(enemy.hitCheckFlags, 2) << "counted once";
    UpdateComboDisplay();
    EXPECT_EQ(r.summary.invalidHits, 1);
    EXPECT_EQ(r.summary.comboFrames, 2);
    enemy.boundFree = 1;
    UpdateComboDisplay();
    EXPECT_EQ(r.summary.active, 0) << "a knock-back freed from the combo does not keep it";
    enemy.boundFree = 0;
    r.summary.AddHit(1, COMBO_HIT::Damage(100), true);
    UpdateComboDisplay();
    ASSERT_EQ(r.summary.active, 1);
    enemy.overrides.superArmour = {1, 0, 0, 10};
    UpdateComboDisplay();
    EXPECT_EQ(r.summary.active, 0) << "super armour does not keep it";
    EXPECT_EQ(r.summary.ended, 1);
    EXPECT_EQ(r.restarts, 4) << "once when each combo began, once when it ended";
    EXPECT_EQ(a.b.P(0).minScaling, 0);
}

} // namespace

namespace {

TEST(SwingGain, FeedsTheGaugeWhileTheSwingCounterLasts)
{
    ApplyBattle a;
    PLAYER_DATA& p = a.b.P(0);
    p.gauge.max = 30000;
    p.gauge.gainRate = 100;
    a.attack->atf1 = kAtkFlagSwingPlus;
    a.attack->atam = 300;
    ASSERT_EQ(p.hitCountCopy, 1);
    a.b.P(1).posX = 100000;  // out of reach: a swing alone gains
    auto f = a.Fighters();
    DetectHits(p, f);
    EXPECT_EQ(p.gauge.value, 300);
    EXPECT_EQ(p.hitCountCopy, 0);
    DetectHits(p, f);
    EXPECT_EQ(p.gauge.value, 300) << "once per swing counter";
    // A boosted swing still gains through the object's own rates.
    p.swingBoost = 1;
    p.gainRates = {200, 0};
    p.hitCountCopy = 1;
    DetectHits(p, f);
    EXPECT_EQ(p.gauge.value, 900);
}

} // namespace

namespace {

TEST(ComboRecordFrame, CounterTextShowsHitsUpTo99)
{
    COMBO_DISPLAY r;
    EXPECT_EQ(r.CounterText(), "");
    r.summary.hits = 7;
    r.alpha = 1.0f;
    EXPECT_EQ(r.CounterText(), " 7");
    r.summary.hits = 150;
    EXPECT_EQ(r.CounterText(), "99");
    r.alpha = 0.0f;
    EXPECT_EQ(r.CounterText(), "");
}

} // namespace

namespace {

TEST(HitApplication, CatchRegisteredTargetAndTrainingAutoGuard)
{
    {
        // A fighter that registered a catch last frame takes none of the hits pending on it.
        ApplyBattle a;
        PENDING_HITS& p = *PendingHitsOf(a.b.P(1));
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        p.catchRegistered = 1;
        ResolveHits();
        EXPECT_EQ(a.b.P(1).health, 10000);
        EXPECT_EQ(PendingHitCount(a.b.P(1)), 0);
        EXPECT_EQ(p.catchRegistered, 0);
    }
    {
        // The training dummy with auto-guard on guards as a shield: a normal shield takes no chip.
        ApplyBattle a;
        a.b.world.status.battleMode = 3;
        HitTrainingSettings().autoGuardSetting = 1;
        a.b.P(1).controlByte = 1;
        a.attack->atf1 = kAtkFlagHpCut;
        a.Land();
        EXPECT_EQ(a.b.P(1).guardFlag, 1);
        EXPECT_EQ(a.b.P(1).shieldResult, 1);
        EXPECT_EQ(a.b.P(1).health, 10000);
        EXPECT_EQ(GetPcInfo(1).shieldCounts[0], 1);
    }
    {
        // Without auto-guard the computer's own guard routine never guards.
        ApplyBattle a;
        a.b.P(1).controlByte = 1;
        a.b.P(1).input.SetDirection(6);
        a.Land();
        EXPECT_EQ(a.b.P(1).guardFlag, 0);
        EXPECT_EQ(a.b.P(1).health, 9000);
    }
}

} // namespace

namespace {

TEST(ComboScaling, NoScalingOverrideStopsLaterHitsFromScaling)
{
    ApplyBattle a;
    PLAYER_DATA& at = a.b.P(0);
    PLAYER_DATA& t = a.b.P(1);
    at.overrides.noScaling = {1, 0, 1, 100};
    EXPECT_EQ(UpdateComboScaling(t, at, *a.attack), 1);
    EXPECT_EQ(at.overrides.noScalingHit.value, 128);
    EXPECT_EQ(at.overrides.noScalingHit.frames, 1000000);
    EXPECT_EQ(at.overrides.noScalingHit.clearMask, 0x41);
    EXPECT_EQ(t.boundCorrection, 10) << "the default combo time";
    EXPECT_EQ(UpdateComboScaling(t, at, *a.attack), 0);
    EXPECT_EQ(t.boundCorrection, 10) << "counted, nothing more";
    EXPECT_EQ(SideComboSummary(at).hitRecords, 2);
}

} // namespace

namespace {

// Keeps the impact record each "AttackImpact" call receives.
struct ImpactHost : ScriptedHost {
    std::vector<std::pair<ObjectId, HIT_IMPACT_RECORD>> attacks;
    ImpactHost() { argFunctions = {"AttackImpact", "DamageImpact"}; }
    bool CallMoveFunctionWithArg(CHARA_DATA& o, std::string_view function, ScriptArgKind kind, void* argument) override
    {
        if (function == "AttackImpact" && argument) attacks.emplace_back(o.id, *static_cast<HIT_IMPACT_RECORD*>(argument));
        return ScriptedHost::CallMoveFunctionWithArg(o, function, kind, argument);
    }
    bool FirstAttack(size_t i) const
    {
        const HIT_IMPACT_RECORD& r = attacks.at(i).second;
        EXPECT_EQ(r.firstHitBonus != 0, (r.flags & kImpactIsFirstAttack) != 0) << "mark and flag agree";
        return r.firstHitBonus != 0;
    }
};

}  // namespace

// The round's first landed hit is a first attack: once per fighter, never for a guarded hit or an
// attack that refuses it; both sides of a trade get it; later passes find it made.
TEST(HitApplication, FirstAttackOfTheRound)
{
    {
        ApplyBattle a;
        ImpactHost host;
        a.b.world.SetScriptHost(&host);
        PLAYER_DATA& t = a.b.P(1);
        t.input.SetDirection(6);
        a.Land();
        ASSERT_EQ(host.attacks.size(), 1u);
        EXPECT_FALSE(host.FirstAttack(0)) << "guarded";
        EXPECT_EQ(t.guardCount, 1) << "the guarding fighter counts its guard";
        t.input.SetDirection(5);
        t.hitStop = a.b.P(0).hitStop = 0;
        a.b.P(0).hitsLeft = 1;
        a.attack->atf1 = kAtkFlagNoFirstAttack;
        a.Land();
        ASSERT_EQ(host.attacks.size(), 2u);
        EXPECT_FALSE(host.FirstAttack(1)) << "the attack refuses it";
        EXPECT_EQ(a.b.world.status.hitMarker, 0);
        a.attack->atf1 = 0;
        PENDING_HITS& p = *PendingHitsOf(t);
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        ResolveHits();
        ASSERT_EQ(host.attacks.size(), 4u);
        EXPECT_TRUE(host.FirstAttack(2));
        EXPECT_FALSE(host.FirstAttack(3)) << "once per fighter";
        EXPECT_EQ(a.b.P(0).firstAttackMark, 1);
        EXPECT_EQ(a.b.world.status.hitMarker, 255) << "made in an earlier pass";
        a.b.P(0).firstAttackMark = 0;
        p.Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        ResolveHits();
        EXPECT_FALSE(host.FirstAttack(4)) << "the round's first attack is made";
        a.b.world.SetScriptHost(nullptr);
    }
    {
        // A trade: both fighters hit each other in the same pass.
        ApplyBattle a;
        ImpactHost host;
        a.b.world.SetScriptHost(&host);
        PendingHitsOf(a.b.P(1))->Append({a.b.P(0).id, *a.attack, {0, -100, 100, 0}});
        PendingHitsOf(a.b.P(0))->Append({a.b.P(1).id, *a.attack, {0, -100, 100, 0}});
        ResolveHits();
        ASSERT_EQ(host.attacks.size(), 2u);
        EXPECT_TRUE(host.FirstAttack(0));
        EXPECT_TRUE(host.FirstAttack(1));
        a.b.world.SetScriptHost(nullptr);
    }
}

// The attacker takes its target's counter-hit byte and low-life mark; the move status reports
// both sides' bytes.
TEST(HitApplication, AttackerCopiesCounterAndLowLife)
{
    ApplyBattle a;
    PLAYER_DATA& t = a.b.P(1);
    t.counterHitByte = 1;
    t.lowLifeMark = 1;
    a.Land();
    EXPECT_EQ(a.b.P(0).counterHitCopy, 1);
    EXPECT_EQ(a.b.P(0).lowLifeCopy, 1);
    EXPECT_EQ(ReadMoveStatus(a.b.P(0)).flags, 1 | 8) << "counter and low life of the attack side";
    EXPECT_EQ(ReadMoveStatus(t).flags, 2 | 4) << "of the object itself";
}

namespace {

// Runs a hook when "DamageImpact" is called.
struct DamageHookHost : ScriptedHost {
    std::function<void(CHARA_DATA&)> onDamage;
    DamageHookHost() { argFunctions = {"DamageImpact"}; }
    bool CallMoveFunctionWithArg(CHARA_DATA& o, std::string_view function, ScriptArgKind kind, void* argument) override
    {
        if (function == "DamageImpact" && onDamage) onDamage(o);
        return ScriptedHost::CallMoveFunctionWithArg(o, function, kind, argument);
    }
};

}  // namespace

// The fighters' guard-range tests in one hit resolution share one look over the objects that can
// threaten; a hit applied between two tests runs scripts that may arm an effect, and the later
// test finds it. Fighter 2 tests first (the effect is unarmed), fighter 1 takes a hit whose
// script arms its effect, and fighter 0, holding back within range, guards it.
TEST(HitApplication, GuardRangeSeesAnEffectArmedByAnEarlierHit)
{
    ApplyBattle a;
    CBattleWorld& w = a.b.world;
    SetupFighter(w, 2, a.data.get(), 0, -40000);
    PLAYER_DATA& early = a.b.P(2);
    PLAYER_DATA& guard = a.b.P(0);
    PLAYER_DATA& hit = a.b.P(1);
    early.drawPriority = 200;
    hit.drawPriority = 150;
    chara::ChangePattern(guard, 0, 0);
    PL_EFFECT* effect = SpawnEffect(w, hit, a.data.get(), 0, false);
    ASSERT_NE(effect, nullptr);
    w.charaList.Build();
    w.charaList.Compact();
    early.input.SetDirection(4);
    guard.input.SetDirection(4);
    PendingHitsOf(hit)->Append({guard.id, *a.attack, {0, -100, 100, 0}});
    DamageHookHost host;
    host.onDamage = [&](CHARA_DATA& o) {
        if (&o != &hit) return;
        chara::ChangePattern(*effect, 1, 0);
        effect->hitsLeft = 1;
    };
    w.SetScriptHost(&host);
    ResolveHits();
    w.SetScriptHost(nullptr);
    EXPECT_EQ(hit.health, 9000) << "the hit landed";
    EXPECT_NE(early.pendingMove.name, "Mv_VGuard_Stand") << "nothing armed when it looked";
    EXPECT_EQ(guard.pendingMove.name, "Mv_VGuard_Stand");
    // Outside the hit resolution the test walks the whole list.
    EXPECT_TRUE(chara::IsEnemyAttackNear(early));
}
