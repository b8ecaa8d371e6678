/*
 * Checks the HUD functions as scripts reach them: each test runs small expressions in a real VM
 * and compares the answers with the C++ state behind them. State is also set directly between
 * calls, to reach cases without playing a battle. The steps within a test build on each other, so
 * their order matters.
 */
#include "code/sqfunccpp/btlsq_effobject.h"

#include <gtest/gtest.h>

#include <string>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcombo.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"

namespace {

using namespace battletest;

// Binds BMvEff in a fresh VM and resets the gauges and the combo display, so that no test starts
// from values another one left.
struct HudScripts : ::testing::Test {
    SyntheticBattle battle;
    CSquirrel squirrel{2048};
    HudScripts()
    {
        RegisterBMvEffTable(squirrel.GetVM());
        ResetRoundStateGaugesAndMode();
        ResetComboDisplay();
    }
    int Call(const std::string& expression)
    {
        // The value travels through the root slot Result; -999 is the fallback for a slot that
        // gives no integer, and no check expects it.
        const std::string text = "Result <- " + expression + ";";
        EXPECT_EQ(squirrel.LoadBuffer(text.data(), int32_t(text.size()), "test"), 1) << expression;
        return SqGetIntSlot(Sqrat::RootTable(squirrel.GetVM()), "Result", -999);
    }
};

TEST_F(HudScripts, CockpitAndComboView)
{
    EXPECT_EQ(Call("BMvEff.Cockpit_SetView({ mode = 0 })"), 0);
    EXPECT_EQ(Call("BMvEff.Cockpit_SetView({ mode = 1 })"), 1);
    EXPECT_EQ(Call("BMvEff.Cockpit_SetView({ mode = 2 })"), 2);
    Call("BMvEff.Cockpit_SetPrioU(1)");
    EXPECT_EQ(BattleHud(battle.world).cockpit.layerBase, 706);

    EXPECT_EQ(Call("BMvEff.ComboView_Set({ val = 50, type = 1 })"), 100) << "no current object";
    CBtlStatusStack_Auto current(battle.P(0));
    COMBO_SUMMARY& s = ComboManager().records[0].summary;
    // No combo is played here, so the record is marked active by hand; otherwise the answer would
    // stay 100.
    s.active = 1;
    EXPECT_EQ(Call("BMvEff.ComboView_Set({ val = 50, type = 1 })"), 50);
    s.rate = 100;
    EXPECT_EQ(Call("BMvEff.ComboView_Set({ val = 150, type = 2 })"), 1);
    s.active = 0;
    EXPECT_EQ(Call("BMvEff.ComboView_Set({ val = 50 })"), 100) << "100 while no combo runs";
}

TEST_F(HudScripts, RoundStateGauge)
{
    // P(0) stays the current object until the test ends, so target 0 means `own` and target 1
    // means `other`.
    CBtlStatusStack_Auto current(battle.P(0));
    KXT_GAUGE& own = KxtGauge(0);
    KXT_GAUGE& other = KxtGauge(1);
    Call("BMvEff.KXT_AddValue({ val = 25000, boundplus = 1 })");
    EXPECT_EQ(std::tuple(own.blocks, own.partial), std::tuple(2, 5000));
    // Two full blocks and the partly filled one make 3 slots.
    EXPECT_EQ(Call("BMvEff.KXT_CheckStock({ val = -2 })"), 3);
    other.blocks = 9;
    Call("BMvEff.KXT_SetBreak(1, 120, 60)");
    EXPECT_EQ(std::tuple(other.breakState, other.blocks, other.breakLength), std::tuple(1, 6, 120));
    EXPECT_EQ(Call("BMvEff.KXT_GetBreak(1)"), 1);
    EXPECT_EQ(Call("BMvEff.KXT_IsBreakImpact(1)"), 1);
    // Correcting a running break takes a share of its total off the time left, never below 0.
    other.breakTimer = 100;
    Call("BMvEff.KXT_CorrectBreakTime(1, 50)");
    EXPECT_EQ(other.breakTimer, 40);
    // 40 less 60 would be -20, so the timer stops at 0.
    Call("BMvEff.KXT_CorrectBreakTime(1, 50)");
    EXPECT_EQ(other.breakTimer, 0);
    other.breakTimer = 100;
    Call("BMvEff.KXT_SetConvertBreak({ target = 0, time = 30 })");
    EXPECT_EQ(Call("BMvEff.KXT_GetBreak(0)"), 100);
    // A converted break is neither cleared nor corrected.
    EXPECT_EQ(Call("BMvEff.KXT_ClearBreak(0)"), 0);
    EXPECT_EQ(Call("BMvEff.KXT_GetBreak(0)"), 100);
    EXPECT_EQ(Call("BMvEff.KXT_GetConvertCount()"), 1);
    own.judgeResult = 1;
    EXPECT_EQ(Call("BMvEff.KXT_GetJudgeResult()"), 255);
    Call("BMvEff.KXT_ClearSunder(0)");
    EXPECT_EQ(own.judgeResult, 0);
    KxtJudge().judgeThreshold = 1000;
    Call("BMvEff.KXT_TS_AddValue({ val = 5000 })");
    EXPECT_EQ(Call("BMvEff.KXT_GetTime(0)"), 500);
    // Target 1 asks for the rest up to the threshold: 1000 - 500.
    EXPECT_EQ(Call("BMvEff.KXT_GetTime(1)"), 500);
    EXPECT_EQ(Call("BMvEff.KXT_TS_SetPlusValue({ val = 0 })"), 100);
}

}  // namespace
