#include "code/scene/battle/battlesystemframe.h"

#include <gtest/gtest.h>

#include "code/btlfunc/info/btlpcinfo.h"

#include <array>
#include <deque>
#include <thread>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/replay/replaycontrol.h"
#include "code/savedata/systemsavedata.h"
#include "code/savedata/trainingsetting.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/trainingmenu/trainingmenubind.h"
#include "code/scene/trainingmenu/trainingmenudriver.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_replayview.h"
#include "tools/sampledata.h"

namespace {

using namespace battletest;

std::array<bool, 2> g_start{};
bool ScriptedStart(int32_t player, bool)
{
    if (player == kAnyPausePad) return g_start[0] || g_start[1];
    return player >= 0 && player < 2 && g_start[size_t(player)];
}
std::deque<PauseMenuInput> g_menuInput;
void ScriptedMenu(int32_t, PauseMenuInput& input)
{
    if (g_menuInput.empty()) return;
    input = g_menuInput.front();
    g_menuInput.pop_front();
}

class SystemFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleDataBuilder data(folder_.path().string());
        AddReplayViewSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
        SetPauseButtonReader(ScriptedStart);
        SetPauseMenuInputReader(ScriptedMenu);
        g_start = {};
        g_menuInput.clear();
        GetPauseControl() = PAUSE_CONTROL{};
        GetSceneState() = SceneState{};
        b_.world.status.battleMode = 1;
    }
    void TearDown() override
    {
        CloseBattlePauseMenu();
        SetPauseButtonReader(nullptr);
        SetPauseMenuInputReader(nullptr);
        GetReplayTakeover() = REPLAY_TAKEOVER{};
        BattleReplayControl().Init();
        GetSceneState() = SceneState{};
    }
    // One system frame with player p's start pressed (-1 none).
    void Frame(int32_t p = -1, PauseMenuInput input = {})
    {
        g_start = {p == 0, p == 1};
        g_menuInput.assign(1, input);
        BattleSystemFrame();
    }
    void UntilMenuTakesInput()
    {
        // The menu opens once its loader thread has built the rows: wait for the thread, then for
        // the opening frames.
        for (int i = 0; i < 100 && IsPauseMenuOpen() && GetBattlePauseMenu()->state != CBtlPauseMenu::kOpen; ++i) {
            while (IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpening &&
                   GetBattlePauseMenu()->loaderFinished.load() == 0)
                std::this_thread::yield();
            Frame();
        }
        ASSERT_TRUE(IsPauseMenuOpen());
        ASSERT_EQ(GetBattlePauseMenu()->state, CBtlPauseMenu::kOpen);
    }
    void UntilClosed()
    {
        for (int i = 0; i < 100 && IsPauseMenuOpen(); ++i) Frame();
        ASSERT_FALSE(IsPauseMenuOpen());
    }

    TempDataFolder folder_;
    SyntheticBattle b_;
};

TEST_F(SystemFrame, EitherVersusPlayerPausesAndCancelResumes)
{
    Frame(1);
    ASSERT_TRUE(IsPauseMenuOpen());
    EXPECT_EQ(GetBattlePauseMenu()->mode, 0);
    EXPECT_EQ(GetPauseControl().pausePlayer, 1);
    EXPECT_EQ(b_.world.g.BattleHalted, 1);
    UntilMenuTakesInput();
    Frame(-1, {.cancel = true});
    UntilClosed();
    EXPECT_EQ(b_.world.g.PauseRequest, 0);
    EXPECT_EQ(b_.world.g.BattleHalted, 0);

    // Nobody pauses once a knock-out is pending or in the round-end states.
    b_.world.roundFlow.koDelay = 5;
    Frame(0);
    EXPECT_FALSE(IsPauseMenuOpen());
    b_.world.roundFlow.koDelay = 0;
    b_.world.roundFlow.state = 200;
    Frame(0);
    EXPECT_FALSE(IsPauseMenuOpen());
    b_.world.roundFlow.state = 0;

    // In single play only the local side's player pauses.
    b_.world.status.battleMode = 0;
    b_.world.status.localSide = 0;
    Frame(1);
    EXPECT_FALSE(IsPauseMenuOpen());
    Frame(0);
    ASSERT_TRUE(IsPauseMenuOpen());
    EXPECT_EQ(GetBattlePauseMenu()->mode, 1);
}

