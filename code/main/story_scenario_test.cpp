// Story mode from the main menu's frame loop: the mode start the developer list makes for
// "CsStory" opens scene 25, which loads the sample route table; the player picks route 0 and its
// first chapter; the chapter's talk plays over the scene, its pause menu opens on start, and the
// route's battle leaves for the versus screen with the computer on the other side; after the
// battle the route goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <map>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/main/bootscenario_fixture.h"
#include "code/main/drawntexts_fixture.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/story/storyselect.h"
#include "code/scene/optioncs/optioncs.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkplayer.h"
#include "code/sysgrpfont/sysstring.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "tools/sample_story.h"

namespace {

using Story = CCsStorySelect;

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

    // From boot to route 0's first chapter, picked with the pads: its talk starts.
    void StartRouteZeroChapterZero()
    {
        EnterMainMenuFromBoot();
        GetStoryProgressBlock().Reset();
        DevModeListChoice("CsStory", 0);
        Step();
        CCsStorySelect& story = GetStorySelect();
        ASSERT_TRUE(RunUntil([&story] { return story.state == Story::State::kRouteList && story.subState == Story::MenuStep::kRouteInput; }, 5000));
        for (int i = 0; i < 6; ++i) Step();
        Press(host::kPadA);
        ASSERT_EQ(story.state, Story::State::kChapterList);
        for (int i = 0; i < 10; ++i) Step();
        Press(host::kPadA);
        ASSERT_EQ(story.leaveResult, Story::LeaveResult::kStartChapter);
    }
    void FrameDrawn() override
    {
        if (onFrameDrawn) onFrameDrawn();
    }
    std::function<void()> onFrameDrawn;

    // Waits for the talk's key wait; false when no talk gets there.
    bool RunToKeyWait()
    {
        return RunUntilLoaded([] { return GetTalkManager() != nullptr && GetTalkManager()->flow.state == CTalkManager::KeyWait; });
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
    ASSERT_TRUE(RunUntil([&story] { return story.state == Story::State::kRouteList && story.subState == Story::MenuStep::kRouteInput; }, 5000));
    EXPECT_EQ(story.routeCount, 2);
    for (int i = 0; i < 6; ++i) Step();
    // Up on route 0 selects the last route; down comes back.
    Press(host::kPadUp);
    EXPECT_EQ(story.route, 1);
    Press(host::kPadDown);
    EXPECT_EQ(story.route, 0);
    Press(host::kPadA);
    ASSERT_EQ(story.state, Story::State::kChapterList);
    EXPECT_EQ(story.chapterCount, 2);
    EXPECT_EQ(GetStoryProgressBlock().ChapterState(1), kChapterLocked) << "chapter 1 waits for flag A";
    for (int i = 0; i < 10; ++i) Step();
    // A locked chapter does nothing.
    Press(host::kPadDown);
    EXPECT_EQ(story.chapter, 1);
    Press(host::kPadA);
    EXPECT_EQ(story.leaveResult, Story::LeaveResult::kNone);
    // The stored player's record: the chapter's play takes it on both sides.
    GetLocalPlayerResult().block[record_block::kTitle] = 'Q';
    GetSidePlayerResult(0).block[record_block::kTitle] = 0;
    GetSidePlayerResult(1).block[record_block::kTitle] = 0;
    Press(host::kPadUp);
    Press(host::kPadA);
    EXPECT_EQ(story.leaveResult, Story::LeaveResult::kStartChapter);
    // One talk in chapter 0: no start-point question; the fade, the talk, then the battle.
    ASSERT_TRUE(RunToKeyWait());
    EXPECT_EQ(GetSidePlayerResult(0).block[record_block::kTitle], 'Q');
    EXPECT_EQ(GetSidePlayerResult(1).block[record_block::kTitle], 'Q');
    EXPECT_EQ(GetSidePlayerResult(0).inUse, 1);
    EXPECT_EQ(GetSceneState().sceneId, kStorySelectScene) << "the talk plays over the scene";
    EXPECT_EQ(GetTalkManager()->page.speakerName, "Sample Fighter");
    // The name plate stands at the left plate space, its text's foot on the name line.
    const CTalkCharaName& plate = GetTalkManager()->page.namePlate;
    EXPECT_EQ(plate.GetX(), GetTalkNamePlateSpace());
    EXPECT_EQ(plate.GetY(), GetTalkNamePlateY() - GetTalkNameFontHeight());
    EXPECT_EQ(GetTalkManager()->message.GetLines(), std::vector<std::string>{"The road starts here."});
    // A route an earlier play left behind: the story battle starts one of a single cleared stage.
    STAGE_TABLE& route = GetPcInfo(0).route;
    route.loaded = 0;
    route.count = 5;
    route.entries[0].stageNo = 7;
    route.entries[0].enemy = 3;
    Press(host::kPadA);
    ASSERT_TRUE(RunToKeyWait());
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kStorySelectScene; }, 200));
    EXPECT_EQ(GetTalkManager(), nullptr) << "the talk ended before the battle";
    EXPECT_EQ(GetSceneState().sceneId, 15);
    EXPECT_EQ(GetStoryProgressBlock().ChapterState(0), kChapterStarted);
    EXPECT_EQ(story.cursor, 2);
    EXPECT_EQ(GetBtlStatus().requestedKind, 5);
    EXPECT_EQ(GetBtlStatus().playKind, 5) << "the mode code of story play";
    EXPECT_EQ(GetPlayerSelect(1).control, 1) << "the computer on the other side";
    EXPECT_EQ(GetPlayerSelect(0).control, 0);
    EXPECT_EQ(route.loaded, 1);
    EXPECT_EQ(route.count, 1);
    EXPECT_EQ(route.entries[0].stageNo, 0);
    EXPECT_EQ(route.entries[0].enemy, 0);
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
    ASSERT_TRUE(RunUntil([&story] { return story.subState == Story::MenuStep::kChapterInput; }, 2000));
    GetAfterBattleState() = AfterBattleState{};
}

