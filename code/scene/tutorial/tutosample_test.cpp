// The sample lesson courses load the way the lesson load screen will load them.
#include <gtest/gtest.h>

#include <set>

#include "code/btlfunc/world/btltables.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_tutorial.h"
#include "tools/sampledata.h"

// Loads three sample courses in turn, each by LoadDefinitionFiles first and Load second;
// recordings and CPU scripts are read after Load. The ASSERT checks end the test at once, which
// guards the indexing and dereferencing after them.
TEST(TutorialSample, CoursesLoadWithEverythingTheSampleWrote)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddTutorialSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadExStringFile());
    const std::string base = "./grpdat/tutorial/";

    CTutorialChara common;
    ASSERT_EQ(common.LoadDefinitionFiles(base, base + "_tutorial/", false), 1);
    EXPECT_FALSE(common.dataSlots[0].empty());  // reached by "../"
    ASSERT_EQ(common.Load(), 1);
    ASSERT_EQ(common.GetItemCount(), 6);
    const CTutorialInfo& info = *common.definition;
    EXPECT_EQ(info.menus.size(), 2u);
    EXPECT_EQ(info.menus[0]->title, "Basics");
    EXPECT_EQ(info.filters.size(), 2u);
    EXPECT_EQ(info.filters[0]->compmessage, "All done!\nWell played.");
    EXPECT_EQ(info.filters[1]->compmessage, "Every advanced lesson cleared.");
    EXPECT_EQ(info.items[0]->title, "The punch");
    EXPECT_EQ(common.hints[0], "/LESSON_PUNCH_HINT");
    EXPECT_EQ(info.items[3]->failed_time, 600);
    EXPECT_EQ(info.items[4]->ko, 1);
    EXPECT_EQ(info.items[4]->saveslot, 20);
    std::set<int32_t> kinds;
    for (const auto& item : info.items) {
        for (const auto& step : item->steps) {
            ASSERT_NE(step, nullptr);
            kinds.insert(step->kind);
        }
    }
    // Comparing whole sets means the sample must use all five step kinds, the spacer's -1
    // included, and no others.
    EXPECT_EQ(kinds, (std::set<int32_t>{-1, 0, 1, 2, 3}));
    ASSERT_NE(common.talks[0][0], nullptr);
    std::set<int32_t> talkKinds;
    for (const auto& t : common.talks[0][0]->items) talkKinds.insert(t->kind);
    // The same idea for talk commands: the first talk has to contain all seven kinds, in whatever
    // order.
    EXPECT_EQ(talkKinds, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    // The cast to a reference throws std::bad_cast if the third command is not a text command, so
    // the test also fails on a wrong type.
    EXPECT_EQ(dynamic_cast<CTutorialTalk_ItemText&>(*common.talks[0][0]->items[2]).text, "Let us start with a punch.");
    ASSERT_EQ(common.LoadItemRecordings(base + "_tutorial/"), 1);
    ASSERT_NE(common.sampleRecordings[0], nullptr);
    EXPECT_EQ(common.sampleRecordings[0]->recordings[0].count, 20);
    EXPECT_EQ(common.sampleRecordings[0]->recordings[0].entries[5], 0x0501);
    ASSERT_NE(common.dummyRecordings[0], nullptr);
    EXPECT_EQ(common.dummyRecordings[0]->recordings[1].count, 30);

    CTutorialChara mission;
    mission.LoadDefinitionFiles(base, base + "sample/", false);
    ASSERT_EQ(mission.Load(), 1);
    ASSERT_EQ(mission.GetItemCount(), 2);
    ASSERT_EQ(mission.LoadItemCpuScripts(base + "sample/"), 1);
    EXPECT_TRUE(mission.itemCpuScripts[0].empty());
    EXPECT_FALSE(mission.itemCpuScripts[1].empty());

    CSquirrel battle(2048);
    // The score course below is loaded with true as its last argument and ends up with success
    // functions, so the battle script VM is set before that.
    SetBattleScriptVM(&battle);
    {
        // The inner block destroys the course before the VM pointer is cleared and before battle
        // itself goes away.
        CTutorialChara score;
        score.LoadDefinitionFiles(base, base + "_scoreattack/", true);
        ASSERT_EQ(score.Load(), 1);
        EXPECT_EQ(score.successFunctions.size(), 2u);
    }
    SetBattleScriptVM(nullptr);
    // The string file is emptied and loaded again while the temporary folder still exists, so the
    // reload finds this version rather than the sample's.
    folder.Write("System/stringfile.csv", "");
    LoadExStringFile();
}
