// The after-battle scene's point awards (amounts, boundaries, the wallet's cap) and its leave
// dispatch (the next scene and the versus screen's words for each way out).
#include "code/scene/afterbattlescene.h"
#include "code/scene_sub/padjoincheck.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/story/storyselect.h"

#include <gtest/gtest.h>

#include "code/scene/charaselect/charaselect.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/scene/endmenu/vsendmenu.h"
#include "code/scene/gallery/galleryscene.h"
#include "code/sqfunccpp/scenestatus.h"
#include "host/storefront_hub.h"
#include "network/match/matchflowrecords.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/profile/cloudstorage.h"
#include "network/profile/leaderboardtable.h"
#include "network/profile/networkprofile.h"
#include "platform/storefront/onlinecontext.h"
#include "network/match/matchstream.h"
#include "network/transport/waitcounter.h"
#include "network/room/roombattle.h"
#include "network/testing/roomloopback.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"

#include <chrono>
#include <thread>

#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/creditline.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/battle/pointawards.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/padinput/padinput.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/playerresult/playerresult.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/loadcharaset/testing/charanames.h"
#include "code/scene/talkscene/talkhost.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// The awards pay into the system record's wallet: each test starts it at a balance of its own and
// puts the record and the save data's marks back afterwards.
class SystemWallet {
public:
    explicit SystemWallet(uint32_t balance) { SetPointWallet(balance); }
    ~SystemWallet()
    {
        GetLocalPlayerResult() = savedRecord_;
        RecordChangedFlag() = savedChanged_;
        PendingPoints() = savedPending_;
    }
    void Set(uint32_t balance) { SetPointWallet(balance); }
    [[nodiscard]] uint32_t Balance() const { return GetPointWallet(); }

private:
    CPlayerResult savedRecord_ = GetLocalPlayerResult();
    int32_t savedChanged_ = RecordChangedFlag();
    int32_t savedPending_ = PendingPoints();
};

TEST(PointAwards, AmountsByPlayAndMode)
{
    struct Case {
        const char* name;
        AFTER_BATTLE_AWARD_INPUT in;
        uint32_t paid;
        int32_t earned;  // the single-player result screens' counter
    };
    AFTER_BATTLE_AWARD_INPUT offline;
    offline.playType = 1;
    offline.hasWinner = true;
    offline.bonus = {true, true, true, true};
    AFTER_BATTLE_AWARD_INPUT rank = offline;
    rank.versusKind = 2;
    AFTER_BATTLE_AWARD_INPUT room = offline;
    room.versusKind = 1;
    room.bonus = {true, false, false, true};
    AFTER_BATTLE_AWARD_INPUT draw = offline;
    draw.hasWinner = false;
    AFTER_BATTLE_AWARD_INPUT watched = rank;
    watched.cpuVsCpu = true;
    AFTER_BATTLE_AWARD_INPUT arcade;
    arcade.stageIndex = 2;
    arcade.bonus = {false, true, true, false};
    AFTER_BATTLE_AWARD_INPUT arcadeLost = arcade;
    arcadeLost.lost = true;
    AFTER_BATTLE_AWARD_INPUT score;
    score.modeCode = 2;
    score.score = 260'000;  // x 100 = 26,000,000
    AFTER_BATTLE_AWARD_INPUT time;
    time.modeCode = 3;
    time.clearTime = 3000;
    time.bonus = {true, false, false, false};
    AFTER_BATTLE_AWARD_INPUT timeLost = time;
    timeLost.lost = true;
    AFTER_BATTLE_AWARD_INPUT survival;
    survival.modeCode = 4;
    survival.survivalWins = 4;
    AFTER_BATTLE_AWARD_INPUT other;
    other.playType = 3;
    const Case cases[] = {
        {"offline versus pays 500 whatever the flags", offline, 500, 0},
        {"rank sub-kind 1 pays 1000 and the flags", rank, 1300, 0},
        {"room pays 500 and its flags", room, 650, 0},
        {"a drawn versus match pays nothing", draw, 0, 0},
        {"watch mode pays nothing", watched, 0, 0},
        {"arcade stage and flags", arcade, 450, 450},
        {"arcade lost: no stage bonus", arcadeLost, 150, 150},
        {"score 26,000,000 pays 400", score, 400, 400},
        {"time 3,000 pays 550 and its first flag", time, 690, 690},
        {"time attack lost: only the flag", timeLost, 140, 140},
        {"survival: (wins + 1) x 10 + 200", survival, 250, 250},
        {"other play pays nothing", other, 0, 0},
    };
    SystemWallet wallet(0);
    for (const Case& c : cases) {
        wallet.Set(1000);
        POINT_AWARD_TARGET target;
        EXPECT_EQ(AwardAfterBattlePoints(c.in, target), 1) << c.name;
        EXPECT_EQ(wallet.Balance(), 1000 + c.paid) << c.name;
        EXPECT_EQ(target.runningTotal, int64_t(c.paid)) << c.name;
        EXPECT_EQ(target.pointsEarned, c.earned) << c.name;
    }
    AFTER_BATTLE_AWARD_INPUT gallery = offline;
    gallery.galleryPreview = true;
    wallet.Set(0);
    POINT_AWARD_TARGET target;
    EXPECT_EQ(AwardAfterBattlePoints(gallery, target), 0);
    EXPECT_EQ(wallet.Balance(), 0u);
}

