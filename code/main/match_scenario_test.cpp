// The match loop from the first frame, through the real scene switch, loaders and battle, with
// scripted pads: main menu, versus the computer, pad and character select, the versus screen with
// its presentation while the battle loads behind it, the battle on its stage until the match is
// decided, the after-battle scene and the way back to the character select.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "code/btlfunc/camera/btlcamera.h"
#include "code/btlfunc/objects/btlroutine.h"
#include "code/btlfunc/rounds/btlannounce.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/scene/battle/battleintro.h"
#include "code/scene/windemo/windemo.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/scene/ranking/rankinglists.h"
#include "code/savedata/recordblocks.h"
#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/btlbg/stagecolor.h"
#include "code/btlbg/stagelist.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/scene/talkscene/talkscene.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/talk/talkplayer.h"
#include "code/main/match_scenario_fixture.h"
#include "librariesandsdks/dxtools/graphics/jud6draw.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"
#include "tools/sample_windemo.h"

namespace {

TEST_F(MatchScenario, VersusTheComputerFromTheMainMenuToTheBattleAndBackToTheCharacterSelect)
{
    // The sample fighter is character 0 on both sides.
    const auto uses = [] { return GetSaveDataCharaResult().record.rows[0].useCount; };
    const uint32_t usesBefore = uses();
    PickVersusTheComputer();
    ASSERT_EQ(GetPlayerSelect(0).chara, 0);
    longestFrameMs_ = 0;  // from here on: the match loop's frames

    // The versus screen: the presentation shows the two fighters and the stage with the versus
    // music while the battle loads; it ends by its time, then the fade leads into the battle.
    ASSERT_TRUE(RunUntil([] { return GetVsScreenControl().loadState == 2; }, 3000));
    // The match start counts the player's character once; the computer's side (the same
    // character) is not counted. The ranking's usage list shows the count.
    EXPECT_EQ(uses(), usesBefore + 1);
    CListCharaUsage usage;
    usage.Build();
    const int32_t listed = usage.position[0];
    ASSERT_GE(listed, 0);
    EXPECT_EQ(usage.entries[size_t(listed)].uses, usesBefore + 1);
    EXPECT_EQ(ShownText("player1"), "sample");
    EXPECT_EQ(ShownText("player2"), "sample");
    EXPECT_EQ(ShownInt("stage"), GetBattleStageIndex());
    EXPECT_EQ(ShownInt("portraits"), 2) << "each side's portrait found by the fighter's short name";
    if (CharaSelectChosenStage() != 0) EXPECT_EQ(GetBattleStageIndex(), CharaSelectChosenStage()) << "the panel's stage";
    EXPECT_GT(GetBattleStageIndex(), 0);
    EXPECT_EQ(GetCurrentBgmNumber(), kVersusScreenBgm);
    RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000);
    EXPECT_GE(ShownInt("frames"), kVersusScreenFrames) << "no press: the presentation runs its full time";
    EXPECT_EQ(ShownInt("finalized"), 1);
    ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);

    // The battle: both fighters loaded, the computer on side 1, the round opens with its intro.
    CBattleWorld& w = Battle();
    EXPECT_EQ(CurrentBattle(), &w) << "the program's battle is the one the frame functions act on";
    EXPECT_EQ(w.Player(0).inUse, 1);
    EXPECT_EQ(w.Player(1).inUse, 1);
    EXPECT_EQ(GetMatchSlot(1).computer, 1);
    EXPECT_EQ(w.Player(1).controlByte, 1) << "the computer drives side 1's fighter";
    ASSERT_TRUE(RunUntil([&] { return w.g.BattleCreated != 0; }, 10));
    ASSERT_TRUE(RunUntil([] { return RoundIntroState() == 0; }, 3000)) << "FIGHT is called";

    // Each drawn battle frame queues both fighters' sprites, placed through the battle camera.
    static std::vector<D3DXMATRIX> drawnWorlds;
    drawnWorlds.clear();
    SetCharaTechniqueObserver([](const CCharaTechniqueChoice& c) {
        if (const D3DXMATRIX* m = c.FindMatrix("g_mWorld")) drawnWorlds.push_back(*m);
    });
    {
        // No graphics device here: sprite textures are bare handles.
        ScopedFakeSpriteTextures textures;
        Step();
    }
    SetCharaTechniqueObserver(nullptr);
    const CBtlCamera& camera = GetBattleCamera();
    for (int slot : {0, 1}) {
        const float x = float(w.Player(slot).posX >> 7) * camera.invHalfWidth;
        const bool found = std::any_of(drawnWorlds.begin(), drawnWorlds.end(), [&](const D3DXMATRIX& m) {
            return std::fabs(m.m[3][0] - x) < 0.01f;
        });
        EXPECT_TRUE(found) << "fighter " << slot << " is drawn at its place";
        // The sample stages' floors reflect: the battle flow turned the reflection setting on,
        // and the fighter's mirror image stands upside down at its place.
        const bool mirrored = std::any_of(drawnWorlds.begin(), drawnWorlds.end(), [&](const D3DXMATRIX& m) {
            return std::fabs(m.m[3][0] - x) < 0.01f && m.m[1][1] > 0.0f;
        });
        EXPECT_EQ(mirrored, GetCurrentStageEntry()->floorReflection != 0) << "fighter " << slot;
    }
    EXPECT_EQ(GetTalkWordC(), 1);

    // Pad 0 stays idle; the computer's fighter fights on its own: it walks and attacks, side 0
    // takes damage, and the computer wins the match. The after-battle scene follows over the
    // still loaded battle.
    const PLAYER_DATA& com = w.Player(1);
    const int32_t startX = com.posX, fullHealth = w.Player(0).health;
    bool comMoved = false, comAttacked = false;
    int32_t lowest = fullHealth;
    for (int frames = 0; GetSceneState().sceneId == kSceneBattle && frames < 40000; ++frames) {
        Step();
        comMoved = comMoved || com.posX != startX;
        comAttacked = comAttacked || std::string_view(com.currentMove.name).find("Punch") != std::string_view::npos;
        lowest = std::min(lowest, w.Player(0).health);
    }
    EXPECT_TRUE(comMoved) << "the computer's fighter moves";
    EXPECT_TRUE(comAttacked) << "the computer's fighter attacks";
    EXPECT_LT(lowest, fullHealth) << "the computer's attacks hit the idle player";
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    EXPECT_EQ(w.Player(0).inUse, 1) << "the battle stays loaded behind the after-battle scene";

    // The computer won; the end menu opens one window for the player, who picks the character
    // select.
    Step();  // the after-battle scene's entry
    EXPECT_EQ(GetAfterBattleState().winnerByte, 1);
    ASSERT_TRUE(RunUntil(
        [] {
            const CVsEndMenu* menu = GetAfterBattleEndMenu().Menu();
            return menu != nullptr && menu->windows[0].state == 3 && menu->windows[0].frame > 30;
        },
        4000));
    PressOn(0, host::kPadDown);
    PressOn(0, host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneWinDemo; }, 2000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneCharaSelectId);
    EXPECT_EQ(GetAfterBattleState().leaveChoice, kLeaveCharaSelect);
    EXPECT_EQ(w.Player(0).inUse, 0) << "leaving for the character select releases the battle";
    // With it the announcers: the calls stopped, their animations and the name plates freed.
    EXPECT_EQ(GetBtlAnnounce().fight.active, 0);
    EXPECT_TRUE(GetBtlAnnounceKo().animes.animes.empty());
    EXPECT_TRUE(GetBtlAnnounceWinner().animes.animes.empty());
    for (const CPaniData& plate : GetBtlAnnounce().nameData) EXPECT_TRUE(plate.fileData == nullptr);
    EXPECT_TRUE(GetBtlAnnounce().roundData.fileData != nullptr) << "the round calls' data stays for the next battle";
    ASSERT_TRUE(RunUntil([] { return IsCharaSelectSelecting(); }, 5000));
    // Each side's credit line counts the versus series: the computer's first win of one match.
    const std::string oneWin = GetSysString(129);
    ASSERT_FALSE(oneWin.empty());
    for (int32_t side : {0, 1}) EXPECT_EQ(GetAppCredit().Side(side).state, CREDIT_SIDE_RECORD::kCustomTextState) << side;
    EXPECT_EQ(GetAppCredit().Side(0).text, "0 " + oneWin + " (0/1)");
    EXPECT_EQ(GetAppCredit().Side(1).text, "1 " + oneWin + " (1/1)");
    std::printf("longest frame from the versus screen to the character select: %.2f ms (scene %d after it)\n", longestFrameMs_,
                longestFrameScene_);
    RecordProperty("LongestFrameMs", std::to_string(longestFrameMs_));
}

