/*
 * Drives the battle process through a synthetic battle and checks it by the service calls it
 * records and the fields it leaves in the world. FrameStepTest covers single frames, where Step
 * clears the call list, runs one BattleFrameStep and hands the new calls back. Tests that need a
 * service to answer in a certain way derive a local type from RecordingServices and connect it
 * instead of the fixture's recorder. Inside a test the world is carried from frame to frame, so
 * later expectations build on the counters and flags left by earlier frames, and the order of the
 * statements matters.
 */
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/btlfunc/world/btlprocess.h"
#include "code/btlfunc/gauge/battlehud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/camera/btldrawprio.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/replay/replaycontrol.h"

namespace {

using namespace battletest;

// The test framework builds this fixture anew for each test, so counters and call lists do not
// leak between tests. The constructor connects rec; a test that connects its own services
// afterwards must read that object's calls, not rec's.
struct FrameStepTest : ::testing::Test {
    SyntheticBattle b;
    RecordingServices rec;
    FrameStepTest() { b.world.ConnectServices(rec); }

    // Returns a copy of the calls, so the result of one step stays valid after the next step has
    // cleared the recorder. Housekeeping stays off unless a test asks for it.
    std::vector<std::string> Step(uint8_t logic, uint8_t draw, uint8_t housekeeping = 0)
    {
        rec.calls.clear();
        BattleFrameStep({logic, draw, housekeeping});
        return rec.calls;
    }
};

TEST_F(FrameStepTest, FullFrameRunsTheStepsInOrder)
{
    // The whole list is compared, so an added call or two swapped ones fail the test just as a
    // dropped one does.
    const std::vector<std::string> expected = {
        "BattleSystemFrame",
        "SequencerStepLD",
        "StageFrame",
        "LessonStep",
        "DrawStage",
        "DrawMatchOverlays", "BattleEndDispatch", "SpectatorStep", "OnlineMenusStep", "FinalOverlays",
    };
    EXPECT_EQ(Step(1, 1), expected);
}

// The fighters' commands, catches, clashes and hit detection walk the fighters highest draw
// priority first; equal priorities keep list order.
TEST_F(FrameStepTest, FightersAreWalkedHighestDrawPriorityFirst)
{
    const struct {
        std::vector<int16_t> priorities;  // slots 0, 1, 2 ...
        // Object ids run one above the slot: with priorities {128, 131} slot 1 is the higher, so
        // id 2 is walked first and id 1 second.
        std::vector<ObjectId> order;
    } cases[] = {
        {{128, 131}, {2, 1}},
        {{131, 128}, {1, 2}},
        {{128, 128, 128}, {1, 2, 3}},
        {{100, 131, 131, 131}, {2, 3, 4, 1}},
    };
    // The cases share one battle and grow from two fighters to four, so a case does not meet
    // fighters left over from a longer one. Keep that order when adding cases.
    for (const auto& c : cases) {
        for (size_t slot = 0; slot < c.priorities.size(); ++slot) {
            // Slots 0 and 1 come with the synthetic battle; only the slots above them have to be
            // set up. The slot's lowest bit alternates, giving 0 for slot 2 and 1 for slot 3.
            if (slot >= 2) SetupFighter(b.world, int(slot), b.data.get(), uint8_t(slot & 1), 0);
            b.P(int(slot)).drawPriority = c.priorities[slot];
        }
        // The list is rebuilt after the slots have changed and before the order is read, so that
        // newly set up fighters take part.
        b.world.charaList.Build();
        const FIGHTER_ORDER order = GetFightersByDrawPriority();
        std::vector<ObjectId> walked;
        for (int i = 0; i < order.count; ++i) walked.push_back(order.fighters[size_t(i)]->id);
        EXPECT_EQ(walked, c.order) << c.priorities.size() << " fighters";
    }
}

TEST_F(FrameStepTest, ReleaseDropsThePendingPauseAndKeepsTheSameMusic)
{
    // Playing and wanted music start equal at 7, which is the case where the music has to go on.
    struct Music : RecordingServices {
        int32_t playing = 7, wanted = 7;
        int stops = 0;
        int32_t PlayingMusicNumber() override { return playing; }
        int32_t BattleMusicNumber() override { return wanted; }
        void StopMusic() override { ++stops; }
    } music;
    b.world.ConnectServices(music);
    b.world.g.PauseRequest = 1;
    b.world.g.PauseFlag = 1;
    ReleaseBattle(0, 0);
    EXPECT_EQ(b.world.g.PauseRequest, 0);
    // The refresh copies the request into the pause flag, so a request that outlived the release
    // would pause the battle again here.
    EXPECT_EQ(RefreshBattleHaltFlags(), 0) << "a released battle does not pause again";
    EXPECT_EQ(b.world.g.PauseFlag, 0);
    // Two conditions must meet before the music stops: with 7 and 7 mode 1 does nothing, with 7
    // and 8 mode 0 still does nothing, and only 7 and 8 with mode 1 gives the one stop.
    StopMusicIfChanged(1);
    EXPECT_EQ(music.stops, 0);
    music.wanted = 8;
    StopMusicIfChanged(0);
    EXPECT_EQ(music.stops, 0);
    StopMusicIfChanged(1);
    EXPECT_EQ(music.stops, 1);
}

TEST_F(FrameStepTest, LogicOnlyTouchesNoDrawingAndDrawOnlyAdvancesNothing)
{
    // This list is kept while the second step runs below; only the names that belong to drawing
    // are looked for in it.
    const auto logic = Step(1, 0);
    for (const char* drawStep : {"DrawScreenFade", "DrawStage",
                                 "DrawMatchOverlays", "FinalOverlays", "OnlineMenusStep"}) {
        EXPECT_EQ(std::count(logic.begin(), logic.end(), drawStep), 0) << drawStep;
    }
    // The baselines are taken after the logic frame, so any difference later can only come from
    // the draw-only frame.
    const uint32_t frames = b.world.status.logicFrames;
    const int32_t counter = b.P(0).updateCounters[0];
    // Added after the logic frame for the same reason: its time must still be 10 once the
    // draw-only frame has run.
    b.world.slowMotion.Add({0, 10, 5000, 0, 0, 0}, 0);
    const auto draw = Step(0, 1);
    EXPECT_EQ(b.world.status.logicFrames, frames);
    EXPECT_EQ(b.P(0).updateCounters[0], counter);
    EXPECT_EQ(b.world.slowMotion.entries[0].time, 10);
    EXPECT_EQ(std::count(draw.begin(), draw.end(), "BattleSystemFrame"), 0);
    EXPECT_EQ(std::count(draw.begin(), draw.end(), "BattleEndDispatch"), 0);
    EXPECT_EQ(std::count(draw.begin(), draw.end(), "DrawStage"), 1);
}

TEST_F(FrameStepTest, PausedFrameRunsOnlyTheHeldSteps)
{
    b.world.g.PauseFlag = 1;
    b.world.roundTimer.SetIndex(-1);  // would count down even while battle time stands still
    b.world.roundTimer.remaining = 600;
    // Timer, logic frames and update counter are noted before the frozen frame, because the test
    // is about values that must not move.
    const int32_t framesLeft = b.world.roundTimer.remaining;
    const uint32_t frames = b.world.status.logicFrames;
    const int32_t updates = b.P(0).updateCounters[0];
    CBattleCockpit& cockpit = BattleHud(b.world).cockpit;
    // The cockpit is made active so that an unchanged fadeFrames below comes from the pause and
    // not from an idle cockpit.
    cockpit.active = 1;
    const int32_t hudFrames = cockpit.fadeFrames;
    Step(1, 1);
    EXPECT_EQ(b.world.status.logicFrames, frames);
    EXPECT_EQ(b.P(0).updateCounters[0], updates) << "the characters do not update";
    EXPECT_EQ(b.world.roundTimer.remaining, framesLeft) << "the round timer is held while paused";
    EXPECT_EQ(b.world.roundFlow.endFrames, 0) << "the round flow's step does not run";
    // The HUD feed runs: the clock is shown, but the cockpit's own frame waits with the battle.
    EXPECT_FLOAT_EQ(cockpit.Info().time, float(b.world.roundTimer.GetDisplaySeconds(true))) << "the HUD feed runs";
    EXPECT_EQ(cockpit.fadeFrames, hudFrames) << "the cockpit's frame waits";
}

TEST_F(FrameStepTest, VisualStepRunsWhileFrozenAndNotWhileDrawingIsSkipped)
{
    rec.recordObjects = true;
    b.world.charaList.Build();
    b.world.charaList.Compact();
    b.world.g.PauseFlag = 1;
    auto calls = Step(1, 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VisualStepLD:1"), 1);
    // The draw flag passed to Step is still 1, yet neither the visual step nor the stage drawing
    // runs: BattleSkipDraw overrides the flag.
    b.world.g.BattleSkipDraw = 1;
    calls = Step(1, 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VisualStepLD:1"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawStage"), 0);
}

TEST_F(FrameStepTest, CountersAndSlowMotion)
{
    // Power 5000 drops every second frame; a dropped frame skips the character update.
    b.world.slowMotion.Add({0, 100, 5000, 0, 0, 0}, 0);
    std::vector<int32_t> skips;
    std::vector<int32_t> updates;
    for (int i = 0; i < 6; ++i) {
        Step(1, 0);
        skips.push_back(b.world.g.SlowMotionSkip);
        updates.push_back(b.P(0).updateCounters[0]);
    }
    // The skip word is 0 on the first, third and fifth frame and 1 on the others. The update
    // counter rises only where it is 0, so six logic frames give three character updates.
    EXPECT_EQ(skips, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(updates, (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
    // Frames after a dropped one have stop level 1: the fighters' command passes wait.
    EXPECT_EQ(b.world.status.logicFrames, 6u);
    EXPECT_EQ(b.world.status.fightFrames, 6u);
    // Live frames count only the three frames that were not dropped, while the logic and fight
    // counters, like the stage points, run on through all six.
    EXPECT_EQ(b.world.status.liveFrames, 3u);
    EXPECT_EQ(b.world.pcInfo[0].points.stagePoints, 6) << "the local side's fighting time of the stage";
}

TEST_F(FrameStepTest, DrawRanksAreRecomputedWhileFrozen)
{
    b.world.g.PauseFlag = 1;
    // The list is built before the priority changes, so Build cannot have seen the 5; the ranks
    // expected below must come from the frozen frame itself.
    b.world.charaList.Build();
    b.P(1).drawPriority = 5;
    Step(1, 0);
    EXPECT_EQ(b.P(1).sortOrder, 0);
    EXPECT_EQ(b.P(0).sortOrder, 1);
}

TEST_F(FrameStepTest, FastForwardRepeatsLogicFramesUntilCleared)
{
    // Counts logic steps and clears the fast-forward word on the third: left goes 3, 2, 1, 0. The
    // override does not record itself, so no sequencer step shows up in calls.
    struct Skipper : RecordingServices {
        int left = 3;
        void SequencerStep(bool logic, bool) override
        {
            if (logic && --left == 0) Battle().g.BattleFastForward = 0;
        }
    } skipper;
    b.world.ConnectServices(skipper);
    b.world.g.BattleFastForward = 1;
    RunBattleFrame(1, 1, 0);
    // Three logic frames ran inside one game frame, but the stage was drawn once, and the
    // end-of-frame work was recorded for two of them.
    EXPECT_EQ(b.world.status.logicFrames, 3u);
    EXPECT_EQ(std::count(skipper.calls.begin(), skipper.calls.end(), "EndOfFrameWork"), 2);
    EXPECT_EQ(std::count(skipper.calls.begin(), skipper.calls.end(), "DrawStage"), 1);
    // Left at 0, or the next ordinary frame would go undrawn.
    EXPECT_EQ(b.world.g.BattleSkipDraw, 0);

    // Frozen: no loop at all.
    b.world.g.BattleFastForward = 1;
    // Skipper cannot clear the word again, since left is already 0 and its next decrement gives
    // -1. A loop that started in spite of the pause would therefore run on to its limit and show
    // up in the count.
    b.world.g.PauseFlag = 1;
    skipper.calls.clear();
    RunBattleFrame(1, 1, 0);
    EXPECT_EQ(std::count(skipper.calls.begin(), skipper.calls.end(), "EndOfFrameWork"), 0);
}

TEST_F(FrameStepTest, FastForwardHasAFrameLimit)
{
    // Nothing clears the flag: the game frame still ends.
    b.world.g.BattleFastForward = 1;
    RunBattleFrame(1, 0, 0);
    EXPECT_EQ(b.world.status.logicFrames, uint32_t(kFastForwardFrameLimit));
    // Reaching the limit also clears the word, so the following game frame does not start another
    // run of 3600.
    EXPECT_EQ(b.world.g.BattleFastForward, 0);
}

TEST_F(FrameStepTest, RoundCreationRunsTheSilentStartFrames)
{
    // Leftovers of an earlier round: a start request, a network stop, an entry in the stop list
    // and a slow motion. Creation must clear all but the network stop.
    b.world.g.BattleStartRequest = 1;
    b.world.g.NetworkStop = 1;
    b.world.stopList.Add({0, 5, 0, 10, 0});
    b.world.slowMotion.Add({0, 10, 5000, 0, 0, 0}, 0);
    struct HeldNetwork : RecordingServices {
        // Answers with the word as it stands, so that the stop set by this test is not dropped by
        // a service that knows of none.
        int32_t ComputeNetworkStopPending() override { return Battle().g.NetworkStop; }
        void InitBattleRound() override
        {
            RecordingServices::InitBattleRound();
            // The network stop is lifted for the duration of the set-up.
            calls.push_back(Battle().g.NetworkStop ? "stopped" : "free");
        }
    } net;
    b.world.ConnectServices(net);
    CreateBattleRound();
    EXPECT_EQ(net.logLines, (std::vector<std::string>{"BattleProc Create", "InitRound", "StepBattleStartFrame"}));
    EXPECT_EQ(std::count(net.calls.begin(), net.calls.end(), "free"), 1);
    // The silent start frames update the characters without testing for hits.
    EXPECT_EQ(std::count(net.calls.begin(), net.calls.end(), "DetectHits"), 0);
    EXPECT_EQ(net.calls.back(), "ResetRttProbeRing");
    EXPECT_EQ(b.world.g.BattleStartRequest, 0);
    EXPECT_EQ(b.world.g.BattleCreated, 1);
    EXPECT_EQ(b.world.g.NetworkStop, 1);
    EXPECT_EQ(b.world.g.CharaMoveMode, kCharaMoveModeDisable);
    EXPECT_TRUE(b.world.stopList.entries.empty());
    EXPECT_TRUE(b.world.slowMotion.entries.empty());
    // One update for each of the six start frames, even though a network stop and a slow motion
    // stood when creation began.
    EXPECT_EQ(b.P(0).updateCounters[0], 6);
}

// Each round of a player match puts the room's extra menu over the battle; other lobbies leave it.
TEST_F(FrameStepTest, APlayerMatchRoundRaisesTheRoomMenu)
{
    struct Lobby : RecordingServices {
        int32_t kind = 0;
        int32_t LobbyKind() override { return kind; }
        void RaiseRoomExtraMenu() override { Note("RaiseRoomExtraMenu"); }
    } lobby;
    b.world.ConnectServices(lobby);
    // Pairs of lobby kind and expected number of calls; only kind 2 raises the menu.
    for (const auto& [kind, raised] : {std::pair{0, 0}, {1, 0}, {2, 1}}) {
        lobby.kind = kind;
        lobby.calls.clear();
        CreateBattleRound();
        EXPECT_EQ(std::count(lobby.calls.begin(), lobby.calls.end(), "RaiseRoomExtraMenu"), raised) << kind;
    }
}

// A demonstration battle that sees a credit for play or a side asking to play is marked as cut
// short; a battle that is no demonstration is not, and a demonstration without either keeps going.
TEST_F(FrameStepTest, ADemoIsMarkedCutShortByARequestToPlay)
{
    CAppCredit& credit = GetAppCredit();
    // Alone, a request in the second row or a credit in the third is enough to mark the
    // demonstration. The last row has both but is no demonstration, so the mark stays 0.
    const struct {
        int32_t demo;
        uint8_t request;
        int32_t credits;
        int32_t cancelled;
    } cases[] = {{1, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 0}};
    for (const auto& c : cases) {
        // The credit record is reached through its own accessor and keeps its values between
        // cases, so the sides are reset before the case writes its request.
        credit.ResetSides();
        credit.perSideCredits = 0;
        credit.credits[0][2] = c.credits;
        credit.Side(1).requestWord = c.request;
        b.world.status.demo = c.demo;
        b.world.status.demoCancelled = 0;
        PrepareBattleFrame({1, 1, 1});
        EXPECT_EQ(b.world.status.demoCancelled, c.cancelled) << c.demo << "/" << int(c.request) << "/" << c.credits;
    }
    // Cleared again so that neither a request nor a credit is left behind for whatever runs next.
    credit.ResetSides();
    credit.credits[0][2] = 0;
    b.world.status.demo = 0;
}

TEST_F(FrameStepTest, BattleSceneFrameServesTrainingSnapshots)
{
    b.world.g.PauseFlag = 0;
    rec.calls.clear();
    // Load before any save: nothing is loaded, the dummy is still reset.
    b.world.g.TrainingSnapshotRequest = 2;
    // A phase other than 0 is needed to see the reset: it returns to 0 although there was no
    // snapshot to load.
    TrainingRuntime(kReplayPhase) = 2;
    BattleSceneFrame();
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 0);
    EXPECT_EQ(TrainingRuntime(kReplayPhase), 0);

    // Request 1 saves and request 2 loads; either word is back at 0 once it has been served.
    b.world.g.TrainingSnapshotRequest = 1;
    BattleSceneFrame();
    EXPECT_EQ(b.world.g.TrainingSnapshotSaved, 1);
    const int32_t savedX = b.P(0).posX;
    // The save comes before the frame runs. If the count is N at the save, it is N+1 here; a later
    // load returns to N and its frame brings it to N+1 again, which is why the two counts must be
    // equal.
    const uint32_t savedFrames = b.world.status.logicFrames;
    // The position is moved and one more frame run, so that both position and frame count differ
    // from the snapshot before it is loaded.
    b.P(0).posX += 5000;
    BattleSceneFrame();

    // Frozen with hold: kept pending; frozen without hold: dropped.
    b.world.g.PauseFlag = 1;
    b.world.g.TrainingSnapshotRequest = 2;
    b.world.g.TrainingSnapshotHold = 1;
    BattleSceneFrame();
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 2);
    // Lifting the pause is all that the held request waits for; the next scene frame serves it.
    b.world.g.PauseFlag = 0;
    BattleSceneFrame();
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 0);
    // The load restored the saved frame, and the frame then ran once.
    EXPECT_EQ(b.P(0).posX, savedX);
    EXPECT_EQ(b.world.status.logicFrames, savedFrames);
    // A load does not use up the snapshot, so it can be loaded again.
    EXPECT_EQ(b.world.g.TrainingSnapshotSaved, 1);

    b.world.g.PauseFlag = 1;
    b.world.g.TrainingSnapshotHold = 0;
    b.world.g.TrainingSnapshotRequest = 2;
    // A snapshot is still there, so a load that slipped through the pause would overwrite this 77.
    b.P(0).posX = 77;
    BattleSceneFrame();
    EXPECT_EQ(b.world.g.TrainingSnapshotRequest, 0);
    EXPECT_EQ(b.P(0).posX, 77);
}

TEST_F(FrameStepTest, PlayerFrameCommandsWaitForAHeldPlayerAndAPause)
{
    // changeKind stands for a pending command here: it stays 1 as long as the pass leaves the
    // player alone and is 0 after the pass has handled him.
    b.P(0).changeKind = 1;
    b.P(1).changeKind = 1;
    b.P(1).held = 1;
    b.world.g.PauseFlag = 1;
    RunPlayerFrameCommands();
    EXPECT_EQ(b.P(0).changeKind, 1);
    b.world.g.PauseFlag = 0;
    RunPlayerFrameCommands();
    EXPECT_EQ(b.P(0).changeKind, 0);
    // A held player keeps his command instead of losing it, and the pass after his release carries
    // it out.
    EXPECT_EQ(b.P(1).changeKind, 1);
    b.P(1).held = 0;
    RunPlayerFrameCommands();
    EXPECT_EQ(b.P(1).changeKind, 0);
}

TEST_F(FrameStepTest, TimeFlowQueries)
{
    EXPECT_EQ(IsBattleTimeFlowing(), 1);
    b.world.stopList.AddFullStop(5);
    EXPECT_EQ(IsBattleTimeFlowing(), 1);  // not in force before the list's step
    // The list's own step puts the stop in force; adding an entry does not stop time by itself.
    b.world.stopList.Step([](const BTL_STOP_ENTRY&) { return false; });
    EXPECT_EQ(IsBattleTimeFlowing(), 0);
    b.world.stopList.Reset();
    // A running KO delay makes the round flow busy, and with it the fight is no longer in
    // progress.
    b.world.roundFlow.koDelay = 3;
    EXPECT_EQ(IsRoundFlowIdle(), 0);
    EXPECT_EQ(IsFightInProgress(), 0);
    b.world.roundFlow.koDelay = 0;
    // Here the flow is idle again but the characters are limited, which shows that an idle flow
    // alone does not make a fight in progress.
    b.world.g.CharaMoveMode = kCharaMoveModeLimit;
    EXPECT_EQ(IsRoundFlowIdle(), 1);
    EXPECT_EQ(IsFightInProgress(), 0);
}

} // namespace

