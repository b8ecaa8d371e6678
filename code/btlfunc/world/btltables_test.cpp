// The sample data folder's battle parameters and vector tables, read through the script VM the
// way game-data start-up reads them.
#include "code/btlfunc/world/btltables.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

TEST(SampleBattleTables, ParametersAndVectorsLoad)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleDataSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    ASSERT_TRUE(LoadBattleInfo());
    const BATTLE_INFO& info = GetBattleInfo();
    EXPECT_EQ(info.loaded, 1);
    EXPECT_EQ(info.DamageVal_Down, 80);
    EXPECT_EQ(info.KXTJudge_FirstTime, 600) << "short judges: 600 frames, 60 more each time";
    EXPECT_EQ(info.KXTJudge_Add, 60);
    EXPECT_EQ(info.ComboTimeNotice(1), "Gauge gain x0.7");

    ASSERT_TRUE(LoadVectorTable());
    EXPECT_EQ(GetVectorStatusNumber("Launch"), 1);
    EXPECT_TRUE(HasVectorStepFlag(1, 0, kStepBoundWall));
    EXPECT_TRUE(HasVectorStepFlag(1, 1, kStepDown));
    EXPECT_EQ(GetWallboundVector(1), 2);
    EXPECT_NE(GetVectorStep(12, 0), nullptr);
    EXPECT_EQ(GetVectorStepRow(1, 0).vy, -2048);
    EXPECT_EQ(GetHitStopList()->count, 3);
    EXPECT_EQ(GetHitMarkList()->marks.size(), 2u);
    ReleaseVectorTable();
    GetBattleInfo() = BATTLE_INFO{};
}

// Knock-back moves a fighter by its vectors alone: nothing but a falling vector brings an airborne
// fighter down. So every step of the sample knock-backs that lifts the fighter shows a pattern that
// is in the air and not free to act or guard (a standing, free pattern would let it guard into the
// ground stagger and stay where it was), and a hit or a guard in the air launches it (the stagger
// has no fall in it).
TEST(SampleBattleTables, AirborneReactionsFallAndShowAnAirPattern)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleDataSampleData(data);
    AddCharacterSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    auto project = CJudraProject::Load("data/sample/sample.txt");
    ASSERT_NE(project, nullptr);
    CJudraCharaGraphics graphics;
    ASSERT_TRUE(LoadJudraCharaGraphics(graphics, *project));
    const CJudraData* fighter = graphics.data.get();
    ASSERT_NE(fighter, nullptr);
    ASSERT_TRUE(LoadVectorTable());

    for (int32_t status : {1, 2, 12}) {
        const BTLVECTORSTEP* step = GetVectorStep(status, 0);
        ASSERT_NE(step, nullptr) << "status " << status;
        EXPECT_LT(GetVectorStepRow(status, 0).vy, 0) << "status " << status << " lifts the fighter";
        EXPECT_GT(GetVectorStepRow(status, 0).ay, 0) << "status " << status << " brings it down";
        const int pattern = step->hitPatternNumber > 0 ? step->hitPatternNumber
                                                       : FindJudraPattern(fighter, step->hitPatternName.c_str(), -1);
        const CJudraFrame* frame = fighter->Frame(pattern, 0);
        ASSERT_TRUE(frame != nullptr && frame->state != nullptr) << "status " << status << " pattern " << pattern;
        EXPECT_EQ(frame->state->asss, 1) << "status " << status << ": in the air";
        EXPECT_EQ(frame->state->asmv, 0) << "status " << status << ": not free to act";
    }
    // The punch's air entries, hit and guard, name the launch.
    const CJudraFrame* punch = fighter->Frame(FindJudraPattern(fighter, "punch", -1), 1);
    ASSERT_TRUE(punch != nullptr && punch->attack != nullptr);
    EXPECT_EQ(punch->attack->vectors[1].b, 1);
    EXPECT_EQ(punch->attack->vectors[1].d, 1);
    ReleaseVectorTable();
    GetBattleInfo() = BATTLE_INFO{};
}

// A step that keeps the fighter on its feet (no rise or fall, not lying down) is marked as a ground
// vector: without the mark a fighter hit again while it staggers is treated as one in the air, takes
// the attack's air reaction and is launched out of a stagger on the ground.
TEST(SampleBattleTables, StepsOnTheGroundAreMarkedAsGroundVectors)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddBattleDataSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadVectorTable());
    for (uint32_t status = 0; status < 16; ++status) {
        for (uint32_t i = 0; const BTLVECTORSTEP* step = GetVectorStep(status, i); ++i) {
            const BTLVECTOR row = GetVectorStepRow(status, i);
            const bool onFeet = row.vy == 0 && row.ay == 0 && (step->flags & kStepDown) == 0;
            EXPECT_EQ(HasVectorStepFlag(status, i, kStepIsGroundVector), onFeet) << "status " << status << " step " << i;
        }
    }
    EXPECT_TRUE(HasVectorStepFlag(uint32_t(GetVectorStatusNumber("Stagger")), 0, kStepIsGroundVector));
    ReleaseVectorTable();
}

} // namespace