// The chapter list draws its rows from the menu pictures over the menu background's loop: each
// chapter's plate 90 pixels below the one above and 8 to the right, a locked chapter's plate in
// grey; beside the list the chosen chapter's illustration slides in, or the locked one for a
// locked chapter.
TEST_F(StoryScenario, ChapterListDrawsItsPlatesAndTheChosenChaptersIllustration)
{
    EnterMainMenuFromBoot();
    GetStoryProgressBlock().Reset();
    DevModeListChoice("CsStory", 0);
    Step();
    CCsStorySelect& story = GetStorySelect();
    ASSERT_TRUE(RunUntil([&story] { return story.state == Story::State::kRouteList && story.subState == Story::MenuStep::kRouteInput; }, 5000));
    ASSERT_GE(story.animes.FindAnimeIndex("bg00"), 0);
    EXPECT_EQ(story.animes.GetCAnime("bg00")->GetView(), 1) << "the background loops from the start";
    for (const char* name : {"cha00", "cha01", "cha23"}) EXPECT_GE(story.animes.FindAnimeIndex(name), 0) << name;
    EXPECT_LT(story.animes.FindAnimeIndex("cha02"), 0) << "no illustration data, no animation";
    {
        // The key guide under the list: each button's icon before its word.
        CDrawnTextRecorder drawn;
        for (int i = 0; i < 6; ++i) Step();
        const std::string guide = std::string("[#]") + GetSysString(9) + " [#]" + GetSysString(2) + " [#]" + GetSysString(3);
        EXPECT_TRUE(drawn.Saw(guide)) << guide;
    }
    Press(host::kPadA);
    ASSERT_EQ(story.state, Story::State::kChapterList);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(story.animes.GetCAnime("cha00")->GetView(), 1);
    EXPECT_EQ(story.animes.GetCAnime("cha23")->GetView(), 0);

    // Plates by chapter: (x, y, colour) of each opaque 512 x 80 quad (the selected row's highlight
    // over its plate is translucent) cut from the plate picture.
    std::map<int, std::array<long, 3>> plates;
    onFrameDrawn = [&] {
        plates.clear();
        for (const DRAW_PRIM* p : CollectDrawPrims(nullptr)) {
            if (p->kind != DPK_SCREEN_QUAD || p->screen[0].diffuse >> 24 != 0xFFu) continue;
            const long x = std::lround(p->screen[0].x), y = std::lround(p->screen[0].y);
            if (std::lround(p->screen[3].x) - x != 512 || std::lround(p->screen[3].y) - y != 80) continue;
            plates[int((y - 5) / 90)] = {x, y, long(p->screen[0].diffuse)};
        }
    };
    Step();
    ASSERT_EQ(plates.size(), 2u) << "route 0's two chapters";
    EXPECT_EQ(plates[1], (std::array<long, 3>{498, 95, long(0xFFFFFFFFu)})) << "chapter 0, one row under the top";
    EXPECT_EQ(plates[2], (std::array<long, 3>{506, 185, long(0xFF808080u)})) << "chapter 1, locked";

    Press(host::kPadDown);
    EXPECT_EQ(story.chapter, 1);
    Step();
    EXPECT_EQ(story.animes.GetCAnime("cha00")->GetView(), 0);
    EXPECT_EQ(story.animes.GetCAnime("cha01")->GetView(), 0) << "a locked chapter hides its own";
    EXPECT_EQ(story.animes.GetCAnime("cha23")->GetView(), 1);
    onFrameDrawn = nullptr;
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
    ASSERT_TRUE(RunUntil([&story] { return story.subState == Story::MenuStep::kAnnounce; }, 5000));
    ASSERT_TRUE(RunUntil([] { return GetStoryProgressBlock().ChapterState(1) == kChapterAnnounced; }, 200));
    EXPECT_EQ(story.chapter, 1) << "the list moved to the announced chapter";
    ASSERT_TRUE(RunUntil([] { return GetStoryProgressBlock().ChapterState(1) == kChapterSeen; }, 200));
    ASSERT_TRUE(RunUntil([&story] { return story.subState == Story::MenuStep::kChapterInput; }, 2000)) << "after the system save, the list";
}

