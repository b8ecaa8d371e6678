#include "code/btlfunc/hits/btldamage.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/objects/btlscripthost.h"

namespace {

using namespace battletest;

// Each test starts from the default conditions and no combo running.
struct DamagePass : ::testing::Test {
    SyntheticBattle b;
    void SetUp() override
    {
        b.world.status = BTL_STATUS{};
        for (int side = 0; side < 2; ++side) {
            KxtGauge(side).Reset();
            GetPcInfo(side) = BATTLE_PC_INFO{};
        }
        ResetComboDisplay();
        GetBattleInfo() = BATTLE_INFO{};
    }
    // Starts side 0's combo with the given correction rate.
    void Combo(int32_t rate)
    {
        COMBO_SUMMARY& s = SideComboSummary(b.P(0));
        s.AddHit(0, {}, false);
        s.rate = rate;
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
        b.world.status.rules.damageLevel = c.level;
        BATTLE_VALUE_RECORD r = Record(c.damage);
        EXPECT_EQ(r.CalcDamage(), c.expected) << "level " << c.level;
        EXPECT_EQ(r.preScaling, c.expected);
    }
}

TEST_F(DamagePass, SurvivalBonusOnlyAgainstTheLocalSide)
{
    BTL_STATUS& dc = b.world.status;
    BATTLE_PC_INFO& local = GetPcInfo(1);
    dc.playKind = 4;
    local.survivalCourse = 1;
    dc.localSide = 1;  // the attacker (side 0) is the computer
    local.survivalWins = 12;
    BATTLE_VALUE_RECORD r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 106);
    local.survivalWins = 9;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
    local.survivalWins = 12;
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
    // Base 40; the combo correction brings it down to 5 (and so does the chip rule in guard mode).
    Combo(13);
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
    b.P(0).minScaling = 50;
    r = Record(40);
    r.minimumPercent = 50;
    EXPECT_EQ(r.CalcDamage(), 10);
}

TEST_F(DamagePass, ZeroBaseAndScaledFloor)
{
    // Damage 1 at level 0 has base 0: nothing is dealt and the press window is left alone.
    b.world.status.rules.damageLevel = 0;
    Define(0);
    b.P(0).gauge.state = 1;
    b.P(0).definition->liberateAttackPlusVal = 200;
    b.P(1).PressContact() = 0;
    BATTLE_VALUE_RECORD r = Record(1);
    EXPECT_EQ(r.CalcDamage(), 0);
    EXPECT_EQ(r.adjustment, 0);
    EXPECT_EQ(b.P(1).PressContact(), 0);

    b.world.status.rules.damageLevel = 2;
    Combo(1);  // 50 scaled to 0
    b.P(0).gauge.state = 0;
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
    b.P(0).gauge.state = 1;
    BATTLE_VALUE_RECORD r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 150);
    EXPECT_EQ(r.adjustment, 50);
    b.P(0).gauge.state = 0;

    b.P(0).definition->judgeWinAttackPlusVal = 121;
    KxtGauge(0).judgeResult = 3;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 110) << "judgement 3 adds half of 21";
    KxtGauge(0).judgeResult = 1;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 121);

    // Sunder mode reads the other rate.
    b.P(0).definition->judgeEmpyricWinAttackPlusVal = 140;
    b.P(0).modeWord = 1;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 140);
    b.P(0).modeWord = 0;

    // State 10 with no counter left: the judgement is not read.
    KxtGauge(0).breakState = 10;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
    KxtGauge(0).breakTimer = 5;
    KxtGauge(0).savedResult = 3;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 110);

    // Target's gauge broken: its rate applies while the attacker's gauge is normal...
    KxtGauge(0).Reset();
    KxtGauge(1).breakState = 3;
    b.P(1).definition->enemyKxtBreakAttackPlusVal = 130;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 130);
    // ...and no break addition at all when the attacker's gauge is broken too.
    KxtGauge(0).breakState = 3;
    r = Record(100);
    EXPECT_EQ(r.CalcDamage(), 100);
}

TEST_F(DamagePass, HitValueScaling)
{
    // Chip: 100 >> 3 = 12, x 150 / 100 = 18, x 50 / 100 = 9.
    Define(0);
    Define(1);
    b.P(0).definition->scratchDamageValAtk = 150;
    b.P(1).definition->scratchDamageValDef = 50;
    BATTLE_VALUE_RECORD r = Record(100);
    r.modeFlags = kValueModeGuard;
    EXPECT_EQ(r.CalcDamage(), 9);
    // A running chip override multiplies the attacker's percentage by its 16-bit value.
    b.P(0).overrides.chipDamage = {0x10000 | 200, 0, 0, 5};
    r = Record(100);
    r.modeFlags = kValueModeGuard;
    EXPECT_EQ(r.CalcDamage(), 12 * 300 / 100 * 50 / 100);

    // Guard break: the damage-source override's percentage, none without it.
    r = Record(100);
    r.modeFlags = kValueModeGuard | kValueModeGuardBreak;
    EXPECT_EQ(r.CalcDamage(), 1);
    b.P(0).overrides.damageSourceMode = {30, 0, 0, 5};
    r = Record(100);
    r.modeFlags = kValueModeGuard | kValueModeGuardBreak;
    EXPECT_EQ(r.CalcDamage(), 30);

    // Start correction 80 on a rate of 90 gives 72, once: the second call of the pass keeps it.
    Combo(90);
    r = Record(100);
    r.startCorrection = 80;
    EXPECT_EQ(r.CalcDamage(), 72);
    EXPECT_EQ(SideComboSummary(b.P(0)).rate, 72);
    EXPECT_EQ(SideComboSummary(b.P(0)).rateValue, 80);
    // A combo that has ended scales nothing.
    SideComboSummary(b.P(0)).active = 0;
    EXPECT_EQ(Record(100).CalcDamage(), 100);

    // A downed target takes the down rate.
    GetBattleInfo().DamageVal_Down = 50;
    b.P(1).knockState.words[kBoundWordVectorState] = 1;
    b.P(1).knockState.words[kBoundWordDown] = 1;
    EXPECT_EQ(Record(100).CalcDamage(), 50);
}

} // namespace