// Every match start counts the character the player uses (the computer's side never counts): the
// first match chosen at the character select, then two rematches from the end menu, count the
// sample fighter three times, and the ranking's usage list shows the three.
// Two players: the select watches both sides' pads but holds the missing-pad message while they
// choose; once the match is chosen, pulling the second pad asks for it, and plugging it back in
// closes the message.
TEST_F(MatchScenario, VersusOfTwoPlayersAsksForThePulledSecondPad)
{
    CPadJoinCheck& watch = CPadJoinCheck::Instance();
    EnterVersusSelect();
    EXPECT_EQ(watch.Mode(), 1) << "the sides' pads are watched";
    EXPECT_EQ(GetPlayerPad(1), 1);
    connectedPads_ = 1;
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(watch.Message(), nullptr) << "not while the players choose";
    connectedPads_ = 4;
    PickBothSides(1);
    connectedPads_ = 1;
    ASSERT_TRUE(RunUntil([&] { return watch.Message() != nullptr; }, 100)) << "the pulled pad is asked for";
    EXPECT_EQ(watch.Side(), 1);
    EXPECT_EQ(watch.Pad(), 1);
    connectedPads_ = 4;
    ASSERT_TRUE(RunUntil([&] { return watch.Message() == nullptr; }, 200)) << "the pad is back";
}

