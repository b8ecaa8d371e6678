// The single-play course menu through its scene function with a scripted pad: requested courses,
// the course list's wrap, the opponent walk, the route lists and the arcade-rules clock.
#include "code/scene/coursemenu/coursemenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/savedata/savedata.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_single.h"
#include "tools/sampledata.h"

namespace {

// a, b (never an opponent), c (not selectable), d.
constexpr const char* kCourseMenuTable =
    "Chara_Table <- {\n"
    "  Status = [\n"
    "    { name_short = \"a\", name_long = \"A\", name_str = \"A\", order = 1, stage = 3 },\n"
    "    { name_short = \"b\", name_long = \"B\", name_str = \"B\", order = 2, norandom = 1 },\n"
    "    { name_short = \"c\", name_long = \"C\", name_str = \"C\", order = 3, unselect = 1 },\n"
    "    { name_short = \"d\", name_long = \"D\", name_str = \"D\", order = 4, stage = 7 },\n"
    "  ],\n"
    "  SelectTable = [ [0, 1, 2, 3, 99] ],\n"
    "  SelectDefault = [0, 1],\n"
    "};\n";

class CourseMenu : public PadLayerTest {
protected:
    void SetUp() override
    {
        folder_.Write("System/BtlCharaTbl.txt", kCourseMenuTable);
        ASSERT_TRUE(LoadBtlCharaTable());
        PadLayerTest::Start();
        GetSceneState().sceneId = kSceneCourseMenu;
        GetSceneState().entryParameter = 1;
        GetGameModeWords() = GameModeWords{};
        GetBtlStatus().Reset();
        GetArcadeMenu().cursor = 0;
        GetArcadeMenu().done = 0;
        GetArcadeMenu().state = 0;
        GetPcInfo(0).chara = 3;
        GetPcInfo(0).color = 5;
    }
    void TearDown() override
    {
        ArcadeMenuRelease();
        GetBtlCharaTable().Release();
    }
    void Step(uint16_t buttons = 0)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        ArcadeMenuSceneProc();
    }
    void Press(uint16_t button)
    {
        Step(button);
        Step();
    }
    bool RunTo(int32_t state, int limit = 100)
    {
        for (int i = 0; i < limit && GetArcadeMenu().state != state && GetArcadeMenu().done == 0; ++i) Step();
        return GetArcadeMenu().state == state;
    }
    TempDataFolder folder_;
};

