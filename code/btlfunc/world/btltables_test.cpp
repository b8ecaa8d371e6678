// The sample data folder's battle parameters and vector tables, read through the script VM the
// way game-data start-up reads them.
#include "code/btlfunc/world/btltables.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btlbattleinfo.h"
#include "code/btlfunc/motion/btlvectortable.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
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
    EXPECT_EQ(info.KxtJudgeInterval(3), 720) << "short judges: 600 frames, 60 more each time";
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

} // namespace