TEST_F(MatchScenario, ThreeVersusMatchesCountThePlayersCharacterThreeTimes)
{
    const auto uses = [] { return GetSaveDataCharaResult().record.rows[0].useCount; };
    const uint32_t before = uses();
    PickVersusTheComputer();
    for (uint32_t match = 1; match <= 3; ++match) {
        SCOPED_TRACE(testing::Message() << "match " << match);
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneBattle; }, 20000));
        EXPECT_EQ(uses(), before + match);
        for (int frame = 0; frame < 240 && GetSceneState().sceneId == kSceneBattle; ++frame) Step();
        EXPECT_EQ(GetStageBgColor(), 0xFFFFFFFFu) << "a rematch on the same stage starts untinted";
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 40000));
        ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);
        SetStageBgColor(0x80402010u);  // as a script's tint the last battle left
        if (match == 3) break;
        ASSERT_TRUE(RunUntil(
            [] {
                const CVsEndMenu* menu = GetAfterBattleEndMenu().Menu();
                return menu != nullptr && menu->windows[0].state == 3 && menu->windows[0].frame > 30;
            },
            4000));
        PressOn(0, host::kPadA);  // the first row: the same match again
        ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneWinDemo; }, 2000));
        ASSERT_EQ(GetSceneState().sceneId, kSceneVersusLoad);
        EXPECT_EQ(GetAfterBattleState().leaveChoice, kLeaveRematch);
    }
    EXPECT_EQ(uses(), before + 3);
    CListCharaUsage usage;
    usage.Build();
    const int32_t listed = usage.position[0];
    ASSERT_GE(listed, 0);
    EXPECT_EQ(usage.entries[size_t(listed)].uses, before + 3);
}