TEST_F(CourseMenu, ARequestedArcadeStartsOnTheFirstUpdate)
{
    // The arcade and its two special runs; the special runs fight at the fixed computer level 4.
    struct Case { int32_t requested, bossRush, specialArcade, comLevel; } cases[] = {
        {0, 0, 0, 1}, {6, 1, 0, 4}, {7, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        GetBtlStatus().Reset();
        GetBtlStatus().specialComLevel = 1;
        GetArcadeMenu().done = 0;
        GetSceneState().sceneId = kSceneCourseMenu;
        GetSceneState().entryParameter = 1;
        GetBtlStatus().requestedKind = c.requested;
        Step();
        EXPECT_EQ(GetArcadeMenu().done, 1);
        EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
        EXPECT_EQ(GetBtlStatus().playKind, 0);
        EXPECT_EQ(GetBtlStatus().requestedKind, -1);
        EXPECT_EQ(GetPcInfo(0).playKindCopy, 0);
        EXPECT_EQ(GetBtlStatus().bossRush, c.bossRush);
        EXPECT_EQ(GetBtlStatus().specialArcade, c.specialArcade);
        EXPECT_EQ(GetBtlStatus().specialComLevel, c.comLevel);
        ArcadeMenuRelease();
    }
}

TEST_F(CourseMenu, CourseListWrapsAndTrainingWalksTheOpponents)
{
    GetBtlStatus().requestedKind = -1;
    ASSERT_TRUE(RunTo(4));
    Press(host::kPadUp);
    EXPECT_EQ(GetArcadeMenu().cursor, 3) << "up from course 0 lands on 3";
    Press(host::kPadDown);
    EXPECT_EQ(GetArcadeMenu().cursor, 0);
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_EQ(GetArcadeMenu().state, 7);
    EXPECT_EQ(GetArcadeMenu().option, 0);
    // b is never an opponent and c cannot be chosen: right goes from a to d and back to a.
    Press(host::kPadRight);
    EXPECT_EQ(GetArcadeMenu().option, 3);
    Press(host::kPadRight);
    EXPECT_EQ(GetArcadeMenu().option, 0);
    Press(host::kPadLeft);
    EXPECT_EQ(GetArcadeMenu().option, 3);
    GetSaveDataSet().gameSettingEx.record.trainingStartIndex = 0;
    // Training starts without what an earlier training recorded.
    GetDummyRecorderStore().slots[3].length = 99;
    GetDummyRecorder().state = DUMMY_RECORDER::kRecording;
    GetTrainingSetting()[TRAINING_SETTING::kComLevel] = 5;
    GetTrainingSettingStore().cursorMemory[2] = 7;
    Press(host::kPadA);
    for (int i = 0; i < 60 && GetArcadeMenu().done == 0; ++i) Step();
    ASSERT_EQ(GetArcadeMenu().done, 1);
    EXPECT_EQ(GetSaveDataSet().gameSettingEx.record.trainingStartIndex, 4u) << "0 is stored as 4";
    const MATCH_WAIT_PANEL& clock = GetPcInfo(0).acTraining;
    EXPECT_EQ(clock.maximumFrames, 600 * 60);
    EXPECT_EQ(clock.running, 1);
    // Words 5-10 of the clock: character, colour, opponent, its stage, character, colour.
    EXPECT_EQ(clock.words[2], 3);
    EXPECT_EQ(clock.words[3], 5);
    EXPECT_EQ(clock.words[4], 3);
    EXPECT_EQ(clock.words[5], 7);
    EXPECT_EQ(clock.words[6], 3);
    EXPECT_EQ(clock.words[7], 5);
    EXPECT_EQ(GetBtlStatus().playKind, 1);
    EXPECT_EQ(GetDummyRecorderStore().slots[3].length, 0);
    EXPECT_EQ(GetDummyRecorder().state, DUMMY_RECORDER::kOff);
    EXPECT_NE(GetDummyRecorder().store, nullptr) << "the recorder keeps its store";
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kComLevel], 2) << "the training settings start at their defaults";
    EXPECT_EQ(GetTrainingSettingStore().cursorMemory[2], 0) << "and the menu's cursor at the top";
}

// The opponent list draws its strip of nine portraits from the portrait sheet, the chosen one in
// the middle at full brightness and the others at half, with the frame and the two arrows; after
// a move the strip slides in from the move's side over eight frames.
TEST_F(CourseMenu, TheOpponentListDrawsItsPortraitStrip)
{
    RecordingGraphics graphics;
    CSampleDataBuilder data(folder_.path().string());
    AddSingleMenuSampleData(data);
    ASSERT_TRUE(data.Finish(nullptr));
    GetBtlStatus().requestedKind = -1;
    ASSERT_TRUE(RunTo(4));
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_EQ(GetArcadeMenu().state, 7);
    const D3DTEX_ST* sheet = GetArcadeMenu().textures[kCourseSheetPortraits];
    ASSERT_NE(sheet, nullptr);
    const auto portraits = [&] {
        std::vector<const DRAW_PRIM*> found;
        for (const DRAW_PRIM* p : CollectDrawPrims(GetDefaultDrawList()))
            if (p->texture == GetTextureD3D(sheet)) found.push_back(p);
        return found;
    };
    ResetDrawList(nullptr);
    ArcadeMenuDraw();
    std::vector<const DRAW_PRIM*> drawn = portraits();
    ASSERT_EQ(drawn.size(), 12u) << "nine portraits, the frame and two arrows";
    int bright = 0;
    for (const DRAW_PRIM* p : drawn)
        if ((p->screen[0].diffuse & 0xFFFFFFu) == 0xFFFFFFu) ++bright;
    EXPECT_EQ(bright, 4) << "the middle portrait, the frame and the arrows";
    Press(host::kPadRight);
    ResetDrawList(nullptr);
    ArcadeMenuDraw();
    drawn = portraits();
    ASSERT_EQ(drawn.size(), 12u);
    // Two frames after the move the strip stands 80 x 6 / 8 = 60 pixels right of its place.
    float left = 1280.0f;
    for (const DRAW_PRIM* p : drawn) left = std::min(left, p->screen[0].x);
    EXPECT_FLOAT_EQ(left, float(466 + 60));
    ResetDrawList(nullptr);
}