// In the story talk, start opens the pause menu with the story's eight items; its message page
// opens over the talk, hides the window, and closes back to the menu; back in the talk the hidden
// mark blinks until confirm shows the window again, and the talk goes on.
TEST_F(StoryScenario, StartPausesTheStoryTalkAndItsMessagePageHidesTheWindow)
{
    StartRouteZeroChapterZero();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunToKeyWait());
    CTalkManager* talk = GetTalkManager();
    Press(host::kPadStart);
    ASSERT_EQ(talk->flow.state, CTalkManager::PauseMenu);
    std::vector<int32_t> actions;
    for (const auto& item : talk->pause.menu.Items()) actions.push_back(item->action);
    EXPECT_EQ(actions, (std::vector<int32_t>{2, 1, 4, 8, 9, 5, 6, 0})) << "story: \"end\", no \"skip\"";
    ASSERT_TRUE(RunUntil([talk] { return talk->pause.menu.GetState() == CTalkModePauseMenu::kOpen; }, 6));
    const auto choose = [&](int32_t row) {
        while (talk->pause.menu.GetCursor() != row) Press(host::kPadDown);
        Press(host::kPadA);
    };

    choose(4);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::MessageOptions; }, 8));
    ASSERT_TRUE(RunUntilLoaded([] { return GetOpenOptionPage() != nullptr && !IsOptionCSLoading(); }));
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(TalkMessageOptionWord(0), 1) << "the window shown";
    Press(host::kPadLeft);
    EXPECT_EQ(TalkMessageOptionWord(0), 0) << "the first row hides it";
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::PauseMenu; }, 60)) << "the page closed";

    choose(7);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::KeyWait; }, 12)) << "back to the talk";
    EXPECT_EQ(talk->windowHidden, 1) << "taken from the message page";
    Step();
    EXPECT_TRUE(talk->screen.keyWaitMarkAuto.IsPlaying()) << "the hidden mark blinks";
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"The road starts here."});
    Press(host::kPadA);
    EXPECT_EQ(TalkMessageOptionWord(0), 1) << "confirm shows the window again";
    EXPECT_FALSE(talk->screen.keyWaitMarkAuto.IsPlaying());
    ASSERT_TRUE(RunToKeyWait());
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"One more page before the fight."});
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 15; }, 200)) << "then the battle";
}

}  // namespace
