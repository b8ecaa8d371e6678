#include "code/btlfunc/btldamage.h"

#include <gtest/gtest.h>

#include "code/btlfunc/battlefixture.h"
#include "code/btlfunc/btlscripthost.h"

namespace {

using namespace battletest;

// Each test starts from the default conditions and the pass-through scaling.
struct DamagePass : ::testing::Test {
    SyntheticBattle b;
    void SetUp() override
    {
        DamageConditions() = DAMAGE_CONDITIONS{};
        DamageScaler() = [](BATTLE_VALUE_RECORD&, int32_t v, bool) { return v; };
    }
    void TearDown() override { SetUp(); }
    BATTLE_VALUE_RECORD Record(int32_t damage)
    {
        BATTLE_VALUE_RECORD r;
        ClearBattleValueRecord(r);
        r.target = &b.P(1);
        r.attacker = &b.P(0);
        r.damage = damage;
        return r;
    }
    void Define(int slot) { b.P(slot).definition = std::make_unique<CHARA_DEFINITION>(); }
};

TEST_F(DamagePass, DamageLevelsAndClamps)
{
    const struct { int32_t level, damage, expected; } cases[] = {
        {0, 10, 7}, {1, 100, 85}, {2, 100, 100}, {3, 100, 125}, {4, 10, 18}, {7, 10, 18}, {-3, 10, 7},
    };
    for (const auto& c : cases) {
        DamageConditions().damageLevel = c.level;
        BATTLE_VALUE_RECORD r = Record(c.damage);
        EXPECT_EQ(r.CalcDamage(), c.expected) << "level " << c.level;
        EXPECT_EQ(r.preScaling, c.expected);
    }
}

TEST_F(DamagePass, SurvivalBonusOnlyAgainstTheLocalSide)
{
    DAMAGE_CONDITIONS& dc = DamageConditions();
    dc.playKind = 4;
    dc.survivalCourse = 1;
    dc.localSide = 1;  // the attacker (side 0) is the computer
    dc.survivalWins = 12;
    BATTLE_VALUE_RECORD r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 106);
    dc.survivalWins = 9;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
    dc.survivalWins = 12;
    dc.localSide = 0;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
}

TEST_F(DamagePass, AttackRateAndReverseCorrection)
{
    Define(0);
    b.P(0).definition->attackRate = 120;
    BATTLE_VALUE_RECORD r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 120);

    b.P(0).definition->attackRate = 100;
    b.P(0).reductionValue = 10000;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 45) << "55 % cut";
    // A value of 1 with any reduction loses its last point; the result is still at least 1.
    b.P(0).reductionValue = 1;
    r = Record(1);
    EXPECT_EQ(r.CalcDamage(), 1);
    EXPECT_EQ(r.preScaling, 0);
}

TEST_F(DamagePass, MinimumPartInNormalAndGuardMode)
{
    // Base 40; the combo scaling brings it down to 5.
    DamageScaler() = [](BATTLE_VALUE_RECORD&, int32_t, bool) { return 5; };
    BATTLE_VALUE_RECORD r = Record(40);
    r.minimumPercent = 50;
    EXPECT_EQ(r.CalcDamage(), 20);
    EXPECT_EQ(r.scaledDamage, 20);
    EXPECT_EQ(r.minimumAmount, 20);
    EXPECT_EQ(r.minimumApplied, 20);

    r = Record(40);
    r.minimumPercent = 50;
    r.modeFlags = kValueModeGuard;
    EXPECT_EQ(r.CalcDamage(), 5);
    EXPECT_EQ(r.minimumAmount, 0);
    EXPECT_EQ(r.minimumApplied, 0);

    // The side's minimum correction halves the guaranteed part.
    DamageConditions().minimumCorrection[0] = 50;
    r = Record(40);
    r.minimumPercent = 50;
    EXPECT_EQ(r.CalcDamage(), 10);
}

TEST_F(DamagePass, ZeroBaseAndScaledFloor)
{
    // Damage 1 at level 0 has base 0: nothing is dealt and the press window is left alone.
    DamageConditions().damageLevel = 0;
    Define(0);
    b.P(0).gauge[SP_GAUGE::kDrainState] = 1;
    b.P(0).definition->liberateAttackPlusVal = 200;
    b.P(1).PressContact() = 0;
    BATTLE_VALUE_RECORD r = Record(1);
    EXPECT_EQ(r.CalcDamage(), 0);
    EXPECT_EQ(r.adjustment, 0);
    EXPECT_EQ(b.P(1).PressContact(), 0);

    DamageConditions().damageLevel = 2;
    DamageScaler() = [](BATTLE_VALUE_RECORD&, int32_t, bool) { return -4; };
    b.P(0).gauge[SP_GAUGE::kDrainState] = 0;
    b.P(1).PressWindow() = 7;
    r = Record(50);
    EXPECT_EQ(r.CalcDamage(), 1);
    EXPECT_EQ(r.pressResult, 1);
    EXPECT_EQ(r.pressValue, 7);
    EXPECT_EQ(b.P(1).PressContact(), 1);
}

TEST_F(DamagePass, LiberateAndBreakRates)
{
    Define(0);
    Define(1);
    b.P(0).definition->liberateAttackPlusVal = 150;
    b.P(0).gauge[SP_GAUGE::kDrainState] = 1;
    BATTLE_VALUE_RECORD r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 150);
    EXPECT_EQ(r.adjustment, 50);
    b.P(0).gauge[SP_GAUGE::kDrainState] = 0;

    DAMAGE_CONDITIONS& dc = DamageConditions();
    b.P(0).definition->judgeWinAttackPlusVal = 121;
    dc.breakGauge[0].judgement = 3;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 110) << "judgement 3 adds half of 21";
    dc.breakGauge[0].judgement = 1;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 121);

    // Sunder mode reads the other rate.
    b.P(0).definition->judgeEmpyricWinAttackPlusVal = 140;
    dc.sunderMode[0] = 1;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 140);
    dc.sunderMode[0] = 0;

    // State 10 with no counter left: the judgement is not read.
    dc.breakGauge[0].state = 10;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
    dc.breakGauge[0].state10Counter = 5;
    dc.breakGauge[0].state10Judgement = 3;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 110);

    // Target's gauge broken: its rate applies while the attacker's gauge is normal...
    dc.breakGauge[0] = {};
    dc.breakGauge[1].state = 3;
    b.P(1).definition->enemyKxtBreakAttackPlusVal = 130;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 130);
    // ...and no break addition at all when the attacker's gauge is broken too.
    dc.breakGauge[0].state = 3;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
}

TEST_F(DamagePass, CommittingScaleRunsFirst)
{
    std::vector<bool> calls;
    DamageScaler() = [&](BATTLE_VALUE_RECORD&, int32_t v, bool commit) {
        calls.push_back(commit);
        return v / 2;
    };
    BATTLE_VALUE_RECORD r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 50);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

} // namespace