TEST_F(CourseMenu, CancelAskAndLeaveForTheTitle)
{
    GetBtlStatus().requestedKind = -1;
    ASSERT_TRUE(RunTo(4));
    Press(host::kPadB);
    ASSERT_NE(GetArcadeMenu().leaveDialog, nullptr);
    for (int i = 0; i < 30; ++i) Step();
    Press(host::kPadUp);
    Press(host::kPadA);
    for (int i = 0; i < 60 && GetArcadeMenu().done == 0; ++i) Step();
    EXPECT_EQ(GetArcadeMenu().done, 255);
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
}

TEST(CourseMenuClock, StartTimesByOption)
{
    struct Case {
        uint32_t option;
        int32_t seconds;
    };
    const Case cases[] = {{1, 240}, {4, 600}, {7, 1200}, {9, 1800}, {10, 30}, {0, 600}};
    for (const Case& c : cases) {
        GetSaveDataSet().gameSettingEx.record.trainingStartIndex = c.option;
        EXPECT_EQ(AcTrainingStartSeconds(), c.seconds) << c.option;
    }
}

}  // namespace

namespace {

TEST_F(CourseMenu, RouteListsMoveOnlyWithMoreThanTwoEntriesAndSurvivalRedrawsTheFirstOpponent)
{
    // Score attack from the course list: the route list of the local side.
    GetBtlStatus().requestedKind = -1;
    ASSERT_TRUE(RunTo(4));
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_EQ(GetArcadeMenu().state, 8);
    Step();
    STAGE_TABLE& route = GetPcInfo(0).route;
    route.loaded = 1;
    route.count = 2;
    Press(host::kPadRight);
    EXPECT_EQ(GetArcadeMenu().option, 0) << "two entries: no move";
    route.count = 4;
    Press(host::kPadLeft);
    EXPECT_EQ(GetArcadeMenu().option, 2) << "below 0 to count - 2";
    Press(host::kPadRight);
    EXPECT_EQ(GetArcadeMenu().option, 0) << "count - 1 wraps to 0";

    // Survival: only the first entry is replaced, by a cleared entry with a random opponent.
    ArcadeMenuRelease();
    GetArcadeMenu().done = 0;
    GetSceneState().sceneId = kSceneCourseMenu;
    GetSceneState().entryParameter = 1;
    GetBtlStatus().requestedKind = 4;
    route.count = 3;
    route.entries[0].stageNo = 9;
    route.entries[0].bgm = 4;
    route.entries[1].enemy = 3;
    route.entries[1].stageNo = 5;
    // The survival challenge loads first (its menu skipped), then the run starts at once.
    Step();
    EXPECT_EQ(GetArcadeMenu().done, 0);
    EXPECT_EQ(GetTutorialLoadScreen().course, -4);
    for (int i = 0; i < 2000 && GetArcadeMenu().done == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Step();
    }
    ASSERT_EQ(GetArcadeMenu().done, 1);
    EXPECT_EQ(GetTutorialManager().course, GetTutorialCourseRecord(-4));
    EXPECT_EQ(GetTutorialManager().courseKind, kCourseArcade);
    ReleaseTutorialResources();
    EXPECT_EQ(route.entries[0].stageNo, 0);
    EXPECT_EQ(route.entries[0].bgm, -1);
    EXPECT_EQ(route.entries[0].kakusi, 0);
    EXPECT_TRUE(route.entries[0].enemy == 0 || route.entries[0].enemy == 3) << route.entries[0].enemy;
    EXPECT_EQ(route.entries[1].enemy, 3);
    EXPECT_EQ(route.entries[1].stageNo, 5);
    EXPECT_EQ(GetBtlStatus().playKind, 4);
}

}  // namespace
