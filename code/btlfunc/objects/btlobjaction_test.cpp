#include "code/btlfunc/objects/btlobjaction.h"
#include "code/btlfunc/hits/btlcomboscale.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/effects/btleffectcmd.h"
#include "code/btlfunc/hits/btlgaugegain.h"

namespace {

using namespace battletest;

CJudraEffect Action(int32_t no, std::initializer_list<std::pair<int, int32_t>> ops)
{
    CJudraEffect c{6, no, {}};
    for (const auto& [i, v] : ops) c.params[i] = v;
    return c;
}

TEST(ObjectActions, AngleSpecialValues)
{
    const struct {
        int32_t dx, dy;
        float angle, turn;
    } cases[] = {
        {0, 0, 0.0f, 0.0f}, {-5, 0, 180.0f, 0.75f}, {0, -3, 270.0f, 0.0f}, {0, 4, 90.0f, 0.5f}, {7, 0, 0.0f, 0.25f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(AngleOf(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
        EXPECT_FLOAT_EQ(TurnFractionOf(c.dx, c.dy), c.turn) << c.dx << "," << c.dy;
    }
    // 3.1415 stands for pi: a diagonal is a little over 45 degrees.
    EXPECT_NEAR(AngleOf(10, 10), 45.0013f, 0.001f);
    EXPECT_NEAR(AngleOf(-10, -10), 225.0f, 0.01f);
    EXPECT_NEAR(TurnFractionOf(10, 10), 0.375f, 0.001f);
}

TEST(ObjectActions, MotionSetupModes)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);
    o.facing = 0;
    // Mode 0 with fixed values makes no draw; the 16-bit cut applies only to a drawn acceleration.
    const int32_t draws = b.world.random.DrawCount();
    ExecObjectAction(o, Action(6, {{0, 500}, {1, 500}, {2, 70000}, {3, 70000}}));
    EXPECT_EQ(o.ownMotion.vx, 500);
    EXPECT_EQ(o.ownMotion.ax, 70000);
    EXPECT_EQ(b.world.random.DrawCount(), draws);
    o.facing = 1;
    ExecObjectAction(o, Action(6, {{0, 500}, {1, 500}, {2, 70000}, {3, 70000}}));
    EXPECT_EQ(o.ownMotion.vx, -500);
    EXPECT_EQ(o.ownMotion.ax, -70000);

    // Mode 1: a quarter turn to the right; facing left mirrors it.
    o.facing = 0;
    ExecObjectAction(o, Action(6, {{11, 1}, {3, 2500}, {0, 1000}}));
    EXPECT_EQ(o.ownMotion.vx, 1000);
    EXPECT_EQ(o.ownMotion.vy, 0);
    o.facing = 1;
    ExecObjectAction(o, Action(6, {{11, 1}, {3, 2500}, {0, 1000}}));
    EXPECT_EQ(o.ownMotion.vx, -1000);

    // Mode 2, an arc to the root: S = 5 for 3 frames, 10 for 4, nothing for 1.
    PL_EFFECT* e = SpawnEffect(b.world, o, b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    o.posX = 0;
    o.posY = 0;
    e->posX = 3000;
    e->posY = 0;
    ExecObjectAction(*e, Action(6, {{11, 2}, {0, 3}, {1, 2}}));
    EXPECT_EQ(e->ownMotion.vy, (0 - 5 * 2) / 3);
    EXPECT_EQ(e->ownMotion.vx, -1000);
    EXPECT_EQ(e->ownMotion.ay, 2);
    ExecObjectAction(*e, Action(6, {{11, 2}, {0, 4}, {1, 2}}));
    EXPECT_EQ(e->ownMotion.vy, (0 - 10 * 2) / 4);
    e->ownMotion = BTLVECTOR{};
    ExecObjectAction(*e, Action(6, {{11, 2}, {0, 1}, {1, 2}}));
    EXPECT_EQ(e->ownMotion.vx, 0);
}

TEST(ObjectActions, FacingPlacementCorrectionAndVariables)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);
    PL_EFFECT* e = SpawnEffect(b.world, o, b.data.get(), 4, false);
    ASSERT_NE(e, nullptr);
    // 6/5 with op0 = 7: the root's facing, the velocity limit keeps its sign.
    o.facing = 1;
    e->facing = 0;
    e->vxLimit = 300;
    ExecObjectAction(*e, Action(5, {{0, 7}}));
    EXPECT_EQ(e->facing, 1);
    EXPECT_EQ(e->vxLimit, 300);
    ExecObjectAction(*e, Action(5, {{0, 4}}));
    EXPECT_EQ(e->facing, 0);
    EXPECT_EQ(e->vxLimit, -300) << "a facing change negates the velocity limit";

    // 6/12 mode 3 with the stage width 2560.
    b.world.camera.stageWidth = 2560;
    const struct {
        int32_t x, after;
    } clamps[] = {{170000, 163840}, {-200000, -163840}, {0, 0}};
    for (const auto& c : clamps) {
        e->baseX = 0;
        e->posX = c.x;
        ExecObjectAction(*e, Action(12, {{11, 3}}));
        EXPECT_EQ(e->posX, c.after) << c.x;
    }

    // 6/19: R = 0 with op0 = 0 becomes 100; 50 with op1 = 1 gives 50; then 80 with op1 = 0 keeps 50.
    COMBO_SUMMARY& r = SideComboSummary(o);
    r.rate = 0;
    ExecObjectAction(o, Action(19, {}));
    EXPECT_EQ(r.rate, 100);
    ExecObjectAction(o, Action(19, {{0, 50}, {1, 1}}));
    EXPECT_EQ(r.rate, 50);
    EXPECT_EQ(r.rateValue, 50);
    ExecObjectAction(o, Action(19, {{0, 80}}));
    EXPECT_EQ(r.rate, 50);
    EXPECT_EQ(r.rateValue, 80);

    // 6/105: a variable number outside 0..19 changes nothing.
    ExecObjectAction(o, Action(105, {{0, 3}, {1, 9}}));
    EXPECT_EQ(o.patternVariables[3], 9);
    ExecObjectAction(o, Action(105, {{0, 3}, {1, 2}, {2, 1}}));
    EXPECT_EQ(o.patternVariables[3], 11);
    const auto variables = o.patternVariables;
    ExecObjectAction(o, Action(105, {{0, 20}, {1, 5}}));
    ExecObjectAction(o, Action(105, {{0, -1}, {1, 5}}));
    EXPECT_EQ(o.patternVariables, variables);
}

TEST(ObjectActions, GuardedDivisionsAndHealth)
{
    SyntheticBattle b;
    PLAYER_DATA& o = b.P(0);
    o.facing = 0;
    // 6/16 mode 0 with op3 = -1 would divide by zero: no speed draw, the speed is op2.
    ExecObjectAction(o, Action(16, {{0, 0}, {2, 400}, {3, -1}}));
    EXPECT_EQ(o.ownMotion.vx, 400);
    EXPECT_EQ(o.ownMotion.vy, 0);

    // 6/4 with health equal to recoverable health adds nothing but limits to the maximum.
    b.world.g.CharaMoveMode = kCharaMoveModeEnable;
    o.health = o.recoverableHealth = 12000;
    ExecObjectAction(o, Action(4, {{0, 500}}));
    EXPECT_EQ(o.health, 10000);
    o.health = 9000;
    o.recoverableHealth = 9300;
    ExecObjectAction(o, Action(4, {{0, 500}}));
    EXPECT_EQ(o.health, 9300);

    // |dx| below 1280 is returned unchanged.
    EXPECT_EQ(ClipMoveByPushBoxes(o, 1279), 1279);
    EXPECT_EQ(ClipMoveByPushBoxes(o, -1279), -1279);
}

// Regain (4) and healing a touching fighter (14) go through the battle's gauge routine: the
// side's KXT-state rate, then the gauge's own percent rate; a removal takes no rate.
TEST(ObjectActions, GaugeRegainTakesTheBattleGainRates)
{
    SyntheticBattle b;
    b.world.g.CharaMoveMode = kCharaMoveModeEnable;
    PLAYER_DATA& o = b.P(0);
    auto def = std::make_unique<CHARA_DEFINITION>();
    def->kxtGainRate2 = 200;
    o.definition = std::move(def);
    o.gauge.max = 30000;
    o.gauge.value = 1000;
    o.gauge.gainRate = 50;
    KxtGauge(o.side).judgeResult = 1;
    ExecObjectAction(o, Action(4, {{1, 400}}));
    EXPECT_EQ(o.gauge.value, 1400) << "400 x 200% x 50%";
    ExecObjectAction(o, Action(4, {{1, -300}}));
    EXPECT_EQ(o.gauge.value, 1100);
    o.gauge.state = 1;  // a draining gauge refuses gains
    ExecObjectAction(o, Action(4, {{1, 400}}));
    EXPECT_EQ(o.gauge.value, 1100);
    KxtGauge(o.side).Reset();
}

} // namespace