// Arcade from the developer list: one pad, the character select, the course menu's requested
// course, the versus screen with the route's opponent, the battle; the computer beats the idle
// player, and left alone the lost match ends the run at game over.
TEST_F(MatchScenario, ArcadeFromTheDeveloperListToTheRouteOpponentAndGameOver)
{
    PlayArcadeToTheStageTalk();
    if (HasFatalFailure()) return;
    // Without a route entry the opponent is character 0 on stage 1, played by the computer.
    EXPECT_EQ(GetPlayerSelect(1).control, 1);
    EXPECT_EQ(GetPlayerSelect(1).chara, 0);
    EXPECT_EQ(GetBattleStageIndex(), 1);
    EXPECT_EQ(GetMatchSlot(1).computer, 1);
    // The first stage's talk plays over the battle before the round call: it loads, its speaker
    // line names the fighter, the page is revealed a character a frame on the message's first
    // line, confirm ends its key wait and a 40-frame black fade closes it.
    const CTalkManager* talk = GetTalkManager();
    ASSERT_TRUE(RunUntilLoaded([talk] { return talk->flow.state != CTalkManager::Begin && talk->flow.state != CTalkManager::Loading; }));
    ASSERT_EQ(talk->flow.state, CTalkManager::ShowMessage);
    EXPECT_EQ(talk->page.speakerName, "Sample Fighter");
    EXPECT_EQ(talk->flow.revealTotal, 2300) << "\"The first stage. Ready?\"";
    const int32_t revealed = talk->flow.revealed;
    Step();
    EXPECT_EQ(talk->flow.revealed, revealed + 100);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::KeyWait; }, 40));
    EXPECT_EQ(talk->page.messageX, 160) << "the arcade configuration's message position";
    EXPECT_EQ(talk->page.messageY, 540);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(GetBattleIntro().state, 11) << "the talk waits for its page";
    EXPECT_EQ(talk->flow.state, CTalkManager::KeyWait);
    // Confirm leads to the question: the choice dialog offers two answers; down and confirm take
    // the second, whose page comes from the talk's text table.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::Choice; }, 10));
    EXPECT_EQ(talk->choices, (std::vector<std::string>{"Yes", "No"}));
    for (int i = 0; i < 10; ++i) Step();
    Press(host::kPadDown);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::KeyWait; }, 120));
    EXPECT_EQ(talk->chosenIndex, 1);
    EXPECT_EQ(talk->message.GetLines(), (std::vector<std::string>{"Not yet?", "Too late for that."}));
    // A line of the shared sub-scripts, then back in the talk the companion holds the pause.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::KeyWait; }, 60));
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"Here it comes!"});
    EXPECT_EQ(talk->script.jumpStack.size(), 2u);
    EXPECT_TRUE(talk->HasCompanionScript());
    // The second stage loads behind the talk, and a talk character steps in beside the fighter:
    // it loads behind the now-loading animation into player slot 4 and stands at its place
    // facing left in its neutral talk move.
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::Loading; }, 10));
    ASSERT_TRUE(RunUntilLoaded([talk] { return talk->flow.state == CTalkManager::ScriptWait; }));
    EXPECT_EQ(GetCurrentStageIndex(), 2);
    const PLAYER_DATA& npc = Battle().Player(4);
    EXPECT_EQ(npc.inUse, 1);
    EXPECT_EQ(npc.posX, 160 * 128);
    EXPECT_EQ(npc.facing, 0);
    EXPECT_EQ(npc.currentMove.name, "TalkMv_Neutral");
    // Before its pause the talk shakes the stage and closes its window.
    EXPECT_EQ(talk->screen.shake.type, CTalkShake::Type::RandomFade);
    EXPECT_EQ(talk->screen.window.GetState(), CTalkMessageWindow::Closing);
    int32_t pauseFrames = 0;
    while (talk->flow.state == CTalkManager::ScriptWait && pauseFrames < 100) {
        Step();
        ++pauseFrames;
    }
    EXPECT_GE(pauseFrames, 29) << "the companion counts 30 frames";
    EXPECT_LE(pauseFrames, 32);
    // The return with only the talk's own frame left ends the talk.
    ASSERT_TRUE(RunUntil([talk] { return talk->flow.state == CTalkManager::Ending; }, 5));
    int32_t fadeFrames = 1;
    while (GetTalkManager() != nullptr && fadeFrames < 100) {
        Step();
        ++fadeFrames;
    }
    EXPECT_GE(fadeFrames, 40) << "the end fade runs 40 frames";
    EXPECT_LE(fadeFrames, 43);
    ASSERT_TRUE(RunUntil([] { return GetBattleIntro().state == 3; }, 100)) << "then the round call";
    EXPECT_EQ(Battle().Player(4).inUse, 0) << "the ended talk took its character away";
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 40000));
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    Step();  // the after-battle scene's entry
    EXPECT_EQ(GetAfterBattleState().resultCode, kMatchResultLost) << "the computer won the match";
    EXPECT_EQ(GetAfterBattleState().kind, 0);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneWinDemo; }, 4000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneGameOver);
    EXPECT_EQ(Battle().Player(0).inUse, 0) << "game over releases the battle";
}

// In event mode ("VS MODE TYPE" 1) one versus match is the whole set: the computer beats the idle
// player, and the after-battle scene takes the match as a set that is over, which shows the credit
// overlay's status line.
TEST_F(MatchScenario, EventModeVersusMatchEndsTheSet)
{
    PickVersusTheComputer();
    // One round wins the match (the versus screen sets the rules), which keeps the run short.
    GameSettingBlock& settings = GetSaveDataSet().gameSetting.record;
    const GameSettingBlock kept = settings;
    settings.vsModeType = 1;
    settings.winCountVs = 1;
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneBattle; }, 20000));
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 40000));
    settings = kept;
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo);
    EXPECT_EQ(Battle().roundFlow.winnerSide, 1);
    Step();  // the after-battle scene's entry
    EXPECT_EQ(GetAfterBattleState().resultCode, kMatchResultSetOver);
    EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), 1) << "the status line";
}