namespace {

using namespace battletest;

TEST(NetworkBattle, WaitLimitsByLobbyAndRole)
{
    struct Case { int32_t lobby, role; bool seen; int32_t limit; };
    // In lobby 2 the role decides: role 0 waits 600 frames until the peer has been seen and 960
    // afterwards, role 1 waits 960 even for an unseen peer, and role 2 has no limit.
    const Case cases[] = {
        {1, 0, false, 360}, {2, -1, true, 600}, {2, 0, false, 600}, {2, 0, true, 960},
        {2, 1, false, 960}, {2, 2, true, 0}, {0, 0, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkWaitLimit(c.lobby, c.role, c.seen), c.limit) << c.lobby << "/" << c.role << "/" << c.seen;
    }
}

TEST(NetworkBattle, SilentPeerEndsTheSessionWithoutDrawing)
{
    SyntheticBattle b;
    struct Net : RecordingServices {
        // Starts with a peer that does not answer; the test changes this value to play the later
        // stages of the session.
        int32_t rc = kPeerNotAnswering;
        int32_t error = 0;
        int ended = 0;
        bool IsNetworkBattle() override { return true; }
        int32_t RollbackFrameStep() override { return rc; }
        int32_t LobbyKind() override { return 1; }
        bool NetworkErrorPending() override { return error != 0; }
        void SetNetworkError(int32_t code) override { error = code; }
        void EndOnlineSession() override { ++ended; }
    } net;
    b.world.ConnectServices(net);
    b.world.g.BattleCreated = 1;
    // Lobby 1 allows 360 silent frames. The 359 calls here must only wait, and the next one ends
    // the session.
    for (int i = 0; i < 359; ++i) EXPECT_TRUE(BattleSceneFrame());
    EXPECT_EQ(net.ended, 0);
    net.calls.clear();
    EXPECT_TRUE(BattleSceneFrame());
    EXPECT_EQ(net.ended, 1);
    EXPECT_EQ(net.error, 11);
    EXPECT_TRUE(net.calls.empty());  // no battle frame, no drawing
    // One answered frame puts the wait counter back to 0 and marks the peer as seen.
    net.rc = 0;
    BattleSceneFrame();
    EXPECT_EQ(b.world.g.NetworkWaitCounter, 0);
    EXPECT_EQ(b.world.g.PeerSeen, 1);
    net.rc = -1;
    // A result of -1 makes the scene frame return false, while the waiting frames above returned
    // true.
    EXPECT_FALSE(BattleSceneFrame());
}

// In a rollback session a command that leaves the battle waits for the frame from which it has
// stood to be confirmed, never leaves from a re-simulated frame, and stops the session's battle
// frames once it has left; a command that stays in the battle (the next round) runs at once. A
// rollback to a frame without the command forgets where it began.
TEST(NetworkBattle, ALeavingEndWaitsForItsConfirmedFrame)
{
    SyntheticBattle b;
    struct Net : RecordingServices {
        uint32_t confirmed = 0;
        bool resimulated = false;
        int32_t rc = 0;
        int stopped = 0;
        bool IsNetworkBattle() override { return true; }
        bool HasRollbackSession() override { return true; }
        uint32_t ConfirmedLogicFrame() override { return confirmed; }
        bool IsResimulatedFrame() override { return resimulated; }
        void StopRollbackSimulation() override { ++stopped; }
        int32_t RollbackFrameStep() override { return rc; }
        int32_t LobbyKind() override { return 2; }
    } net;
    b.world.ConnectServices(net);
    CBattleWorld& w = b.world;
    // Runs one logic-only step at the given match frame with the given end command, and tells
    // whether the end was dispatched exactly once.
    auto dispatched = [&](uint32_t frame, int32_t command) {
        net.calls.clear();
        w.matchFrame = frame;
        w.g.BattleEndCommand = command;
        BattleFrameStep({1, 0, 0});
        return std::count(net.calls.begin(), net.calls.end(), "BattleEndDispatch") == 1;
    };
    // Command 255 stays in the battle, so it needs no confirmation, although the confirmed frame
    // is still 0.
    EXPECT_TRUE(dispatched(100, 255)) << "the next round runs in its own frame";
    EXPECT_EQ(net.stopped, 0);

    EXPECT_FALSE(dispatched(100, 1));
    // Read back rather than taken to be 100, so the checks below rest only on how the confirmed
    // frame compares with it.
    const uint32_t since = w.battleEndSince;
    ASSERT_NE(since, CBattleWorld::kNoBattleEnd);
    // One frame short of the end's first frame, which is the last value that must still hold the
    // battle back.
    net.confirmed = since - 1;
    EXPECT_FALSE(dispatched(103, 1)) << "its first frame is not confirmed";
    EXPECT_EQ(w.battleEndSince, since);
    // Confirmation is now sufficient, so only the re-simulation can be what prevents the dispatch.
    net.confirmed = since;
    net.resimulated = true;
    EXPECT_FALSE(dispatched(103, 1)) << "a re-simulated frame never leaves";
    // A rollback to frames before the end: the command is gone there, then stands again earlier.
    dispatched(90, 0);
    EXPECT_EQ(w.battleEndSince, CBattleWorld::kNoBattleEnd);
    net.confirmed = 0;
    // The command stands again from an earlier frame and gets a new mark. Keeping the old one
    // would make the battle wait for a later confirmation than it needs.
    EXPECT_FALSE(dispatched(95, 1));
    const uint32_t earlier = w.battleEndSince;
    EXPECT_LT(earlier, since);
    net.resimulated = false;
    net.confirmed = earlier;
    EXPECT_TRUE(dispatched(104, 1));
    EXPECT_EQ(net.stopped, 1) << "no battle frame runs after the battle has left";

    // A side waiting for input that never comes leaves once its end is confirmed.
    net.rc = kPeerNotAnswering;
    net.confirmed = 0;
    w.battleEndSince = CBattleWorld::kNoBattleEnd;
    w.g.BattleEndCommand = 1;
    net.calls.clear();
    BattleFrameStep({1, 0, 0});  // the frame that wrote the command
    const uint32_t waitSince = w.battleEndSince;
    net.calls.clear();
    // With the peer silent no battle frame runs, so the scene frame itself has to look at the
    // pending end; with nothing confirmed it goes on waiting.
    BattleSceneFrame();
    EXPECT_EQ(std::count(net.calls.begin(), net.calls.end(), "BattleEndDispatch"), 0);
    net.confirmed = waitSince;
    net.calls.clear();
    BattleSceneFrame();
    EXPECT_EQ(std::count(net.calls.begin(), net.calls.end(), "BattleEndDispatch"), 1);
    EXPECT_EQ(net.stopped, 2);
}

} // namespace

