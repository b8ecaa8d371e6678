// Story mode from the main menu's frame loop: the mode start the developer list makes for
// "CsStory" opens scene 25, which loads the sample route table; the player picks route 0 and its
// first chapter; the chapter's talk runs (no talk plays yet) and the route's battle leaves for the
// versus screen with the computer on the other side; after the battle the route goes on.
#include <gtest/gtest.h>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/main/bootscenario_fixture.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/story/storyselect.h"
#include "code/sceneproc/gamemode.h"
#include "tools/sample_story.h"

namespace {

class StoryScenario : public BootScenarioTest {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override { AddStorySampleData(data); }
    void TearDown() override
    {
        GetStorySelect().End();
        // The routes' progress is the process's: later scenarios start with none.
        GetStoryProgressBlock().Reset();
        BootScenarioTest::TearDown();
    }
};

TEST_F(StoryScenario, RouteZeroChapterZeroRunsItsTalkThenItsBattle)
{
    EnterMainMenuFromBoot();
    GetStoryProgressBlock().Reset();
    DevModeListChoice("CsStory", 0);
    Step();
    ASSERT_EQ(GetSceneState().sceneId, kStorySelectScene);
    CCsStorySelect& story = GetStorySelect();
    ASSERT_TRUE(RunUntil([&story] { return story.state == 3 && story.subState == 10; }, 5000));
    EXPECT_EQ(story.routeCount, 2);
    for (int i = 0; i < 6; ++i) Step();
    // Up on route 0 selects the last route; down comes back.
    Press(host::kPadUp);
    EXPECT_EQ(story.route, 1);
    Press(host::kPadDown);
    EXPECT_EQ(story.route, 0);
    Press(host::kPadA);
    ASSERT_EQ(story.state, 4);
    EXPECT_EQ(story.chapterCount, 2);
    EXPECT_EQ(GetStoryProgressBlock().ChapterState(1), kChapterLocked) << "chapter 1 waits for flag A";
    for (int i = 0; i < 10; ++i) Step();
    // A locked chapter does nothing.
    Press(host::kPadDown);
    EXPECT_EQ(story.chapter, 1);
    Press(host::kPadA);
    EXPECT_EQ(story.leaveResult, 0);
    Press(host::kPadUp);
    Press(host::kPadA);
    EXPECT_EQ(story.leaveResult, 1);
    // One talk in chapter 0: no start-point question; the fade, the talk, then the battle.
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kStorySelectScene; }, 200));
    EXPECT_EQ(GetSceneState().sceneId, 15);
    EXPECT_EQ(GetStoryProgressBlock().ChapterState(0), kChapterStarted);
    EXPECT_EQ(story.cursor, 2);
    EXPECT_EQ(GetBtlStatus().requestedKind, 5);
    EXPECT_EQ(GetBtlStatus().playKind, 5) << "the mode code of story play";
    EXPECT_EQ(GetPlayerSelect(1).control, 1) << "the computer on the other side";
    EXPECT_EQ(GetPlayerSelect(0).control, 0);
    EXPECT_EQ(story.table, nullptr) << "leaving released the route table";

    // The battle over, the after-battle scene's leave goes back to the route (entry kind 1): its
    // next element, the save point, runs at once and unlocks chapter 1, which the chapter list
    // announces.
    GetAfterBattleState() = AfterBattleState{};
    GetAfterBattleState().resultCode = kMatchResultNormal;
    ChangeScene(kSceneWinDemo);
    WinDemoLeaveDispatch();
    ASSERT_EQ(GetSceneState().sceneId, kStorySelectScene);
    EXPECT_EQ(GetSceneRequestWords().storySelect[0], kStoryEntryContinue);
    ASSERT_TRUE(RunUntil([] { return GetStoryProgressBlock().ChapterState(1) == kChapterAnnounced; }, 5000));
    ASSERT_TRUE(RunUntil([&story] { return story.subState == 20; }, 2000));
    GetAfterBattleState() = AfterBattleState{};
}

// After a save point the scene returns with the chapter list open: the chapter the flag unlocked
// is announced for 90 frames, the system save runs, then the list takes input.
TEST_F(StoryScenario, ASavePointUnlocksAndAnnouncesTheNextChapter)
{
    EnterMainMenuFromBoot();
    GetStoryProgressBlock().Reset();
    CCsStorySelect& story = GetStorySelect();
    story.route = 0;
    story.chapter = 0;
    GetStoryProgressBlock().SetFlag(0, 1);
    CSceneControl::RequestStoryRouteSelect(kStoryEntryChapters, true, 0);
    Step();
    ASSERT_TRUE(RunUntil([&story] { return story.subState == 25; }, 5000));
    ASSERT_TRUE(RunUntil([] { return GetStoryProgressBlock().ChapterState(1) == kChapterAnnounced; }, 200));
    EXPECT_EQ(story.chapter, 1) << "the list moved to the announced chapter";
    ASSERT_TRUE(RunUntil([] { return GetStoryProgressBlock().ChapterState(1) == kChapterSeen; }, 200));
    ASSERT_TRUE(RunUntil([&story] { return story.subState == 20; }, 2000)) << "after the system save, the list";
}

}  // namespace