TEST(PointAwards, TheWalletStopsAtItsCapWhileTheTotalGrows)
{
    SystemWallet wallet(999'999'950);
    POINT_AWARD_TARGET target;
    ARCADE_AWARD_RECORD record;
    record.stageCount = 1;
    EXPECT_EQ(AwardArcadePoints(target, record), 300);
    EXPECT_EQ(wallet.Balance(), kPointWalletMax);
    EXPECT_EQ(target.runningTotal, 300);
    EXPECT_TRUE(target.settingsChanged);
}

// The lessons' fixed awards: tables by kind, multiples of a count; nothing paid changes nothing.
TEST(PointAwards, FixedAwardsOfTheLessons)
{
    SystemWallet wallet(0);
    const struct {
        int32_t (*award)(POINT_AWARD_TARGET&, int32_t);
        int32_t argument, paid;
    } cases[] = {{AwardEventPoints, 0, 150},   {AwardEventPoints, 3, 500},    {AwardEventPoints, 6, 0},
                 {AwardEventPoints2, 2, 150},  {AwardEventPoints2, 4, 300},   {AwardEventPoints2, -1, 0},
                 {AwardScorePointsX5, 10, 50}, {AwardScorePointsX5, 0, 0},    {AwardScorePointsX5, -1, 10000},
                 {AwardScorePointsX2, 20, 40}, {AwardScorePointsX2, -3, 10000}};
    for (const auto& c : cases) {
        wallet.Set(0);
        POINT_AWARD_TARGET target;
        EXPECT_EQ(c.award(target, c.argument), c.paid) << c.argument;
        EXPECT_EQ(wallet.Balance(), uint32_t(c.paid));
        EXPECT_EQ(target.settingsChanged, c.paid != 0);
    }
}

TEST(PointAwards, ScoreAndTimeBoundaries)
{
    struct Case {
        uint32_t value;
        int32_t paid;
    };
    SystemWallet wallet(0);
    for (const Case& c : {Case{25'999'999, 350}, Case{26'000'000, 400}, Case{29'999'999, 550}, Case{30'000'000, 600}}) {
        POINT_AWARD_TARGET target;
        EXPECT_EQ(AwardScoreAttackPoints(target, c.value), c.paid) << c.value;
    }
    for (const Case& c : {Case{2999, 600}, Case{3000, 550}, Case{3599, 550}, Case{3600, 500}, Case{4199, 500},
                          Case{4200, 450}, Case{5399, 400}, Case{5400, 350}}) {
        POINT_AWARD_TARGET target;
        EXPECT_EQ(AwardTimeAttackPoints(target, int32_t(c.value)), c.paid) << c.value;
    }
    EXPECT_EQ(ScoreAttackValue(-5), 0u);
    EXPECT_EQ(ScoreAttackValue(2'000'000'000), uint32_t(uint64_t(999'999'999) * 100u));
}

class LeaveDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSceneState() = SceneState{kSceneWinDemo};
        GetVsScreenEntryWords() = VsScreenEntryWords{};
        GetAfterBattleState() = AfterBattleState{};
        savedWords = GetGameModeWords();
        // No button an earlier test left held on the pads: a start press would take the continue.
        for (int pad = 0; pad < 4; ++pad) {
            GetMainPadInput().Block(pad) = PadBlock{};
            GetMainPadInput().Block(pad).pad = pad;
        }
    }
    void TearDown() override
    {
        GetGameModeWords() = savedWords;
        GetSceneState() = SceneState{};
        GetAfterBattleState() = AfterBattleState{};
    }
    // Enters the scene and runs its frames until it leaves (or reaches the end menu when asked);
    // answers how many frames ran.
    int RunScene(bool stopAtEndMenu)
    {
        ChangeScene(kSceneWinDemo);
        int frames = 0;
        while (GetSceneState().sceneId == kSceneWinDemo && frames < 3000) {
            AfterBattleSceneFrame();
            ++frames;
            // The win demo loads on its loader thread while the frames go on.
            if (GetAfterBattleState().step <= kAfterBattleStepSync) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stopAtEndMenu && GetAfterBattleState().step == kAfterBattleStepEndMenu) break;
        }
        return frames;
    }
    CBattleWorld world;
    CBattleScope scope{world};
    GameModeWords savedWords;
};