// Left alone, the title starts the attract demonstration: two fighters the computer plays. A
// press during its presentation returns to the title once the battle is loaded; left alone again
// the demonstration battle runs until its time is up and the program starts over at the boot.
TEST_F(MatchScenario, TheTitleLeftAloneStartsTheAttractDemonstration)
{
    WakeUp();
    ASSERT_TRUE(RunUntil([] { return GetBootScene().state == 5 || GetSceneState().sceneId != kBootSceneId; }, 2000));
    if (GetSceneState().sceneId == kBootSceneId) Press(host::kPadStart);
    ASSERT_TRUE(RunUntil([] { return IsTitleScriptRunning(); }, 5000));
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusVariant; }, 4000));
    ASSERT_TRUE(RunUntil([] { return GetVsScreenControl().loadState == 2; }, 3000));
    EXPECT_EQ(GetVsScreenControl().demoMark, 1);
    EXPECT_EQ(Battle().status.demo, 1);
    EXPECT_EQ(GetPlayerSelect(0).control, 1);
    EXPECT_EQ(GetPlayerSelect(1).control, 1);
    Press(host::kPadA);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusVariant; }, 3000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(Battle().status.demo, 0);

    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneVersusVariant; }, 6000));
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId == kSceneBattle; }, 6000));
    EXPECT_EQ(Battle().status.demo, 1);
    EXPECT_EQ(GetMatchSlot(0).computer, 1) << "the demonstration's fighters are both the computer's";
    EXPECT_EQ(GetMatchSlot(1).computer, 1);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneBattle; }, 8000));
    EXPECT_EQ(GetSceneState().sceneId, kBootSceneId) << "a demonstration that ran out starts the program over";
}

// The versus screen's skip: the System page's offline switch (setting byte 2) ends the presentation
// by itself at the first frame in which the battle is loaded, and a press of player 1's keyboard key
// in battle slot 5 ends it in the frame of the press. Without either the presentation runs its full
// time (the first scenario above).
class VersusSkipScenario : public MatchScenario {
protected:
    void TearDown() override
    {
        GetSystemSettingData().MutableBytes()[2] = 0;
        MatchScenario::TearDown();
    }
    // Steps to the presentation, then waits for the battle's loader without presenting more
    // frames: the frames counted must not depend on how fast the loader thread runs.
    void RunToPresentationAndWaitForTheLoader()
    {
        ASSERT_TRUE(RunUntil([] { return GetVsScreenControl().loadState == 2; }, 3000));
        const auto until = LoadedWaitUntil();
        while (GetVsLoadThread().IsRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(GetVsLoadThread().IsRunning()) << "the battle's loader did not finish";
    }
    // Waits until the battle behind the presentation is loaded; the presentation still runs.
    void RunToLoadedPresentation()
    {
        RunToPresentationAndWaitForTheLoader();
        for (int i = 0; i < 10; ++i) Step();
        ASSERT_EQ(GetVsScreenControl().loadState, 2) << "no press, no switch: the presentation goes on";
    }
    static int32_t PresentedFrames() { return int32_t(GetVsScreen().frameCounter); }
};

TEST_F(VersusSkipScenario, TheOfflineSkipSwitchEndsThePresentationOnceTheBattleIsLoaded)
{
    PickVersusTheComputer();
    // Set after the start-up, which reads the settings from the data folder.
    GetSystemSettingData().MutableBytes()[2] = 1;
    RunToPresentationAndWaitForTheLoader();
    Step();
    EXPECT_GE(GetVsScreenControl().loadState, 3) << "the end of loading starts in the first loaded frame";
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
    ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
    EXPECT_LT(ShownInt("frames"), kVersusScreenFrames) << "skipped: the presentation did not run its time";
}

TEST_F(VersusSkipScenario, TheKeyboardSkipKeyEndsThePresentationInTheFrameOfThePress)
{
    PickVersusTheComputer();
    RunToLoadedPresentation();
    const uint8_t key = GetKeyboardBindingByte(0, 5);
    ASSERT_NE(key, 0);
    Key(key, true);
    Step();
    Key(key, false);
    EXPECT_GE(GetVsScreenControl().loadState, 3) << "the end of loading starts with the press";
    const int32_t framesAtPress = PresentedFrames();
    EXPECT_LT(framesAtPress, kVersusScreenFrames);
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 2000));
    EXPECT_EQ(GetSceneState().sceneId, kSceneBattle);
    EXPECT_EQ(PresentedFrames(), framesAtPress) << "no presentation frame after the press";
}

