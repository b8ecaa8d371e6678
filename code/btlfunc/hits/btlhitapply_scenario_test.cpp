// A punch through real battle frames: fighter A starts its punch, the punch is detected in that
// frame and lands at the start of the next; B loses the computed damage, both freeze for the
// preset hit-stop and B plays its knock-back reaction. Guarded, the punch deals chip damage; as a
// counter hit it stops B 13/10 as long; both gauges gain; and the second hit of a combo is scaled
// down by the combo's correction.
#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/hits/btlhitrecord.h"
#include "code/btlfunc/input/btlinputtestsources.h"
#include "code/btlfunc/motion/btlknockback.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "code/btlfunc/info/btlpcinfo.h"

namespace {

using namespace battletest;

struct PunchScenario {
    CJudraDataPtr data;
    SyntheticBattle b;
    ScriptedHost host;
    InputSourcesScope input;
    CJudraAttack* punch = nullptr;

    PunchScenario()
    {
        auto table = std::make_unique<BTL_VECTOR_TABLE>();
        table->set = std::make_unique<BTLVECTORSET>();
        table->set->rows = {BTLVECTOR{}};
        table->set->statuses.resize(3);
        for (BTLVECTORSTATUS& s : table->set->statuses) {
            BTLVECTORSTEP step;
            step.vector_num = 0;
            step.vector_time = 30;
            step.hitPatternNumber = 5;
            step.guardPatternNumber = 6;
            s.tbl = {step};
        }
        table->hitStops = std::make_unique<HIT_STOP_LIST>();
        table->hitStops->Append("none", 0, 0);
        table->hitStops->Append("light", 10, 0);
        table->hitMarks = std::make_unique<HIT_MARK_LIST>();
        table->hitMarks->SetBuiltIn();
        table->loaded = 1;
        SetVectorTable(std::move(table));

        FrameDef stand{3, 2};
        stand.moveable = 1;
        FrameDef hit{3, 1};
        hit.hits = 1;
        hit.attackBox = true;
        FrameDef recovery{20, 2};
        FrameDef reaction{1, 2};
        data = MakeData({{0, {stand}}, {1, {hit, recovery}}, {5, {reaction}}, {6, {reaction}}});
        CJudraFrame& f = *data->patterns[1]->frames[0];
        punch = &f.own->attacks.emplace_back();
        punch->atgd = kGuardFlagStand | kGuardFlagCrouch;
        for (auto& v : punch->vectors) v = {kStanceEntryGround, 1, kStanceEntryGround, 2};
        punch->athe[0] = 1000;
        punch->atge[1] = 500;  // guard damage of the gauge gain
        punch->atsp = 1;
        punch->atsn = 1;
        punch->atca = 80;  // start correction of a combo
        f.attack = punch;
        for (int slot = 0; slot < 2; ++slot) {
            PLAYER_DATA& p = b.P(slot);
            p.player.data = p.patternTable = data.get();
            p.posX = slot == 0 ? 0 : 3000;
            p.gauge.max = 30000;
            p.gauge.gainRate = 100;
            chara::ChangePattern(p, 0, 0);
        }
        host.rootTables.insert("Battle_Std");
        host.moves.insert("Mv_Bound_0001");
        // The reaction move's script takes the knock-back request, as the battle script does.
        host.onEvent = [](CHARA_DATA& o, std::string_view event) {
            if (event != "Init" || o.currentMove.name.rfind("Mv_Bound", 0) != 0) return;
            o.knockState = o.knockRequest;
            o.knockRequest = BOUND_RECORD{};
            chara::StartKnockBack(o);
        };
        b.world.SetScriptHost(&host);
        ResetComboDisplay();
        HitApplicationServices().recorded.clear();
    }
    ~PunchScenario()
    {
        b.world.SetScriptHost(nullptr);
        ReleaseVectorTable();
        ResetComboDisplay();
        HitTrainingSettings() = HIT_TRAINING_SETTINGS{};
        GetPcInfo(0) = BATTLE_PC_INFO{};
        GetPcInfo(1) = BATTLE_PC_INFO{};
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) BattleFrameStep({1, 0, 0});
    }
    // A starts its punch as its move would; the punch frame is detected in the next battle frame.
    void Punch() { chara::ChangePattern(b.P(0), 1, 0); }
    // Frames until a fighter's hit-stop runs out.
    int FreezeFrames(const PLAYER_DATA& p, int limit = 60)
    {
        int n = 0;
        while (p.hitStop > 0 && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
};

TEST(HitScenario, PunchLandsNextFrameFreezesBothAndKnocksBack)
{
    PunchScenario s;
    PLAYER_DATA& a = s.b.P(0);
    PLAYER_DATA& v = s.b.P(1);
    s.Punch();
    s.Step();
    EXPECT_EQ(v.health, 10000) << "detected, not yet applied";
    ASSERT_EQ(PendingHitCount(v), 1);
    s.Step();
    // Level 100 %, the start correction 80 of the combo's first hit: 1000 x 80 / 100.
    EXPECT_EQ(v.health, 10000 - 800);
    EXPECT_GT(v.hitStop, 0);
    EXPECT_GT(a.hitStop, 0);
    const int32_t ax = a.posX;
    const int frozenB = s.FreezeFrames(v);
    EXPECT_GE(frozenB, 9);
    EXPECT_LE(frozenB, 10);
    EXPECT_EQ(a.posX, ax);
    EXPECT_EQ(v.currentMove.name, "Mv_Bound_0001") << "B's reaction to vector 1";
    EXPECT_NE(v.knockState.words[kBoundWordVectorState], 0);
    EXPECT_GT(a.gauge.value, 0) << "the attacker gains";
    EXPECT_GT(v.gauge.value, 0) << "the defender gains";
    EXPECT_EQ(SideComboSummary(a).hits, 1);
}

TEST(HitScenario, SecondHitOfTheComboIsScaledDown)
{
    PunchScenario s;
    PLAYER_DATA& a = s.b.P(0);
    PLAYER_DATA& v = s.b.P(1);
    s.Punch();
    s.Step(2);
    const int32_t first = 10000 - v.health;
    s.FreezeFrames(v);
    s.FreezeFrames(a);
    ASSERT_EQ(SideComboSummary(a).active, 1) << "B is still knocked back";
    const int32_t before = v.health;
    s.Punch();
    s.Step(2);
    const int32_t second = before - v.health;
    EXPECT_GT(second, 0);
    EXPECT_LT(second, first);
    EXPECT_EQ(second, 1000 * 64 / 100) << "the correction 80 applied twice";
    EXPECT_EQ(SideComboSummary(a).hits, 2);
}

TEST(HitScenario, GuardedPunchDoesChip)
{
    PunchScenario s;
    PLAYER_DATA& v = s.b.P(1);
    s.punch->atf1 = kAtkFlagHpCut;
    s.input.sources.Hold(1, 6, 0, 10);  // B holds back, away from A
    s.Step();
    s.Punch();
    s.Step(2);
    EXPECT_EQ(v.health, 10000 - (1000 >> 3));
    EXPECT_EQ(v.guardFlag, 1);
    EXPECT_EQ(v.currentMove.name, "Mv_Guard");
    EXPECT_EQ(v.knockRequest.words[kBoundWordReaction], 6) << "the guard reaction";
    EXPECT_GT(v.gauge.value, 0) << "a guard feeds the defender's gauge";
}

TEST(HitScenario, CounterHitStopsLonger)
{
    PunchScenario s;
    PLAYER_DATA& v = s.b.P(1);
    s.b.world.status.battleMode = 3;
    HitTrainingSettings().counterHitSetting = 1;
    s.Punch();
    s.Step(2);
    EXPECT_EQ(v.hitStop, 13) << "10 x 13 / 10";
    EXPECT_EQ(GetPcInfo(0).counterHits, 1);
    const auto& r = HitApplicationServices().recorded;
    EXPECT_NE(std::find(r.begin(), r.end(), "play:normal_se:131"), r.end());
}

} // namespace