TEST_F(LeaveDispatch, EachWayOutWritesItsSceneAndTheVersusScreenWords)
{
    struct Case {
        const char* name;
        int32_t playType, modeCode, leaveChoice, resultCode;
        int32_t scene, quickLoad, keepLoaded, titleEntryMode, step;
    };
    const Case cases[] = {
        {"versus rematch keeps the battle", 2, -1, kLeaveRematch, 0, kSceneVersusLoad, 1, 1, 0, kAfterBattleStepLeave},
        {"versus main menu through the title", 1, -1, kLeaveMainMenu, 0, kSceneTitle, 0, 0, 1, kAfterBattleStepLeave},
        {"versus character select", 2, -1, kLeaveCharaSelect, 0, 24, 0, 0, 0, kAfterBattleStepLeave},
        {"single: the next opponent", 0, 0, kLeaveNone, 0, kSceneVersusLoad, 0, 0, 0, kAfterBattleStepLeave},
        {"single without a kind: the course menu", 0, -1, kLeaveNone, 0, 6, 0, 0, 0, kAfterBattleStepLeave},
        {"single, set over: game over", 0, 0, kLeaveNone, 2, kSceneWinDemo, 0, 0, 0, kAfterBattleStepGameOver},
        {"single, course cleared: the ending", 0, 0, kLeaveNone, 100, 11, 0, 0, 0, kAfterBattleStepLeave},
        {"score attack cleared: its result scene", 0, 2, kLeaveNone, 100, 8, 0, 0, 0, kAfterBattleStepLeave},
        {"single, continue accepted", 0, 0, kLeaveContinue, 3, kSceneVersusLoad, 0, 0, 0, kAfterBattleStepLeave},
        {"story: back to the route", 0, 5, kLeaveNone, 0, kStorySelectScene, 0, 0, 0, kAfterBattleStepLeave},
        {"story, lost: back to the route", 0, 5, kLeaveNone, 3, kStorySelectScene, 0, 0, 0, kAfterBattleStepLeave},
        {"story, continue accepted: fought again", 0, 5, kLeaveContinue, 3, kSceneVersusLoad, 0, 0, 0, kAfterBattleStepLeave},
    };
    for (const Case& c : cases) {
        SetUp();
        GetBtlStatus().battleMode = c.playType;
        GetBtlStatus().playKind = c.modeCode;
        AfterBattleState& st = GetAfterBattleState();
        st.step = kAfterBattleStepLeave;
        st.leaveChoice = c.leaveChoice;
        st.resultCode = c.resultCode;
        EXPECT_EQ(WinDemoLeaveDispatch(), 1) << c.name;
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.name;
        EXPECT_EQ(GetVsScreenEntryWords().quickLoad, c.quickLoad) << c.name;
        EXPECT_EQ(GetVsScreenEntryWords().keepLoaded, c.keepLoaded) << c.name;
        EXPECT_EQ(GetSceneState().titleEntryMode, c.titleEntryMode) << c.name;
        EXPECT_EQ(st.step, c.step) << c.name;
        if (c.scene == kStorySelectScene) EXPECT_EQ(GetSceneRequestWords().storySelect[0], kStoryEntryContinue) << c.name;
    }
}

TEST_F(LeaveDispatch, AWatchModeRematchDrawsItsRandomSidesAgainAndLoadsTheBattleAnew)
{
    struct Case {
        const char* name;
        uint8_t pickedRandom;
        int32_t keepLoaded;
    };
    const Case cases[] = {
        {"chosen sides: the loaded battle is kept", 0, 1},
        {"a random side: drawn again, loaded anew", 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        GetCpuVsCpuMode() = CpuVsCpuMode{1, 0};
        GetCvcSwitchRecord() = CvcSwitchRecord{};
        GetCvcSwitchRecord().on = 1;
        GetCvcSwitchRecord().pickedRandom[1] = c.pickedRandom;
        GetBtlStatus().battleMode = 1;
        GetBtlStatus().playKind = -1;
        AfterBattleState& st = GetAfterBattleState();
        st.step = kAfterBattleStepLeave;
        st.leaveChoice = kLeaveRematch;
        GetCharaSelectSide(1).chara = 99;
        EXPECT_EQ(WinDemoLeaveDispatch(), 1) << c.name;
        EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad) << c.name;
        EXPECT_EQ(GetVsScreenEntryWords().keepLoaded, c.keepLoaded) << c.name;
        EXPECT_EQ(GetCharaSelectSide(1).chara != 99, c.pickedRandom != 0) << c.name;
    }
    GetCpuVsCpuMode() = CpuVsCpuMode{};
    GetCvcSwitchRecord() = CvcSwitchRecord{};
}

TEST_F(LeaveDispatch, AWonArcadeStageLeadsThroughTheCoursesTalkToTheNextVersusScreen)
{
    TempDataFolder folder;
    CFakeTableSource source;
    ASSERT_TRUE(LoadCharaTableOfNames(source, {"ab"}));
    RegisterTalkHostHooks();
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "Opening\\k");
    folder.Write("BattleRes/talk/script/98br/ab/br_talk_ab_40_01.txt", "Before stage one\\k");
    folder.Write("BattleRes/talk/script/98br/ab/br_talk_ab_60_01.txt", "Later\\k");
    struct Case {
        const char* name;
        int32_t bossRush, stageIndex;
        uint8_t pending;
        int32_t followUp, quickLoad;
    };
    const Case cases[] = {
        {"plain arcade, course start: the opening talk", 0, 0, 1, 255, 1},
        {"plain arcade later: no talk", 0, 1, 0, 0, 0},
        {"special kind, course start: talk 40", 1, 0, 1, 256, 1},
        {"special kind later: talk 60 of the battle", 1, 1, 1, 257, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        TalkPending() = 0;
        TalkFollowUpCode() = 0;
        GetBtlStatus().battleMode = 0;
        GetBtlStatus().playKind = 0;
        GetBtlStatus().bossRush = c.bossRush;
        GetLocalPcInfo().chara = 0;
        GetLocalPcInfo().stageIndex = c.stageIndex;
        GetAfterBattleState().step = kAfterBattleStepLeave;
        EXPECT_EQ(WinDemoLeaveDispatch(), 1) << c.name;
        EXPECT_EQ(GetSceneState().sceneId, kSceneVersusLoad) << c.name;
        EXPECT_EQ(TalkPending(), c.pending) << c.name;
        EXPECT_EQ(TalkFollowUpCode(), c.followUp) << c.name;
        EXPECT_EQ(GetVsScreenEntryWords().quickLoad, c.quickLoad) << c.name;
        EXPECT_EQ(GetTalkManager() != nullptr, c.pending != 0) << c.name << ": the talk waits for the next battle";
        EndTalk();
    }
    TalkPending() = 0;
    TalkFollowUpCode() = 0;
    GetBtlStatus().bossRush = 0;
    GetLocalPcInfo().Clear();
    SetTalkHostHooks({});
    GetBtlCharaTable().Release();
}

}  // namespace