// The match loop with the win demo's data: the winner's scripted demo runs before the end menu.
class MatchWithWinDemoScenario : public MatchScenario {
protected:
    void AddScenarioSampleData(CSampleDataBuilder& data) override
    {
        MatchScenario::AddScenarioSampleData(data);
        AddWinDemoSampleData(data);
    }
};

// Versus the computer, fought out: pad 0 walks side 0 up to the computer's fighter and punches
// (X, the battle's first button) whenever it stands in reach, until the computer's fighter is
// knocked out and goes down; side 0 plays its win motion, the next round starts, and after the
// second knock-out the after-battle scene names side 0 the winner. The program is then closed at
// the end menu.
TEST_F(MatchWithWinDemoScenario, SideZeroWalksInAndKnocksOutTheComputer)
{
    PickVersusTheComputer();
    ASSERT_TRUE(RunUntil([] { return GetSceneState().sceneId != kSceneVersusLoad; }, 20000));
    ASSERT_EQ(GetSceneState().sceneId, kSceneBattle);
    CBattleWorld& w = Battle();
    ASSERT_TRUE(RunUntil([&] { return w.g.BattleCreated != 0; }, 10));

    const int32_t full = w.Player(1).health;
    int32_t lowest = full, frames = 0, rounds = 0;
    bool walked = false, won = false, down = false, freshRound = false;
    while (GetSceneState().sceneId == kSceneBattle && frames < 40000) {
        const PLAYER_DATA& me = w.Player(0);
        const PLAYER_DATA& them = w.Player(1);
        const int32_t gap = chara::WorldX(them) - chara::WorldX(me);
        uint16_t pad = 0;
        if (them.health == 0) pad = 0;  // the round is won: stand and wait
        else if (std::abs(gap) > 64 * 128) pad = gap > 0 ? host::kPadRight : host::kPadLeft;
        else if (frames % 12 == 0) pad = host::kPadX;
        walked = walked || me.currentMove.name == "Mv_Walk";
        won = won || me.currentMove.name == "Mv_Win";
        down = down || them.currentMove.name == "Mv_Down";
        // A new round gives the knocked-out fighter its health back.
        if (lowest == 0 && them.health == full && !freshRound) ++rounds;
        freshRound = lowest == 0 && them.health == full;
        lowest = std::min(lowest, them.health);
        Step({pad});
        ++frames;
    }
    ASSERT_EQ(GetSceneState().sceneId, kSceneWinDemo) << "the match was decided in " << frames << " frames";
    EXPECT_TRUE(walked);
    EXPECT_EQ(lowest, 0) << "the computer's fighter was knocked out";
    EXPECT_TRUE(down) << "the knocked-out fighter went down";
    EXPECT_TRUE(won) << "the winner's motion played";
    EXPECT_GE(rounds, 1) << "a second round started with the fighters whole";
    EXPECT_EQ(w.roundWins.side[0].count, 2);
    EXPECT_LT(w.roundWins.side[1].count, 2);
    EXPECT_EQ(w.roundWins.extraRound, 0);
    Step();  // the after-battle scene's entry
    EXPECT_EQ(GetAfterBattleState().winnerByte, 0) << "side 0 won the match";

    // The window is closed at the end menu: the shut-down's scene teardown releases the win demo
    // (its script table, its loader's textures) and the end menu while the device and the script
    // VM still exist, so nothing is left for the program's static destructors.
    ASSERT_TRUE(RunUntil([] { return GetAfterBattleEndMenu().Menu() != nullptr; }, 4000));
    ASSERT_TRUE(GetSceneWinDemo().script.IsLoaded());
    ASSERT_NE(GetSceneProcHooks().releaseAfterBattle, nullptr) << "the scene registers its teardown";
    GetSceneProcHooks().releaseAfterBattle();
    EXPECT_EQ(GetAfterBattleEndMenu().Menu(), nullptr);
    EXPECT_EQ(GetAfterBattleEndMenu().SaveMenu(), nullptr);
    EXPECT_FALSE(GetSceneWinDemo().script.IsLoaded());
    GetSceneProcHooks().releaseAfterBattle();  // a second teardown finds nothing left
}

}  // namespace