// With the hold-to-pause option on, a versus start press opens nothing until it has been held for
// 20 frames; a press let go earlier opens nothing. The menu then belongs
// to the holding player. Online or in a replay the press opens the menu at once as before.
TEST_F(SystemFrame, WithHoldToPauseTheMenuOpensOnlyAfterTheHold)
{
    CSystemSettingData& settings = GetSystemSettingData();
    settings.SetHoldToPause(1);
    EXPECT_TRUE(IsHoldToPauseActive());
    for (int i = 0; i < 12; ++i) Frame(1);
    EXPECT_FALSE(IsPauseMenuOpen()) << "held 12 frames";
    Frame();
    EXPECT_FALSE(IsPauseMenuOpen()) << "let go after 12 frames";
    Frame();
    EXPECT_FALSE(IsPauseMenuOpen()) << "a let-go hold opens nothing later either";

    int held = 0;
    while (!IsPauseMenuOpen() && held < 40) {
        Frame(0);
        ++held;
    }
    ASSERT_TRUE(IsPauseMenuOpen());
    EXPECT_EQ(held, kHoldToPauseFrames + 1) << "the press, then 20 held frames";
    EXPECT_EQ(GetPauseControl().pausePlayer, 0);
    UntilMenuTakesInput();
    Frame(-1, {.cancel = true});
    UntilClosed();

    // Single play does not hold.
    b_.world.status.battleMode = 0;
    EXPECT_FALSE(IsHoldToPauseActive());
    Frame(0);
    EXPECT_TRUE(IsPauseMenuOpen());
    settings.SetHoldToPause(0);
}

