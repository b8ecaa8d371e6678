#include "code/btlfunc/training/btltrainingrules.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/gauge/kxtgauge.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/savedata/trainingsetting.h"

using namespace battletest;

namespace {

class TrainingRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.world.status.battleMode = 3;
        b.world.status.logicFrames = 5;
        GetTrainingSetting().SetDefaults();
        GetTrainingSetting()[TRAINING_SETTING::kSpecialGaugeMode] = 0;
        GetTrainingSetting()[TRAINING_SETTING::kBreakGaugeMode] = 0;
        TrainingLifeResetRequest() = 0;
        for (int s = 0; s < 2; ++s) {
            b.P(s).definition = std::make_unique<CHARA_DEFINITION>();
            b.P(s).definition->maxLife = 10000;
            b.P(s).health = b.P(s).recoverableHealth = 10000;
        }
    }
    SyntheticBattle b;
};

} // namespace

TEST_F(TrainingRulesTest, LifeReturnsToItsLevelOnlyWhenTheComboIsOver)
{
    GetTrainingSetting()[TRAINING_SETTING::kLifeSide0] = 3;
    GetTrainingSetting()[TRAINING_SETTING::kLifeSide1] = 10;
    b.P(0).health = 2000;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).health, 7000);
    EXPECT_EQ(b.P(0).recoverableHealth, 7000);
    EXPECT_EQ(b.P(1).health, 0);
    EXPECT_EQ(TrainingLifeResetRequest(), 0);  // cleared at the end of every frame

    // Being comboed: lowered to the level, never raised.
    b.P(0).held = 1;
    b.P(0).health = 9000;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).health, 9000);  // held and no reset request pending: nothing
    b.P(0).health = 3000;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).health, 3000);

    // Life recovery 1: only on frames with a pending request.
    b.P(0).held = 0;
    GetTrainingSetting()[TRAINING_SETTING::kLifeRecovery] = 1;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).health, 3000);
    TrainingLifeResetRequest() = 1;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).health, 7000);

    // Not a training battle: nothing.
    b.world.status.battleMode = 1;
    b.P(0).health = 100;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).health, 100);
}

TEST_F(TrainingRulesTest, FirstFrameStartValues)
{
    b.world.status.logicFrames = 1;
    GetTrainingSetting()[TRAINING_SETTING::kSpecialGaugeStart0] = 20;
    GetTrainingSetting()[TRAINING_SETTING::kThirdGaugeStart] = 5;
    KxtJudge().judgeThreshold = 120000;
    KxtJudge().judgeCounter = 0;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(0).gauge.value, b.P(0).gauge.max);
    EXPECT_EQ(KxtJudge().judgeCounter, 60000);
}

// The rules that put the break gauges into their sunder state set both fighters' sunder mode word
// on the first frame; the others clear it; a gauge that must stay normal but is not cancels it.
TEST_F(TrainingRulesTest, SunderModeWordOnTheFirstFrame)
{
    const struct {
        int32_t mode, breakState;
        uint32_t frame;
        int32_t preset, expected;
    } cases[] = {{5, 0, 1, 0, 1}, {6, 0, 1, 0, 1}, {3, 0, 1, 1, 0}, {0, 0, 1, 1, 0}, {5, 2, 1, 0, 0}, {5, 0, 2, 7, 7}};
    for (const auto& c : cases) {
        b.world.status.logicFrames = c.frame;
        GetTrainingSetting()[TRAINING_SETTING::kBreakGaugeMode] = c.mode;
        for (int side = 0; side < 2; ++side) KxtGauge(side).Reset();
        KxtGauge(0).breakState = c.breakState;  // side 0 is the local side the rule keeps normal
        for (int s = 0; s < 2; ++s) b.P(s).scriptWords.superModeValue = c.preset;
        RunTrainingFrameRules();
        for (int s = 0; s < 2; ++s) EXPECT_EQ(b.P(s).scriptWords.superModeValue, c.expected) << c.mode << " " << c.frame;
    }
    for (int side = 0; side < 2; ++side) KxtGauge(side).Reset();
}

// The gauge a rule empties every frame is also kept out of the judgement (a lost result); the
// mark is cleared every frame, so a rule changed in the menu releases the gauge on the next frame.
TEST_F(TrainingRulesTest, EmptiedGaugeIsKeptOutOfTheJudgement)
{
    const struct {
        int32_t mode;
        int32_t excluded0, excluded1;  // side 0 is the local side
    } cases[] = {{1, 0, 1}, {2, 1, 0}, {3, 0, 1}, {4, 1, 0}, {5, 0, 1}, {6, 1, 0}, {0, 0, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        for (int side = 0; side < 2; ++side) {
            KxtGauge(side).Reset();
            KxtGauge(side).judgeExcluded = 1;
            KxtGauge(side).AddValue(3 * KXT_GAUGE::kBlock, false);
        }
        GetTrainingSetting()[TRAINING_SETTING::kBreakGaugeMode] = c.mode;
        RunTrainingFrameRules();
        EXPECT_EQ(KxtGauge(0).judgeExcluded, c.excluded0) << c.mode;
        EXPECT_EQ(KxtGauge(1).judgeExcluded, c.excluded1) << c.mode;
        if (c.excluded1) {
            EXPECT_EQ(KxtGauge(1).blocks, 0) << c.mode;
            KxtGauge(1).SetJudgeResult();
            EXPECT_EQ(KxtGauge(1).judgeResult, 2) << c.mode;
        }
    }
    for (int side = 0; side < 2; ++side) KxtGauge(side).Reset();
}

// A fighter in a knock-back is being comboed like a held one: its life is not refilled until the
// knock-back ends.
TEST_F(TrainingRulesTest, AKnockedBackFighterKeepsTheComboDamage)
{
    GetTrainingSetting()[TRAINING_SETTING::kLifeSide1] = 0;
    b.P(1).health = 6000;
    b.P(1).knockState.words[kBoundWordVectorState] = 2;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(1).health, 6000) << "no refill during the combo";
    b.P(1).knockState.words[kBoundWordVectorState] = 0;
    RunTrainingFrameRules();
    EXPECT_EQ(b.P(1).health, 10000) << "refilled once the knock-back is over";
}