namespace {

using namespace battletest;

TEST(BattleRelease, ReturnsObjectsAndListsToTheirStartState)
{
    SyntheticBattle b;
    // Spawned so that the release has active effects to return to their start state.
    for (int i = 0; i < 4; ++i) SpawnEffect(b.world, b.P(0), b.data.get(), 4, false);
    b.world.slowMotion.Add({0, 10, 5000, 0, 0, 0}, 0);
    b.world.g.SlowMotionSkip = 1;
    b.world.g.TrainingSnapshotSaved = 1;
    b.world.g.BattleEndCommand = 255;
    ReleaseBattle(0, 0);
    EXPECT_TRUE(b.world.slowMotion.entries.empty());
    EXPECT_EQ(b.world.g.SlowMotionSkip, 0);
    EXPECT_EQ(b.world.g.TrainingSnapshotSaved, 0);
    EXPECT_EQ(b.world.g.BattleEndCommand, 0);
    EXPECT_EQ(b.world.g.SequencerState, 0);
    EXPECT_FALSE(b.world.Effect(0).IsActive());
    EXPECT_EQ(b.world.Effect(0).objectClass, kObjClassEffectReset);
    EXPECT_TRUE(b.P(0).IsActive());  // a partial release keeps the fighters
    // A full release also lets the next battle count and number from the start, as the first
    // battle of the run does (a replay played later must run as the battle it recorded).
    b.world.status.logicFrames = b.world.status.fightFrames = b.world.status.liveFrames = 700;
    b.world.matchFrame = 700;
    b.world.patternSerial = b.world.moveSerial = 55;
    b.world.nextAttackSerial = 9;
    b.world.charaList.changeSerial = 17;
    // The second release is a full one: unlike the partial release before, it also deactivates the
    // fighters and resets the counters.
    ReleaseBattle(1, 0);
    EXPECT_FALSE(b.P(0).IsActive());
    EXPECT_EQ(b.world.status.logicFrames + b.world.status.fightFrames + b.world.status.liveFrames, 0u);
    EXPECT_EQ(b.world.matchFrame, 0u);
    // Pattern and move serials start again from 0, but the next attack serial starts from 1.
    EXPECT_EQ(std::tuple(b.world.patternSerial, b.world.moveSerial, b.world.nextAttackSerial), std::tuple(0, 0, int16_t(1)));
    EXPECT_EQ(b.world.charaList.changeSerial, 0);
}

} // namespace