// Training's slow speeds hold the game's scene step: settings 1-5 one frame each time their sum
// reaches 10, 6-9 a fixed 2, 3, 4 or 9 frames after every battle frame; a wanted menu, a halted
// battle or the normal speed end the hold; a battle frame that is not drawn is not presented.
TEST_F(SystemFrame, TrainingSpeedsHoldTheSceneStep)
{
    static std::vector<int32_t> holds;
    static int32_t skippedPresents = 0;
    SceneProcHooks& hooks = GetSceneProcHooks();
    hooks.holdSceneSteps = [](int32_t frames) { holds.push_back(frames); };
    hooks.skipFramePresent = [] { ++skippedPresents; };
    const struct {
        int32_t setting;
        std::vector<int32_t> holds;  // over four battle frames
    } cases[] = {
        {0, {0, 0, 0, 0}}, {3, {1}}, {5, {1, 1}}, {6, {2, 2, 2, 2}}, {9, {9, 9, 9, 9}}, {10, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        BattleSpeedStep(0, false);  // a fresh sum
        holds.clear();
        for (int frame = 0; frame < 4; ++frame) BattleSpeedStep(c.setting, false);
        EXPECT_EQ(holds, c.holds) << c.setting;
    }
    holds.clear();
    BattleSpeedStep(6, true);
    b_.world.g.BattleHalted = 1;
    BattleSpeedStep(6, false);
    b_.world.g.BattleHalted = 0;
    EXPECT_EQ(holds, (std::vector<int32_t>{0, 0})) << "a wanted menu or a halt ends the hold";

    // Through the system frame: training reads its speed setting; an undrawn frame skips its present.
    b_.world.status.battleMode = 3;
    GetTrainingSetting()[TRAINING_SETTING::kBattleSpeed] = 7;
    holds.clear();
    Frame();
    EXPECT_EQ(holds, (std::vector<int32_t>{3}));
    GetTrainingSetting()[TRAINING_SETTING::kBattleSpeed] = 0;
    b_.world.status.battleMode = 1;
    b_.world.g.BattleSkipDraw = 1;
    Frame();
    b_.world.g.BattleSkipDraw = 0;
    EXPECT_EQ(skippedPresents, 1);
    hooks.holdSceneSteps = nullptr;
    hooks.skipFramePresent = nullptr;
}

TEST_F(SystemFrame, TheReplayPauseMenuStartsATakeover)
{
    CReplayControl& control = BattleReplayControl();
    control.mode = CReplayControl::kModePlayback;
    control.replay.EnsureBlockCount(1);
    GetReplaySeekControl().frameCounter = 700;
    Frame(0);
    ASSERT_TRUE(IsPauseMenuOpen());
    EXPECT_EQ(GetBattlePauseMenu()->mode, 2);
    EXPECT_EQ(GetBattlePauseMenu()->flags & 0x40, 0x40) << "no next round";
    UntilMenuTakesInput();
    // Continue, previous round, next round (disabled), take over: 2P side, decide.
    for (int i = 0; i < 3; ++i) Frame(-1, {.direction = 2});
    Frame(-1, {.direction = 6});
    Frame(-1, {.confirm = true});
    UntilClosed();
    const REPLAY_TAKEOVER& t = GetReplayTakeover();
    EXPECT_TRUE(t.active);
    EXPECT_EQ(t.side, 1);
    EXPECT_EQ(t.markFrame, 600);
    EXPECT_EQ(b_.world.g.BattleHalted, 0);
}

// Arcade training opens its menu only while its clock has time left: with the clock run out the
// start press asks for nothing.
TEST_F(SystemFrame, ArcadeTrainingPausesOnlyWhileItsClockRuns)
{
    b_.world.status.battleMode = 0;
    b_.world.status.playKind = 1;
    b_.world.status.localSide = 0;
    GetPcInfo(0).acTraining.remainingFrames = 0;
    Frame(0);
    EXPECT_EQ(b_.world.g.BattleHalted, 0) << "the clock has run out";
    GetPcInfo(0).acTraining.remainingFrames = 600;
    Frame(0);
    EXPECT_EQ(b_.world.g.BattleHalted, 1) << "time left: the press halts the battle for the training menu";
    CloseTrainingMenu();
    TrainingMenuRequest() = 0;
    GetPauseControl() = PAUSE_CONTROL{};
    b_.world.g.PauseRequest = 0;
    RefreshBattleHaltFlags();
    GetPcInfo(0).acTraining.remainingFrames = 0;
    b_.world.status.playKind = -1;
}

// The single-play pause menu's "single-player menu" row (result 4, action 5) leaves the battle for
// the title, entered so that it goes on to the single-player menu.
TEST_F(SystemFrame, TheSinglePlayerMenuRowLeavesThroughTheTitle)
{
    b_.world.status.battleMode = 0;
    b_.world.status.localSide = 0;
    GetSceneState().sceneId = kSceneBattle;
    Frame(0);
    ASSERT_TRUE(IsPauseMenuOpen());
    UntilMenuTakesInput();
    GetBattlePauseMenu()->result = 4;  // the row confirmed
    Frame();
    EXPECT_FALSE(IsPauseMenuOpen());
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().entryParameter, 10000);
    EXPECT_EQ(b_.world.g.BattleHalted, 0);
}

TEST_F(SystemFrame, ADecidePressEndsADemoBattle)
{
    static bool decide = false;
    SetDemoDecideReader([] { return decide; });
    b_.world.status.demo = 1;
    Frame(0);
    EXPECT_FALSE(IsPauseMenuOpen()) << "nobody pauses a demonstration";
    EXPECT_EQ(b_.world.g.BattleEndCommand, 0);
    decide = true;
    Frame();
    EXPECT_EQ(b_.world.g.BattleEndCommand, 100);
    SetDemoDecideReader(nullptr);
}

TEST_F(SystemFrame, ThePauseControlImageHoldsItsFourWords)
{
    RequestQuickMenu(1);
    std::array<uint8_t, 16> image{};
    ASSERT_EQ(SavePauseControl(image), 16u);
    EXPECT_EQ(image[3], 1) << "paused";
    EXPECT_EQ(image[7], 1) << "requested";
    EXPECT_EQ(image[11], 1) << "player";
    EXPECT_EQ(image[15], 1) << "kind";
    ClearPause();
    EXPECT_EQ(b_.world.g.BattleHalted, 0);
    ASSERT_EQ(LoadPauseControl(image), 16u);
    EXPECT_EQ(GetPauseControl().pausePlayer, 1);
    EXPECT_EQ(LoadPauseControl(std::span<const uint8_t>(image.data(), 15)), 0u);
}

}  // namespace
