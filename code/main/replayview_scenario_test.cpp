// The replay browser from boot: the developer list's "REPLAY VIEW" opens the replay VS menu, whose
// browser lists the sample replay folder the way a player sees it; a chosen replay plays in the
// battle, where the pause menu takes one side over.
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/main/match_scenario_fixture.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/battle/pausemenu.h"

#include "code/scene/mainmenu/devmodelist.h"
#include "code/sceneproc/modes/endscenes.h"
#include "code/sceneproc/replays/replayvsmenu.h"
#include "tools/sample_replayview.h"

namespace {

constexpr int32_t kSceneReplayVsMenuId = 23;

class ReplayViewScenario : public MatchScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        MatchScenario::AddScenarioSampleData(data);
        AddReplayViewSampleData(data);
    }
    void TearDown() override
    {
        GetReplaySeekControl().Reset();
        BattleReplayControl().Init();
        MatchScenario::TearDown();
    }
    void SetUp() override
    {
        MatchScenario::SetUp();
        BattleReplayControl().Init();
    }

    static CReplayFilerLayer* Browser() { return GetReplayVsMenu().layer.get(); }
    bool Settle()
    {
        return RunUntilLoaded([] { return Browser() != nullptr && Browser()->Settled(); });
    }
};

TEST_F(ReplayViewScenario, TheDeveloperListOpensTheReplayBrowserAndAChosenReplayPlaysAndIsTakenOver)
{
    WakeUp();
    ChangeScene(kSceneTitle);
    ASSERT_TRUE(RunUntilLoaded([] { return GetTitleScene().state == 3; }));
    SetTitleResult(kTitleDevModeList, 0);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 4; }, 400));
    Step();
    for (int i = 0; i < 12; ++i) Press(host::kPadDown);
    ASSERT_EQ(GetDevModeList().entries[size_t(GetDevModeList().cursor)].label, "REPLAY VIEW");
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneReplayVsMenuId; }, 200));
    ASSERT_TRUE(Settle());
    // Folders first; a lower-case extension is listed, "second.rep.bak" and a non-replay are not.
    EXPECT_EQ(Browser()->RowNames(), (std::vector<std::string>{"older", "FIRST.REP", "second.rep"}));
    Press(host::kPadDown);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Browser()->Cursor(), 1);
    EXPECT_TRUE(Browser()->InformationLoaded());
    EXPECT_EQ(Browser()->Information().date[2], 1);

    // Into the sub-folder: the parent row first; the other version is listed but refused.
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Browser()->CurrentPath(), "./Replay/older");
    EXPECT_EQ(Browser()->RowNames(), (std::vector<std::string>{"..", "kept.rep", "old_version.rep"}));
    Press(host::kPadDown);
    Press(host::kPadDown);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Browser()->Information().status, -1);
    Press(host::kPadA);
    EXPECT_EQ(Browser()->state.load(), CReplayFilerLayer::kBrowsing);

    // Back up, the first replay: the versus screen, then the battle plays it.
    Press(host::kPadUp);
    Press(host::kPadUp);
    Press(host::kPadA);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Browser()->CurrentPath(), "./Replay");
    Press(host::kPadDown);
    ASSERT_TRUE(Settle());
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneReplayVsMenuId; }, 200));
    ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
    EXPECT_TRUE(BattleReplayControl().IsPlaying());
    ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle; }));
    ASSERT_TRUE(RunUntil([] { return GetReplaySeekControl().frameCounter >= 60; }, 3000)) << "the replay plays";

    // Start pauses; the menu's takeover with "2P side" plays again from the mark before, then
    // pad 1 drives side 1, which the replay and the computer played until then.
    ASSERT_TRUE(RunUntil([] { return GetReplaySeekControl().frameCounter >= 700; }, 3000));
    Press(host::kPadStart);
    // The menu's pictures load on its own thread: the wait is bounded by wall time.
    ASSERT_TRUE(RunUntilLoaded([] { return IsPauseMenuOpen() && GetBattlePauseMenu()->state == CBtlPauseMenu::kOpen; }));
    CBtlPauseMenu& menu = *GetBattlePauseMenu();
    for (int i = 0; i < 10 && menu.rows.At(menu.cursor)->id != kPauseToReplayAssist; ++i) Press(host::kPadDown);
    ASSERT_EQ(menu.rows.At(menu.cursor)->id, kPauseToReplayAssist);
    Press(host::kPadRight);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetReplayTakeover().active != 0; }, 200));
    EXPECT_EQ(GetReplayTakeover().side, 1);
    EXPECT_EQ(GetReplayTakeover().markFrame, 600);
    ASSERT_TRUE(RunUntil([] { return GetReplayTakeover().ready == 0; }, 400)) << "the replay reaches the start frame";
    EXPECT_EQ(Battle().Player(1).controlByte, 0);
    for (int i = 0; i < 10; ++i) Step({0, host::kPadLeft});
    EXPECT_NE(CHARA_INPUT::Direction(Battle().Player(1).input.current), 0u) << "pad 1 drives side 1";

    // The taken-over round, played out, goes back to the replay at the take-over's mark: the round
    // flow hands over no next round and the battle carries on from the mark's image.
    CBattleWorld& w = Battle();
    const int32_t roundIndex = w.roundWins.roundIndex;
    ASSERT_TRUE(RunUntil([] { return GetReplayTakeover().active == 0; }, 12000)) << "the round ends";
    EXPECT_EQ(w.roundFlow.state, kFlowHandOff);
    EXPECT_EQ(w.g.BattleEndCommand, 0) << "no next round";
    EXPECT_EQ(GetReplaySeekControl().seekTarget, 600);
    Step();
    EXPECT_EQ(w.roundFlow.state, kFlowFighting) << "the mark's image is back";
    EXPECT_GE(GetReplaySeekControl().frameCounter, 600);
    EXPECT_LE(GetReplaySeekControl().frameCounter, 601);
    EXPECT_EQ(w.roundWins.roundIndex, roundIndex);
    EXPECT_EQ(GetSceneState().sceneId, kSceneBattle);
    EXPECT_EQ(w.Player(1).controlByte, 1) << "the computer plays side 1 again, as the replay recorded";
}

TEST_F(ReplayViewScenario, CancelLeavesTheBrowserForTheTitle)
{
    WakeUp();
    ChangeScene(kSceneTitle);
    ASSERT_TRUE(RunUntilLoaded([] { return GetTitleScene().state == 3; }));
    SetTitleResult(kTitleDevModeList, 0);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == 4; }, 400));
    Step();
    for (int i = 0; i < 12; ++i) Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneReplayVsMenuId; }, 200));
    ASSERT_TRUE(Settle());
    // Cancel leaves for the title.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneReplayVsMenuId; }, 100));
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(Browser(), nullptr);
}

}  // namespace