namespace {

using namespace battletest;

TEST(BattleSceneFrame, ReplayFastForwardDrawsEveryFourthFrame)
{
    SyntheticBattle b;
    RecordingServices replay;
    b.world.ConnectServices(replay);
    b.world.status.battleMode = 1;
    CReplayControl& control = BattleReplayControl();
    control.mode = CReplayControl::kModePlayback;
    CReplaySeekControl& seek = GetReplaySeekControl();
    seek.Reset();
    seek.SetFastForward(true);
    std::vector<int> drawn;
    for (int32_t frame = 0; frame < 8; ++frame) {
        // The counter is set by hand, so the pattern depends on its value alone: of 0 to 7, only 0
        // and 4 are multiples of four and are drawn.
        seek.frameCounter = frame;
        replay.calls.clear();
        BattleSceneFrame();
        drawn.push_back(int(std::count(replay.calls.begin(), replay.calls.end(), "DrawStage")));
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0}));
    // During the round introduction, and in slow motion, every frame is drawn.
    for (bool intro : {true, false}) {
        b.world.g.CharaMoveMode = intro ? kCharaMoveModeDisable : kCharaMoveModeEnable;
        if (!intro) seek.SetSlowMotion(true);
        // Counter 1 was left undrawn in the loop above, so a drawing here is owed to the
        // introduction or to slow motion.
        seek.frameCounter = 1;
        replay.calls.clear();
        BattleSceneFrame();
        EXPECT_EQ(std::count(replay.calls.begin(), replay.calls.end(), "DrawStage"), 1);
    }
    seek.Reset();
    // Together with the seek reset this ends playback mode, so that it does not carry over into
    // other tests.
    control.Init();
}

} // namespace

