// The sample data folder's battle tables, read the way the game reads them.
#include <gtest/gtest.h>

#include <string>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/charadatacache.h"
#include "code/loadcharaset/charadataset.h"
#include "code/loadcharaset/stagetable.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_battledata.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

TEST(SampleBattleData, TablesAndTheCharacterLoad)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddCharacterSampleData(data);
    AddBattleDataSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    ASSERT_TRUE(LoadBtlCharaTable());
    const int32_t sample = FindCharaByShortName("sample");
    ASSERT_EQ(sample, 0);
    EXPECT_STREQ(GetCharaDisplayName(0), "Sample");
    EXPECT_TRUE(IsCharaRandomPickable(0));
    EXPECT_EQ(GetBtlCharaTable().GetMessage(0), "Waiting for a challenger");

    STAGE_TABLE list;
    GetBattleSetupRandom().Seed(5);
    ASSERT_EQ(SetupStageTable(list, 1, sample), 1);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[0].enemy, 0);
    EXPECT_EQ(list.entries[1].enemy, 0);  // score attack may draw the player's own character
    EXPECT_EQ(list.entries[2].boss, 1);
    EXPECT_EQ(static_cast<uint32_t>(list.entries[1].talkColour), 0xFFFFFFFFu);

    CCharaDataSet set;
    ASSERT_TRUE(set.LoadData("data/sample/sample.txt", false));
    ASSERT_TRUE(set.LoadPalettes("data/sample/sample"));
    set.CreateTextures();
    ASSERT_NE(set.drawPalette.Image(), nullptr);
    EXPECT_EQ(set.palette.ColourTable()[10] & 0xFF, 40u);  // the blues of the main palette
    // Two colours to choose from: the second (side 2's when both pick the fighter) is a page of
    // its own, warm where the first is blue.
    ASSERT_TRUE(set.palette.HasPage(1));
    EXPECT_NE(set.palette.GetRow(1, 0)[10], set.palette.GetRow(0, 0)[10]);
    EXPECT_EQ(set.palette.GetRow(1, 8)[10], set.palette.GetRow(1, 0)[10]) << "each colour is its own alternate";
    set.Clear();
    GetBtlCharaTable().Release();
    ClearCharaDataCache();
}

}  // namespace