namespace {

// The scene from its entry to the next scene or to the end menu: who won and how the play ends
// decide the way out; the versus winner is paid. Versus play stops at the end menu, which waits for
// the players (its own tests drive it); the sample data has no win quote, so the demo ends early.
TEST_F(LeaveDispatch, TheSceneRunsFromItsEntryToTheNextScene)
{
    constexpr int32_t kEndMenu = -1;
    struct Case {
        const char* name;
        int32_t playType, modeCode, winner;
        int32_t endKind;  // the round flow's match end kind, the scene's result code
        int32_t scene;
        uint32_t paid;
        int32_t creditState;  // the local side's credit line afterwards (the mode start gave it 1)
    };
    const Case cases[] = {
        {"versus with a winner: the end menu", 2, -1, 1, kMatchResultNormal, kEndMenu, 500, 1},
        {"versus drawn: no demo, the end menu", 1, -1, -1, kMatchResultIrregular, kEndMenu, 0, 1},
        {"arcade lost: the continue without its script ends in game over", 0, 0, 1, kMatchResultLost, 18, 0,
         CAppCredit::kContinueState},
        {"score attack lost: no demo, its result scene, paid by its score", 0, 2, 1, kMatchResultLost, 8, 350, 1},
        {"arcade drawn: game over at once, the side's short notice running", 0, 0, -1, kMatchResultIrregular, 18, 0,
         CREDIT_SIDE_RECORD::kShortNoticeState},
    };
    for (const Case& c : cases) {
        SetUp();
        GetAppCredit().ResetSides();
        GetAppCredit().SetSideText(0);
        GetAppCredit().Side(0).text = "3 WINS";
        GetBtlStatus().battleMode = c.playType;
        GetBtlStatus().localSide = 0;
        GetBtlStatus().playKind = c.modeCode;
        world.status.battleMode = c.playType == 0 ? 0 : c.playType;
        world.status.playKind = c.modeCode;
        world.status.localSide = 0;
        world.roundFlow.winnerSide = c.winner;
        world.roundFlow.matchEndKind = c.endKind;
        SetPointWallet(0);
        const int frames = RunScene(c.scene == kEndMenu);
        if (c.scene == kEndMenu) {
            EXPECT_EQ(GetAfterBattleState().step, kAfterBattleStepEndMenu) << c.name;
            EXPECT_GE(frames, 30) << c.name << ": the 30-frame fade-in comes first";
        } else {
            EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.name;
        }
        EXPECT_EQ(GetPointWallet(), c.paid) << c.name;
        EXPECT_EQ(GetAppCredit().Side(0).state, c.creditState) << c.name;
        EXPECT_EQ(GetAppCredit().Side(0).text, c.playType == 1 ? "3 WINS" : "") << c.name << ": kept between two players' matches";
        LeaveWinDemoScene(0, 0, 1);
    }
    GetAppCredit().ResetSides();
}

// Two players' after-battle screens ask for no missing pad; leaving gives the watch back as it was.
TEST_F(LeaveDispatch, VersusScreensHoldThePadJoinPromptUntilTheSceneIsLeft)
{
    CPadJoinCheck& padJoin = CPadJoinCheck::Instance();
    padJoin.Suppressed() = 0;
    world.status.battleMode = 2;
    world.status.playKind = -1;
    world.roundFlow.winnerSide = 0;
    RunScene(true);
    ASSERT_EQ(GetAfterBattleState().step, kAfterBattleStepEndMenu);
    EXPECT_EQ(padJoin.Suppressed(), 1);
    // Another scene was chosen (its entry already taken): the leave check of the next frame.
    GetSceneState().sceneId = kSceneTitle;
    GetSceneState().entryParameter = 0;
    AfterBattleSceneFrame();
    EXPECT_EQ(padJoin.Suppressed(), 0);
    LeaveWinDemoScene(0, 0, 1);
}

// A recorded (or played) replay starts the after-battle lot from the replay's first seed word, so
// that a playback draws the quote the recording drew; a replay without a block seeds nothing.
TEST_F(LeaveDispatch, AReplaySeedsTheBattleGeneratorOnEntry)
{
    for (const bool withBlock : {true, false}) {
        SetUp();
        GetCpuVsCpuMode() = CpuVsCpuMode{1, 0};
        world.status.battleMode = 1;
        world.status.playKind = -1;
        world.roundFlow.winnerSide = 0;
        CReplayControl& replay = GetReplayControl();
        replay.Reset();
        replay.mode = CReplayControl::kModeRecording;
        if (withBlock) {
            replay.replay.EnsureBlockCount(1);
            replay.replay.GetBlock(0).rng[0] = 4242;
        }
        world.random.Seed(7);
        CRandomGenerator expected;
        expected.Seed(withBlock ? 4242 : 7);
        ChangeScene(kSceneWinDemo);
        AfterBattleSceneFrame();
        EXPECT_EQ(GetAfterBattleState().kind, 1) << "watch mode: no demo draws from the generator";
        EXPECT_EQ(world.random.Next(), expected.Next()) << withBlock;
        LeaveWinDemoScene(0, 0, 1);
    }
    GetCpuVsCpuMode() = CpuVsCpuMode{};
    GetReplayControl().Reset();
}

// A challenger's match inside an arcade course: the scene takes the join mark, goes on as single
// play (no versus end menu) and leaves the mark cleared for the course's next battle.
TEST_F(LeaveDispatch, AChallengersMatchReturnsToTheCourseItInterrupted)
{
    for (const int32_t winner : {0, 1}) {
        SetUp();
        GetAppCredit().ResetSides();
        world.status.battleMode = 1;
        world.status.playKind = 0;
        world.status.localSide = 0;
        world.roundFlow.winnerSide = winner;
        GetAfterBattleState().challengerReturn = kChallengerJoined;
        ChangeScene(kSceneWinDemo);
        AfterBattleSceneFrame();
        EXPECT_EQ(GetAfterBattleState().challengerReturn, 1) << winner;
        EXPECT_EQ(GetBtlStatus().battleMode, 0) << winner << ": single play again";
        int frames = 1;
        while (GetSceneState().sceneId == kSceneWinDemo && frames < 3000) {
            EXPECT_NE(GetAfterBattleState().step, kAfterBattleStepEndMenu) << winner;
            AfterBattleSceneFrame();
            ++frames;
            if (GetAfterBattleState().step <= kAfterBattleStepSync) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The course's player lost to the challenger: the continue (no script here: game over);
        // won: on to the course's next versus screen.
        EXPECT_EQ(GetSceneState().sceneId, winner == 0 ? kSceneVersusLoad : 18) << winner;
        EXPECT_EQ(GetAfterBattleState().challengerReturn, 0) << winner;
    }
    GetAppCredit().ResetSides();
}

// The idle line on entry: a play that shows no demo or ends without a regular result, and any
// decided match, put the status line up; a versus match whose set goes on, or the attract loop's
// demonstration battle, keep the line they had.
TEST_F(LeaveDispatch, ADecidedMatchOrAPlayWithoutDemoShowsTheStatusLine)
{
    struct Case {
        const char* name;
        int32_t playType, winner, endKind;
        bool watch, demoBattle;
        int32_t kind, textKind;
    };
    const Case cases[] = {
        {"versus, the set goes on", 1, 0, kMatchResultNormal, false, false, 0, kCreditLineReady},
        {"versus, the set is over", 1, 0, kMatchResultSetOver, false, false, 0, kCreditLineStatus},
        {"watch mode: no demo", 1, 0, kMatchResultNormal, true, false, 1, kCreditLineStatus},
        {"versus drawn", 2, -1, kMatchResultIrregular, false, false, 0, kCreditLineStatus},
        {"arcade lost", 0, 1, kMatchResultLost, false, false, 0, kCreditLineStatus},
        {"the attract loop's battle lost", 0, 1, kMatchResultLost, false, true, 0, kCreditLineReady},
    };
    for (const Case& c : cases) {
        SetUp();
        GetCpuVsCpuMode() = CpuVsCpuMode{c.watch ? 1 : 0, 0};
        GetSceneRequestWords().demoBattle[0] = c.demoBattle ? 1 : 0;
        GetAppCredit().ShowCreditLine();
        world.status.battleMode = c.playType;
        world.status.playKind = c.playType == 0 ? 0 : -1;
        world.status.localSide = 0;
        world.roundFlow.winnerSide = c.winner;
        world.roundFlow.matchEndKind = c.endKind;
        ChangeScene(kSceneWinDemo);
        AfterBattleSceneFrame();
        EXPECT_EQ(GetAfterBattleState().kind, c.kind) << c.name;
        EXPECT_EQ(GetAppCredit().GetCreditTextKind(0), c.textKind) << c.name;
        LeaveWinDemoScene(0, 0, 1);
    }
    GetCpuVsCpuMode() = CpuVsCpuMode{};
    GetSceneRequestWords().demoBattle[0] = 0;
    GetAppCredit().ResetSides();
}

}  // namespace

namespace {


// Entering the after-battle scene of a rank match of the second sub-kind counts the battle in the
// series; another sub-kind or an offline battle leaves the series alone.
TEST_F(LeaveDispatch, ARankSeriesCountsTheBattleOnEntry)
{
    MatchSession& session = GetMatchSession();
    MatchStream& stream = session.stream;
    const int32_t oldMode = session.onlineMode, oldKind = session.matchKind;
    struct Case { uint8_t network; int32_t mode, kind, games; } cases[] = {
        {1, 1, 2, 1}, {1, 1, 1, 0}, {0, 1, 2, 0}, {1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        ClearSeriesTally();
        stream.networkBattle = c.network;
        session.onlineMode = c.mode;
        session.matchKind = c.kind;
        GetBtlStatus().battleMode = 2;
        world.status.battleMode = 2;
        world.status.localSide = 0;
        world.roundFlow.winnerSide = 1;
        ChangeScene(kSceneWinDemo);
        AfterBattleSceneFrame();
        EXPECT_EQ(GetSeriesTally().games, c.games) << int(c.network) << " " << c.mode << " " << c.kind;
        EXPECT_EQ(GetSeriesTally().wins[1], c.games);
        LeaveWinDemoScene(0, 0, 1);
    }
    stream.networkBattle = 0;
    session.onlineMode = oldMode;
    session.matchKind = oldKind;
    ClearSeriesTally();
}

// The gallery's preview of a quote: the demo of the record it asked for (no lot, nobody lost, no
// points), then back to the gallery with entry 0.
TEST_F(LeaveDispatch, TheGalleryPreviewShowsTheQuoteAndGoesBackToTheGallery)
{
    CSceneWinDemo_St status;
    status.Winner = "chr000";
    status.WinnerNum = 0;
    status.LoserNum = 0;
    status.Player = 0;
    status.LotSeed = 5;
    GetBtlStatus().battleMode = 0;
    GetBtlStatus().playKind = 0;
    world.status.localSide = 1;
    world.roundFlow.winnerSide = 0;  // an old battle's result plays no part
    SetPointWallet(0);
    RequestWinDemoGalleryPreview(status, 3);
    const int frames = RunScene(false);
    EXPECT_EQ(GetSceneState().sceneId, kGallerySceneId);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    EXPECT_GT(frames, 240) << "the demo's opening runs before it can end by itself";
    EXPECT_EQ(GetAfterBattleState().lostFlag, 0);
    EXPECT_EQ(GetSceneWinDemoStatus().LotSeed, 5) << "the gallery's quote, no lot";
    EXPECT_EQ(GetSceneWinDemoStatus().WinnerNum, 0);
    EXPECT_EQ(GetPointWallet(), 0u) << "a preview pays nothing";
    EXPECT_FALSE(IsWinDemoGalleryPreview());
    LeaveWinDemoScene(0, 0, 1);
}

// Only a rematch keeps the battle loaded for the versus screen; every other way out releases it.
TEST_F(LeaveDispatch, OnlyARematchKeepsTheBattle)
{
    struct Case {
        const char* name;
        int32_t leaveChoice;
        int32_t scene;
        int32_t inUse;
    };
    const Case cases[] = {
        {"rematch", kLeaveRematch, kSceneVersusLoad, 1},
        {"character select", kLeaveCharaSelect, 24, 0},
        {"main menu", kLeaveMainMenu, kSceneTitle, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        GetBtlStatus().battleMode = 1;
        GetBtlStatus().playKind = -1;
        world.Player(0).inUse = 1;
        AfterBattleState& st = GetAfterBattleState();
        st.kind = 1;
        st.entryFrames = 100;
        st.step = kAfterBattleStepLeave;
        st.leaveChoice = c.leaveChoice;
        GetReplayControl().replay.EnsureBlockCount(2);
        AfterBattleUpdate();
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.name;
        EXPECT_EQ(world.Player(0).inUse, c.inUse) << c.name;
        EXPECT_EQ(GetReplayControl().replay.BlockCount(), 0) << c.name << ": the next battle records afresh";
    }
    // Training with arcade rules keeps the entries it recorded.
    SetUp();
    GetBtlStatus().battleMode = 0;
    GetBtlStatus().playKind = 1;
    GetReplayControl().replay.EnsureBlockCount(2);
    ChangeScene(kSceneTitle);
    AfterBattleUpdate();
    EXPECT_EQ(GetReplayControl().replay.BlockCount(), 2);
    GetReplayControl().replay.RemoveBlocks();
}

}  // namespace

namespace {

// A room battle's after-battle screens. The room menus that lead into a room battle are not built
// yet: this machine enters the room as the room's joining sequence leaves it (owner 0; this machine
// member 1, fighting first; member 2 watching) and the test plays the owner through the room's link.
class RoomAfterBattle : public LeaveDispatch {
protected:
    void SetUp() override
    {
        LeaveDispatch::SetUp();
        MatchSession& session = GetMatchSession();
        oldMode = session.onlineMode;
        session.onlineMode = 2;
        session.stream.networkBattle = 1;
        RoomLoopback::Install(0, 1, {1, 0, 2, -1, -1, -1, -1, -1, -1});
        GetNetworkRoom().SetMatchKind(0);
        oldSeriesRule = GetCurrentRoomSettings().rules[10];
        GetCurrentRoomSettings().rules[10] = 10;  // the series never ends
        GetNetworkMenuState().inBattleMark = 1;
        GetBtlStatus().battleMode = 2;
        GetBtlStatus().playKind = -1;
        GetBtlStatus().localSide = 0;
        world.status.battleMode = 2;
        world.status.playKind = -1;
        world.status.localSide = 0;
        world.roundFlow.winnerSide = 0;
    }
    void TearDown() override
    {
        GetMatchSession().onlineMode = oldMode;
        GetMatchSession().stream.networkBattle = 0;
        GetCurrentRoomSettings().rules[10] = oldSeriesRule;
        RoomLoopback::Uninstall();
        LeaveDispatch::TearDown();
    }
    // One frame of the game: the scene, then the room's frame step.
    void Frame()
    {
        AfterBattleSceneFrame();
        UpdateRoom();
        if (GetAfterBattleState().step <= kAfterBattleStepSync) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static std::vector<std::vector<uint8_t>> SentToOwner() { return RoomLoopback::TakeSentWithoutProfiles(0); }
    int32_t oldMode = 0;
    int32_t oldSeriesRule = 0;
};

TEST_F(RoomAfterBattle, TheScreensWaitForTheOwnersCountThenLeaveByTheRoomsChoices)
{
    SetPointWallet(0);
    ChangeScene(kSceneWinDemo);
    Frame();
    EXPECT_EQ(SentToOwner(), (std::vector<std::vector<uint8_t>>{RoomTestMessage(125, {{2, 0}})})) << "the first fighter reports";
    EXPECT_EQ(NetworkKeyGuideMode(), 1) << "the room's menus show their after-battle key guides";
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kBattleOver);
    EXPECT_EQ(GetNetworkRoom().Profile(0).infoState, 1) << "a member asks for the profiles the owner counted";
    for (int i = 0; i < 300 && GetAfterBattleState().step != kAfterBattleStepSync; ++i) Frame();
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(GetAfterBattleState().step, kAfterBattleStepSync) << "held until the owner has counted";
    EXPECT_EQ(SentToOwner(), (std::vector<std::vector<uint8_t>>{RoomTestMessage(128)}));
    RoomLoopback::Deliver(0, RoomTestMessage(108, {{4, 1}}));
    RoomLoopback::Deliver(0, RoomTestMessage(129));
    for (int i = 0; i < 600 && GetAfterBattleState().step != kAfterBattleStepEndMenu; ++i) Frame();
    ASSERT_EQ(GetAfterBattleState().step, kAfterBattleStepEndMenu);
    Frame();
    ASSERT_NE(GetAfterBattleEndMenu().Menu(), nullptr);
    EXPECT_EQ(GetAfterBattleEndMenu().Menu()->kind, 4);
    EXPECT_EQ(GetPointWallet(), 500u) << "a room battle pays its kind's amount";
    // Nobody presses: the countdown chooses the leave for this fighter, which the owner hears.
    std::vector<std::vector<uint8_t>> choices;
    for (int i = 0; i < 1000 && choices.empty(); ++i) {
        Frame();
        choices = SentToOwner();
    }
    EXPECT_EQ(choices, (std::vector<std::vector<uint8_t>>{RoomTestMessage(104, {{2, 0}, {4, uint32_t(kEndMenuLeave)}}),
                                                          RoomTestMessage(145, {{4, 0}, {4, uint32_t(kEndMenuLeave)}})}));
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneWinDemo) << "the other fighter has not chosen";
    RoomLoopback::Deliver(0, RoomTestMessage(105, {{2, 0}, {4, uint32_t(kEndMenuLeave)}, {4, uint32_t(kEndMenuRematch)}}));
    for (int i = 0; i < 300 && GetSceneState().sceneId == kSceneWinDemo; ++i) Frame();
    EXPECT_EQ(GetSceneState().sceneId, kSceneTitle);
    EXPECT_EQ(GetSceneState().titleEntryMode, 1);
    EXPECT_EQ(GetNetworkMenuState().inBattleMark, 0) << "the room's battle is released";
}

// A spectator of the room sends nothing, sees the winner's demo in its watching form and is paid
// nothing.
TEST_F(RoomAfterBattle, ASpectatorWatchesTheDemoAndIsNotPaid)
{
    RoomLoopback::Install(0, 2, {1, 0, 2, -1, -1, -1, -1, -1, -1});
    GetNetworkRoom().SetMatchKind(0);
    SetPointWallet(0);
    ChangeScene(kSceneWinDemo);
    Frame();
    EXPECT_TRUE(SentToOwner().empty());
    EXPECT_EQ(GetSceneWinDemoStatus().NetworkWinDemoType, WinDemoNetworkType::RoomSpectator);
    EXPECT_EQ(GetAfterBattleState().kind, 0);
    RoomLoopback::Deliver(0, RoomTestMessage(108, {{4, 1}}));
    for (int i = 0; i < 600 && GetAfterBattleState().step != kAfterBattleStepEndMenu; ++i) Frame();
    EXPECT_EQ(GetAfterBattleState().step, kAfterBattleStepEndMenu);
    EXPECT_EQ(GetPointWallet(), 0u);
    LeaveWinDemoScene(0, 0, 1);
}

// The ways out of a room battle: a rematch goes back to the room (the online menu) with the battle
// kept; every other choice leads to the title and releases it; the room holds a leave until it has
// taken the battle's end.
TEST_F(RoomAfterBattle, ARematchGoesBackToTheRoomAndOtherWaysToTheTitle)
{
    struct Case {
        const char* name;
        int32_t leaveChoice, scene, inUse;
    } cases[] = {
        {"rematch", kLeaveRematch, kSceneOnlineMenu, 1},
        {"character select", kLeaveCharaSelect, kSceneTitle, 0},
        {"main menu", kLeaveMainMenu, kSceneTitle, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        world.Player(0).inUse = 1;
        AfterBattleState& st = GetAfterBattleState();
        st.kind = 1;
        st.entryFrames = 100;
        st.step = kAfterBattleStepLeave;
        st.leaveChoice = c.leaveChoice;
        AfterBattleUpdate();
        EXPECT_EQ(GetSceneState().sceneId, c.scene) << c.name;
        EXPECT_EQ(GetSceneState().entryParameter, 1) << c.name;
        EXPECT_EQ(world.Player(0).inUse, c.inUse) << c.name;
        TearDown();
    }
    SetUp();
    GetNetworkRoom().Flags().resultWait = 1;
    AfterBattleState& st = GetAfterBattleState();
    st.kind = 1;
    st.entryFrames = 100;
    st.step = kAfterBattleStepCloseFadeOut;
    for (int i = 0; i < 60; ++i) AfterBattleUpdate();
    EXPECT_EQ(st.step, kAfterBattleStepCloseFadeOut) << "the room has not taken the battle's end";
    GetNetworkRoom().Flags().resultWait = 0;
    for (int i = 0; i < 40; ++i) AfterBattleUpdate();
    EXPECT_EQ(st.step, kAfterBattleStepLeave);
}

// A rank match's screens leave by the end menu's request: going back first closes the match with
// the peer (both sides say they are done, then the goodbye), and the closing's uploads (the
// counters, the profile and the player's leaderboard entries) reach the storefront before the
// screens fade out and the rollback session ends.
TEST_F(LeaveDispatch, ARankMatchGoingBackClosesTheMatchAndSendsItsUploadsFirst)
{
    host::store::Hub hub;
    OnlineContext context;
    context.client = hub.Connect("first player");
    OnlineContextBinding binding{context};
    SetCloudStorageStartUser(1);
    SetLeaderboardStartUser(1);
    ResetCloudStorage();
    StartLeaderboardLayer();
    MatchSession& session = GetMatchSession();
    {
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    GetLocalProfile().Clear();
    const int32_t oldMode = session.onlineMode;
    session.onlineMode = 1;
    session.stream.networkBattle = 1;
    session.stream.localSide = 0;
    session.startMarkerDone = 1;  // the match's start marker was stored
    CMatchSelfInfo& info = GetMatchSelfInfo();
    info.valid = 1;
    info.second[1] = 700;
    GetMatchLayerControl().endRequest = 2;
    GetBtlStatus().battleMode = 1;
    world.status.battleMode = 1;
    AfterBattleState& st = GetAfterBattleState();
    st.kind = 1;
    st.entryFrames = 100;
    st.step = kAfterBattleStepCloseFadeOut;
    st.leaveChoice = kLeaveCharaSelect;
    // The game frame: the screens, then the match session's result step.
    const auto frame = [&] {
        AfterBattleUpdate();
        StepMatchResult();
        context.client->RunCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(st.step, kAfterBattleStepCloseFadeOut) << "the peer has not said it is done";
    EXPECT_EQ(session.resultState, 0);
    EXPECT_EQ(session.stream.signalFlags[0][1], 1) << "this side said it is done";

    session.stream.signalFlags[1][1] = 1;  // the peer's done signal
    for (int i = 0; i < 3000 && st.step == kAfterBattleStepCloseFadeOut; ++i) frame();
    EXPECT_TRUE(IsMatchResultDone());
    for (int i = 0; i < 40 && st.step == kAfterBattleStepCloseFadeOut; ++i) frame();
    EXPECT_EQ(st.step, kAfterBattleStepLeave);
    for (int word = 0; word <= 6; ++word) EXPECT_EQ(session.requestResults[size_t(word)], 2) << word;
    int scores = 0;
    for (const host::store::Hub::Upload& upload : hub.ReceivedUploads())
        if (upload.kind == host::store::Hub::Upload::Kind::kScore && upload.userName == "first player") ++scores;
    EXPECT_EQ(scores, 5) << "the player's five leaderboard entries";
    EXPECT_EQ(GetLocalProfile().matchCount, 1) << "the match is counted";

    {
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    AbortAllLeaderboardRequests();
    ResetCloudStorage();
    GetLocalProfile().Clear();
    GetMatchLayerControl().endRequest = 0;
    session.onlineMode = oldMode;
    session.stream.networkBattle = 0;
}

}  // namespace

// The result plates of versus play are side 0's and side 1's: the winner's character goes on the
// winner's side, the loser's on the other; through the panel list the win screen's record panels
// read each side's character from its own plate.
TEST(AfterBattlePlates, TheWinnersCharacterIsOnTheWinnersSide)
{
    const struct {
        int32_t winner;
        int32_t side0, side1;
    } cases[] = {
        {0, 7, 12},    // winner on side 0
        {1, 12, 7},    // winner on side 1: the loser's character is side 0's
        {255, -1, -1}, // no winner: the plates keep no character
    };
    for (const auto& c : cases) {
        int32_t plates[4] = {0, -1, 1, -1};
        SetVersusResultPlates(plates, c.winner, 7, 12);
        EXPECT_EQ(plates[0], 0) << c.winner;
        EXPECT_EQ(plates[2], 1) << c.winner;
        EXPECT_EQ(plates[1], c.side0) << c.winner;
        EXPECT_EQ(plates[3], c.side1) << c.winner;
        const int32_t list[2][2] = {{plates[0], plates[1]}, {plates[2], plates[3]}};
        SetPanelCharas(list);
        EXPECT_EQ(PanelChara(0), c.side0) << c.winner;
        EXPECT_EQ(PanelChara(1), c.side1) << c.winner;
    }
    PanelChara(0) = PanelChara(1) = -1;
}

// Score attack: the local side's score is held at the panel's 999,999,999 and written back, the
// win screen keeps it in hundredths as both plate scores, and plate 0 shows the local side's
// character.
TEST(AfterBattlePlates, ScoreAttackKeepsTheLocalScoreForTheWinScreen)
{
    const struct {
        uint64_t score;
        uint64_t kept;
    } cases[] = {{123456, 123456}, {999999999, 999999999}, {5000000000ull, 999999999}};
    for (const auto& c : cases) {
        AfterBattleState st;
        BATTLE_PC_INFO local;
        local.chara = 9;
        local.stageScore = c.score;
        TakeScoreAttackCopy(st, local, 1);
        EXPECT_EQ(local.stageScore, c.kept) << c.score;
        EXPECT_EQ(st.scoreCopy[0], c.kept * 100) << c.score;
        EXPECT_EQ(st.scoreCopy[1], c.kept * 100) << c.score;
        EXPECT_EQ(GetPlateScore(0), c.kept * 100) << c.score;
        EXPECT_EQ(GetPlateScore(1), c.kept * 100) << c.score;
        EXPECT_EQ(std::pair(st.plates[0], st.plates[1]), std::pair(1, 9)) << c.score;
        EXPECT_EQ(std::pair(st.plates[2], st.plates[3]), std::pair(1, -1)) << "the other plate keeps no character";
    }
    SetPlateScores(0, 0);
}