TEST(RefreshBattleHaltFlags, PauseFlagFollowsTheRequestAndHaltFollowsPauseOrNetworkStop)
{
    struct Case {
        int32_t request, networkStop, oldPause, pause, halted;
    };
    // Third row: with no request but a network stop, an old pause flag of 1 falls to 0 while the
    // battle still counts as halted.
    for (const Case& c : {Case{0, 0, 1, 0, 0}, Case{1, 0, 0, 1, 1}, Case{0, 1, 1, 0, 1}, Case{1, 1, 0, 1, 1}}) {
        CBattleWorld world;
        // The function takes no battle argument, so this case's world has to be made the current
        // one first.
        CBattleScope scope(world);
        world.g.PauseRequest = c.request;
        world.g.NetworkStop = c.networkStop;
        world.g.PauseFlag = c.oldPause;
        // Seeded with the opposite of the expected value, so a refresh that wrote nothing would
        // fail.
        world.g.BattleHalted = 1 - c.halted;
        EXPECT_EQ(RefreshBattleHaltFlags(), c.halted) << c.request << c.networkStop;
        EXPECT_EQ(world.g.PauseFlag, c.pause);
        EXPECT_EQ(world.g.BattleHalted, c.halted);
        // The refresh reads the request without using it up, so the pause lasts until the request
        // itself is cleared.
        EXPECT_EQ(world.g.PauseRequest, c.request);
    }
}
