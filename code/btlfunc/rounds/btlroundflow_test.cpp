/*
 * Drives the round flow against a synthetic two-fighter battle and checks the states, marks and
 * commands it leaves behind. A test writes the inputs straight into the battle (knock-out word,
 * health, timer flags, mode fields), steps the flow frame by frame and reads the result from the
 * world's flow state and round-win records. The fixture stands in for the round set-up and for the
 * dispatcher's next-round step, so a whole match can be played as a chain of rounds. Service
 * doubles replace the announcements, talks and bookings, and count how often the flow calls them.
 * Tests that change data outside the fixture's world, such as the player infos, save settings or
 * replay take-over, put it back or clear it themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/rounds/btlroundflow.h"
#include "code/btlfunc/rounds/btlroundwin.h"
#include "code/btlfunc/gauge/battlehud.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/btlfunc/training/btlbonustally.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/savedata/savedata.h"
#include "librariesandsdks/gamelibrary/graphics.h"

namespace {

using namespace battletest;

// Holds a battle whose fighters both have a maximum of 10000 health and whose match needs two
// wins. Each test gets a fresh fixture with its first round already started, so it can knock a
// fighter out at once.
class RoundFlowTest : public ::testing::Test {
protected:
    SyntheticBattle b;
    RecordingServices rec;

    RoundFlowTest()
    {
        // The services stay connected by reference: tests change fields of a double after
        // connecting it and read its counters after the steps. A test that needs its own answers
        // connects another double over this one.
        b.world.ConnectServices(rec);
        for (int slot : {0, 1}) {
            auto def = std::make_unique<CHARA_DEFINITION>();
            // The maximum equals the health given in StartRound, so a winner who was not touched
            // counts as perfect. Tests that want a normal mark lower the health first.
            def->maxLife = 10000;
            b.P(slot).definition = std::move(def);
        }
        b.world.status.rules.roundsToWin = 2;
        // The records carry the match length that the tests vary: Reset(1) alone makes one win
        // decide the match, although the rule above stays at 2.
        b.world.roundWins.Reset(2);
        StartRound();
    }

    // What the round set-up does before each round.
    void StartRound()
    {
        // Clears what the last round left on the fighters. Word 1 holds the knock-out, so a value
        // left there would start the next round with a fighter already down.
        for (int slot : {0, 1}) {
            b.P(slot).health = 10000;
            b.P(slot).roundWords.fill(0);
            b.P(slot).roundEndFlags = 0;
            b.P(slot).inputLock = 0;
        }
        // Restarts the flow but leaves the win marks alone; they must live on from round to round,
        // and a test clears them with roundWins.Reset when it wants a new match.
        ResetRoundFlowState();
        b.world.roundTimer.Start();
        b.world.roundWins.PrepareRound(false);
        // RunToEndCommand stops as soon as this is not 0, so an old command left here would be
        // returned again without a single step.
        b.world.g.BattleEndCommand = 0;
    }

    // Writes the knock-out word alone and leaves the health as it is, so the flow has to decide by
    // the word. The value 1 is the plain finish; the survival test writes 2 and 3 for others.
    void KnockOut(int slot) { b.P(slot).roundWords[1] = 1; }

    // Runs logic frames until the hand-off writes a battle-end command (at most `limit` frames).
    int32_t RunToEndCommand(int limit = 3000)
    {
        // Returns 0 when the limit runs out before a command is written, which no caller expects,
        // so a stuck flow shows up as a failed comparison instead of an endless loop.
        for (int i = 0; i < limit && b.world.g.BattleEndCommand == 0; ++i) {
            // The fighters' round-end moves report done at once.
            for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
            RoundFlowStep();
        }
        return b.world.g.BattleEndCommand;
    }

    // One round decided by `ko` (slots knocked out), then run to its command; the dispatcher's
    // next-round step follows a 255.
    int32_t PlayRound(std::vector<int> ko)
    {
        // Knocking out both slots in the same call makes a double knock-out. After a 255 the flow
        // state already belongs to the next round, so a caller can then check just the records;
        // after 1 or 2 nothing is restarted and the decided flow can still be read.
        for (int slot : ko) KnockOut(slot);
        const int32_t command = RunToEndCommand();
        if (command == 255) {
            // The round index moves on before StartRound, because PrepareRound is called in there
            // and has to work on the new round.
            b.world.roundWins.AdvanceRound();
            StartRound();
        }
        return command;
    }
};

// The hold is counted in consecutive frames. Five steps bring the delay to 5 and return 0; a
// recovery before the sixth sets it back to 0 rather than pausing it, so the second knock-out
// needs six full frames again. The step that decides returns 1.
TEST_F(RoundFlowTest, KnockOutMustHoldSixFramesAndAnEarlyRecoveryStartsOver)
{
    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames - 1; ++i) EXPECT_EQ(RoundFlowStep(), 0) << i;
    EXPECT_EQ(b.world.roundFlow.koDelay, kKoHoldFrames - 1);
    b.P(1).roundWords[1] = 0;  // recovered on the sixth frame
    EXPECT_EQ(RoundFlowStep(), 0);
    EXPECT_EQ(b.world.roundFlow.koDelay, 0);

    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames - 1; ++i) EXPECT_EQ(RoundFlowStep(), 0);
    EXPECT_EQ(RoundFlowStep(), 1) << "decided on the sixth frame";
    const ROUND_FLOW_STATE& f = b.world.roundFlow;
    EXPECT_EQ(f.winType, kWinTypeNormalKo);
    EXPECT_EQ(f.winnerSide, 0);
    EXPECT_EQ(f.state, kFlowFinishWait);
    EXPECT_EQ(f.damageLock, 255);
    // The winner still has 10000 of 10000 health, so the round counts as perfect and its mark is
    // the perfect one instead of the normal one.
    EXPECT_EQ(f.perfect, 1);
    EXPECT_EQ(b.world.roundWins.side[0].count, 1);
    EXPECT_EQ(b.world.roundWins.side[0].marks[0], kWinMarkPerfect);
    EXPECT_EQ(f.marksSide0, 1);
}

// The decided round takes both fighters' input away at once: the winner stops where it stands
// instead of walking and attacking on until the round ends. A fighter whose lock a script opened
// again keeps the finish waiting one more frame and is locked again.
TEST_F(RoundFlowTest, DecidedRoundLocksBothFightersInput)
{
    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames - 1; ++i) RoundFlowStep();
    EXPECT_EQ(b.P(0).inputLock + b.P(1).inputLock, 0) << "no lock while the knock-out is not yet held";
    ASSERT_EQ(RoundFlowStep(), 1);
    EXPECT_EQ(b.P(0).inputLock, 1) << "the winner";
    EXPECT_EQ(b.P(1).inputLock, 1) << "the knocked-out fighter";
    EXPECT_EQ(b.P(1).roundEndFlags & 4, 4) << "knocked out at the decision";
    EXPECT_EQ(b.P(0).roundEndFlags & 4, 0);

    // Plays the part of a script that reopens the winner's input after the decision.
    // CountUnsettledFighters does more than count: it also locks that fighter again.
    b.P(0).inputLock = 0;
    // At least 1 and not exactly 1, since neither fighter has reported its round-end move done in
    // this test and the count may include both.
    EXPECT_GE(CountUnsettledFighters(), 1);
    EXPECT_EQ(b.P(0).inputLock, 1);
    SetFighterKeyCheck(true, false);
    EXPECT_EQ(b.P(0).inputLock, 0) << "the script opens the standing fighter's input";
    EXPECT_EQ(b.P(1).inputLock, 1) << "and keeps the knocked-out one locked";
}

// The score runs 1-0, 1-1, 2-1. Side 0 loses for the first time in the round with index 1, which
// is what firstLoseRound records, and the third round gives it the second win that ends the match
// with command 1.
TEST_F(RoundFlowTest, BestOfThreeRunsRoundAfterRoundToItsEndCommand)
{
    // Holds for the first round alone, because StartRound refills the health to 10000 before the
    // next one.
    b.P(0).health = 5000;  // side 0 wins the first round without a perfect
    EXPECT_EQ(PlayRound({1}), 255);
    EXPECT_EQ(b.world.roundWins.side[0].marks[0], kWinMarkNormal);
    EXPECT_EQ(b.world.roundWins.roundIndex, 1);
    EXPECT_EQ(b.world.roundWins.side[0].matchPoint, 1);
    EXPECT_EQ(PlayRound({0}), 255);
    EXPECT_EQ(b.world.roundWins.side[1].matchPoint, 1);
    EXPECT_EQ(b.world.roundWins.side[0].firstLoseRound, 1);
    EXPECT_EQ(PlayRound({1}), 1) << "side 0 takes its second round";
    EXPECT_EQ(b.world.roundFlow.matchDecided, 1);
    EXPECT_EQ(b.world.roundFlow.forcedWinner, -1);
}

// At 1-1 a double knock-out would lift both sides to two wins at once. The flow therefore gives no
// marks and plays an extra round; if that one is drawn too, the match ends as a draw.
TEST_F(RoundFlowTest, DoubleKoAtMatchPointBringsAnExtraRoundAndASecondDrawEndsTheMatchDrawn)
{
    const struct {
        // Battle mode 0 ends the drawn match with command 1 and leaves the marker at 0, while mode
        // 1 ends it with command 2 and sets the marker to 255.
        int32_t battleMode, command, marker;
    } cases[] = {{0, 1, 0}, {1, 2, 255}};
    for (const auto& c : cases) {
        b.world.status.battleMode = c.battleMode;
        // StartRound does not touch the marker, so it is cleared here; otherwise a later case
        // could pass on the value of an earlier one.
        b.world.drawnMatchMarker = 0;
        b.world.roundWins.Reset(2);
        StartRound();
        ASSERT_EQ(PlayRound({1}), 255);
        ASSERT_EQ(PlayRound({0}), 255);
        EXPECT_EQ(PlayRound({0, 1}), 255) << "both at match point: the draw gives no marks";
        EXPECT_EQ(b.world.roundWins.side[0].count, 1);
        EXPECT_EQ(b.world.roundWins.side[1].count, 1);
        EXPECT_EQ(b.world.roundWins.extraRound, 1);
        EXPECT_EQ(PlayRound({0, 1}), c.command) << c.battleMode;
        EXPECT_EQ(b.world.roundFlow.winType, kWinTypeDoubleKo);
        EXPECT_EQ(b.world.roundFlow.matchEndKind, 1);
        EXPECT_EQ(b.world.drawnMatchMarker, c.marker);
    }
}

// Time over is held for the same six frames as a knock-out before the round is decided. With 6000
// against 4000 side 0 wins; with 5000 each the winner is -1 and both sides get the time-up mark,
// as neither is at match point.
TEST_F(RoundFlowTest, TimeOverPicksByHealthAndEqualHealthGivesNoWinner)
{
    const struct {
        int32_t hp0, hp1, winner, mark0, mark1;
    } cases[] = {
        {6000, 4000, 0, kWinMarkTimeup, 0},
        {4000, 10000, 1, 0, kWinMarkTimeup},  // full health at time over is no perfect
        {5000, 5000, -1, kWinMarkTimeup, kWinMarkTimeup},
    };
    for (const auto& c : cases) {
        // Clears the marks of the case before, so marks[0] is the mark of this case's round.
        b.world.roundWins.Reset(2);
        StartRound();
        b.world.roundTimer.SetIndex(0);
        // Raises the flag by hand instead of running the timer down; SetIndex comes first so that
        // the timer is not on its infinite setting.
        b.world.roundTimer.timeOver = 1;
        b.P(0).health = c.hp0;
        b.P(1).health = c.hp1;
        for (int i = 0; i < kKoHoldFrames; ++i) RoundFlowStep();
        const ROUND_FLOW_STATE& f = b.world.roundFlow;
        EXPECT_EQ(f.winType, kWinTypeTimeup);
        EXPECT_EQ(f.winnerSide, c.winner) << c.hp0 << "/" << c.hp1;
        EXPECT_EQ(f.perfect, 0);
        EXPECT_EQ(b.world.roundWins.side[0].marks[0], c.mark0);
        EXPECT_EQ(b.world.roundWins.side[1].marks[0], c.mark1);
    }
}

// In training a time over normally restarts the clock and the fight goes on. Twenty steps are well
// past the six-frame hold, so the round would have been decided by then if the time over had
// counted.
TEST_F(RoundFlowTest, TrainingTimeOverRestartsTheTimerUnlessItsOptionEndsTheRound)
{
    b.world.status.battleMode = 3;
    b.world.roundTimer.SetIndex(0);
    b.world.roundTimer.remaining = 0;
    b.world.roundTimer.timeOver = 1;
    for (int i = 0; i < 20; ++i) RoundFlowStep();
    EXPECT_EQ(b.world.roundFlow.state, kFlowFighting);
    EXPECT_EQ(b.world.roundTimer.timeOver, 0);
    // 45 * 60 - 1 = 2699 frames, one frame short of 45 full seconds.
    EXPECT_EQ(b.world.roundTimer.remaining, 45 * 60 - 1);

    // With this option value the same time over is no longer answered by a restart, and after six
    // frames it ends the round.
    b.world.trainingOptions.timeOption = -2;
    b.world.roundTimer.timeOver = 1;
    for (int i = 0; i < kKoHoldFrames; ++i) RoundFlowStep();
    EXPECT_EQ(b.world.roundFlow.winType, kWinTypeTimeup);
    EXPECT_EQ(b.world.roundWins.side[0].count + b.world.roundWins.side[1].count, 0) << "training gives no marks";
}

// A knock-out here leads to the next round with no mark given, so knock-outs cannot bring the
// match to its end. Time over does that, with command 1.
TEST_F(RoundFlowTest, TimedArcadeTrainingEndsOnTimeOverAndItsKnockOutsGiveNoMarks)
{
    b.world.status.battleMode = 0;
    b.world.status.playKind = 1;
    EXPECT_EQ(PlayRound({1}), 255);
    EXPECT_EQ(b.world.roundWins.side[0].count, 0);
    b.world.roundTimer.SetIndex(0);
    b.world.roundTimer.timeOver = 1;
    EXPECT_EQ(RunToEndCommand(), 1);
    // Both fighters stand at full health after PlayRound has started the new round, so there is no
    // winner.
    EXPECT_EQ(b.world.roundFlow.winnerSide, -1);
}

TEST_F(RoundFlowTest, SkipDuringResultMotionsMovesOnWithoutTheWinnerCall)
{
    // FinishCallDone answers true so that the finish wait does not hang on the announcement.
    // WinnerCallDone stays false, so a completed winner call cannot be what moves the flow on; the
    // skip has to do it.
    struct Calls : RecordingServices {
        int winnerCalls = 0;
        bool done = false;
        void StartWinnerCall() override { ++winnerCalls; }
        bool WinnerCallDone() override { return done; }
        bool FinishCallDone() override { return true; }
    } calls;
    b.world.ConnectServices(calls);
    KnockOut(1);
    b.P(1).roundEndFlags |= 2;  // the knocked-out fighter finished its down move
    for (int i = 0; i < 200 && b.world.roundFlow.state != kFlowResultMotions; ++i) RoundFlowStep();
    ASSERT_EQ(b.world.roundFlow.state, kFlowResultMotions);
    // The button stays down for all five steps below, since nothing in the test updates the input
    // in between.
    b.P(0).input.current = 1;  // a button of the human fighter
    for (int i = 0; i < 5; ++i) RoundFlowStep();
    EXPECT_EQ(b.world.roundFlow.skipRequested, 1);
    // The check names the state that must be left and not the one that follows, because several
    // steps run after the press and may carry the flow further.
    EXPECT_NE(b.world.roundFlow.state, kFlowResultMotions);
    EXPECT_EQ(calls.winnerCalls, 0);
}

// The round-end services the flow calls beside the announcements.
struct FlowCalls : RecordingServices {
    int finishCalls = 0, finishMarkedDone = 0;
    bool talkStarts = true;
    // Counts questions, not frames: LessonTalkDone lowers it each time it is asked. With 30 it
    // answers no thirty times and yes on the thirty-first, so the talk lasts as long as the flow
    // keeps asking.
    int talkFramesLeft = 0, talkStarted = 0;
    bool challenger = false;
    std::vector<int32_t> rampFrames;
    void StartFinishCall(int32_t, int32_t) override { ++finishCalls; }
    void MarkFinishCallDone() override { ++finishMarkedDone; }
    bool StartLessonEndTalk() override
    {
        ++talkStarted;
        return talkStarts;
    }
    bool LessonTalkDone() override { return talkFramesLeft-- <= 0; }
    bool courseCleared = false, hasMessage = true;
    // The side starts at -2, which is no side, so a message that was never opened cannot be
    // mistaken for one opened for side 0 or 1.
    int messageFramesLeft = 0, messagesOpened = 0, messageSide = -2;
    bool LessonCourseCleared() override { return courseCleared; }
    bool OpenLessonClearMessage(int32_t side) override
    {
        ++messagesOpened;
        messageSide = side;
        return hasMessage;
    }
    // The answer is yes exactly messageFramesLeft times, then no. Without a message the count is
    // not touched, as the first half of the condition already fails.
    bool LessonClearMessageOpen() override { return hasMessage && messageFramesLeft-- > 0; }
    bool IsChallengerMatch() override { return challenger; }
    // Keeps the end frame of each call, so a test can check both how often the points were ramped
    // and on which frames.
    void RampShownPoints(int32_t endFrames) override { rampFrames.push_back(endFrames); }
};

// Steps the flow until it leaves `state` (at most `limit` frames); the state it entered.
int32_t StepUntilLeaving(CBattleWorld& w, int32_t state, int limit = 2000)
{
    // Sets the done flag on both fighters before each step, since no fighter logic runs here to do
    // it. If the limit runs out, the result is the state it was asked to leave.
    for (int i = 0; i < limit && w.roundFlow.state == state; ++i) {
        for (int slot : {0, 1}) w.Player(slot).roundEndFlags |= 2;
        RoundFlowStep();
    }
    return w.roundFlow.state;
}

// A decided match leaves the result wait at once, or through the black fade in the score modes
// and on an arcade cabinet.
TEST_F(RoundFlowTest, DecidedMatchLeavesThroughTheFadeOnAnArcadeCabinet)
{
    for (const int32_t cabinet : {0, 1}) {
        b.world.arcadeCabinetSwitch = cabinet;
        // One win decides the match. With the fixture's two-win match the single knock-out below
        // would bring a next round instead of a decided match.
        b.world.roundWins.Reset(1);
        StartRound();
        KnockOut(1);
        for (int i = 0; i < 2000 && b.world.roundFlow.state != kFlowResultWait; ++i) {
            for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
            RoundFlowStep();
        }
        ASSERT_EQ(b.world.roundFlow.state, kFlowResultWait);
        EXPECT_EQ(StepUntilLeaving(b.world, kFlowResultWait), cabinet ? kFlowFadeOut : kFlowRoundOver) << cabinet;
    }
    b.world.arcadeCabinetSwitch = 0;
}

// The last boss's hidden stage ends in white: no finish call, no skipping, straight to the tally.
TEST_F(RoundFlowTest, HiddenStageFinishFadesToWhite)
{
    // The white finish needs a boss rush, a route entry whose boss value is 2 and a round that
    // decides the match. The last three cases each take one of these away and must get the
    // ordinary finish call.
    FlowCalls calls;
    b.world.ConnectServices(calls);
    BTL_STATUS& st = b.world.status;
    st.battleMode = 0;
    st.playKind = 0;
    BATTLE_PC_INFO& info = GetPcInfo(0);
    // The player info lies outside the fixture's world and would carry the changed route into
    // later tests, so a copy is kept and written back at the end.
    const BATTLE_PC_INFO saved = info;
    info.route.count = 1;
    info.stageIndex = 0;
    const struct {
        int32_t bossRush, boss, roundsToWin;
        bool white;
    } cases[] = {{1, 2, 1, true}, {1, 1, 1, false}, {0, 2, 1, false}, {1, 2, 2, false}};
    for (const auto& c : cases) {
        st.bossRush = c.bossRush;
        info.route.entries[0].boss = c.boss;
        b.world.roundWins.Reset(c.roundsToWin);
        StartRound();
        calls.finishCalls = calls.finishMarkedDone = 0;
        KnockOut(1);
        for (int i = 0; i < kKoHoldFrames; ++i) RoundFlowStep();
        const ROUND_FLOW_STATE& f = b.world.roundFlow;
        ASSERT_EQ(f.state, kFlowFinishWait);
        EXPECT_EQ(IsSpecialStageFinish(0), c.white ? 1 : 0) << c.boss;
        EXPECT_EQ(f.specialStageFinish, c.white ? 1 : 0) << c.boss;
        EXPECT_EQ(f.skipDisabled, c.white ? 1 : 0);
        EXPECT_EQ(calls.finishCalls, c.white ? 0 : 1);
        // In the white finish the call is marked done instead of being started; exactly one of the
        // two happens in each case.
        EXPECT_EQ(calls.finishMarkedDone, c.white ? 1 : 0);
        if (c.white) {
            EXPECT_EQ(f.fadeColour, 0xFFFFFF);
            EXPECT_EQ(f.fadeLength, 120);
            // The finish wait leads directly to the tally, so the result motions and the winner
            // call are passed over.
            EXPECT_EQ(StepUntilLeaving(b.world, kFlowFinishWait), kFlowScoreTally);
        }
    }
    st.bossRush = 0;
    info = saved;
}

// After a won lesson round the lesson's closing talk plays before the lesson menu is asked for.
TEST_F(RoundFlowTest, WonLessonRoundPlaysItsClosingTalk)
{
    FlowCalls calls;
    b.world.ConnectServices(calls);
    b.world.status.battleMode = 5;
    // The first case plays the talk, the second asks for a talk that does not start, and in the
    // third side 0 loses, so no talk is asked for at all.
    const struct {
        int32_t loser, talkFrames;
        bool starts;
        int started;
    } cases[] = {{1, 30, true, 1}, {1, 30, false, 1}, {0, 30, true, 0}};
    for (const auto& c : cases) {
        StartRound();
        calls.talkStarts = c.starts;
        calls.talkFramesLeft = c.talkFrames;
        calls.talkStarted = 0;
        KnockOut(c.loser);
        for (int i = 0; i < 3000 && b.world.roundFlow.state != kFlowLessonTalk; ++i) {
            for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
            RoundFlowStep();
        }
        ASSERT_EQ(b.world.roundFlow.state, kFlowLessonTalk);
        int frames = 0;
        // Counts the steps spent in the talk state. A started talk of 30 answers no thirty times,
        // so the flow must stay longer than 30 steps; without one it has to be gone in fewer than
        // 70.
        while (b.world.roundFlow.state == kFlowLessonTalk && frames < 500) {
            RoundFlowStep();
            ++frames;
        }
        EXPECT_EQ(b.world.roundFlow.state, kFlowLessonMenu) << c.loser;
        // Stays at 1 although the talk state runs for many frames, so the talk is asked for once
        // and not on each frame.
        EXPECT_EQ(calls.talkStarted, c.started) << c.loser;
        if (c.started && c.starts) EXPECT_GT(frames, c.talkFrames) << "the flow waits for the talk";
        else EXPECT_LT(frames, 70) << "no talk: on at once after the wait";
    }
    b.world.status.battleMode = 0;
}

// After the closing talk a tutorial clear that completes its course shows the course's message
// (state 207) until it closes; then the flow asks the system frame for the lesson menu (a pending
// pause for the local side) and waits for the menu's action.
TEST_F(RoundFlowTest, LessonRoundEndAsksForTheMenuAfterACompletedCoursesMessage)
{
    FlowCalls calls;
    b.world.ConnectServices(calls);
    const int32_t savedLocal = b.world.status.localSide;
    const struct {
        int32_t battleMode, localSide;
        bool cleared, hasMessage;
        // The states in the order the flow reaches them. In the second case the course is cleared
        // but has no message: the clear state is still entered and the opening tried, and the flow
        // then goes on to the menu.
        std::vector<int32_t> states;
        int opened, pausePlayer;
    } cases[] = {
        {4, 0, true, true, {kFlowLessonClear, kFlowLessonMenu, kFlowLessonMenuWait}, 1, 0},
        {4, 1, true, false, {kFlowLessonClear, kFlowLessonMenu, kFlowLessonMenuWait}, 1, 1},
        {4, 0, false, true, {kFlowLessonMenu, kFlowLessonMenuWait}, 0, 0},
        {5, 0, true, true, {kFlowLessonMenu, kFlowLessonMenuWait}, 0, 0},  // missions show no message
    };
    for (const auto& c : cases) {
        StartRound();
        b.world.status.battleMode = c.battleMode;
        b.world.status.localSide = c.localSide;
        // A request left by the case before would satisfy the checks below, so the pause starts
        // out empty.
        b.world.pause = {};
        calls.talkFramesLeft = 0;
        calls.courseCleared = c.cleared;
        calls.hasMessage = c.hasMessage;
        calls.messageFramesLeft = 40;
        calls.messagesOpened = 0;
        ROUND_FLOW_STATE& f = b.world.roundFlow;
        // The test jumps straight into the talk state and passes over the round decision, so the
        // winner's relation to the local side is set by hand.
        f.winnerNotLocal = 0;
        f.Enter(kFlowLessonTalk, 0);
        std::vector<int32_t> states;
        int messageFrames = 0;
        for (int i = 0; i < 200 && f.state != kFlowLessonMenuWait; ++i) {
            RoundFlowStep();
            // Notes the state after each step and leaves out repeats. The talk state is missing
            // from the expected lists, so it has to be left on the very first step; a talk with no
            // frames left allows that.
            if (states.empty() || states.back() != f.state) states.push_back(f.state);
            if (f.state == kFlowLessonClear) ++messageFrames;
        }
        const int shape = c.battleMode * 10 + (c.cleared ? 1 : 0);
        EXPECT_EQ(states, c.states) << shape;
        EXPECT_EQ(calls.messagesOpened, c.opened) << shape;
        if (c.opened) EXPECT_EQ(calls.messageSide, c.localSide) << shape;
        if (c.opened && c.hasMessage) EXPECT_GE(messageFrames, 40) << "the menu waits for the message";
        EXPECT_EQ(b.world.pause.pauseKind, 1) << shape;
        EXPECT_EQ(b.world.pause.pausePlayer, c.pausePlayer) << shape;
        // Nothing here plays the menu's part, so one more step must leave the flow where it is.
        RoundFlowStep();
        EXPECT_EQ(f.state, kFlowLessonMenuWait) << "the menu's action leaves the wait";
    }
    b.world.status.battleMode = 0;
    b.world.status.localSide = savedLocal;
    b.world.pause = {};
}

// A decided challenger match counts the shown points up from end frame 150.
TEST_F(RoundFlowTest, ChallengerMatchCountsItsPointsUp)
{
    FlowCalls calls;
    b.world.ConnectServices(calls);
    // The first case meets all three conditions: battle mode 1, a decided match and a challenger.
    // Each of the others drops one of them and must not ramp the points.
    const struct {
        int32_t battleMode, decided;
        bool challenger;
        std::vector<int32_t> ramps;
    } cases[] = {{1, 1, true, {150, 151}}, {1, 1, false, {}}, {1, 0, true, {}}, {0, 1, true, {}}};
    for (const auto& c : cases) {
        b.world.status.battleMode = c.battleMode;
        calls.challenger = c.challenger;
        calls.rampFrames.clear();
        ROUND_FLOW_STATE& f = b.world.roundFlow;
        f.Enter(kFlowLessonMenuWait, 0);  // a state that stays
        f.matchDecided = c.decided;
        // The three frames below bring the count to 149, 150 and 151. The first is still too
        // early, which leaves the calls 150 and 151.
        f.endFrames = 148;
        for (int i = 0; i < 3; ++i) RoundFlowFrame(true);
        EXPECT_EQ(calls.rampFrames, c.ramps) << c.battleMode << " " << c.decided << " " << c.challenger;
    }
    b.world.status.battleMode = 0;
}

TEST_F(RoundFlowTest, EndDecisionThroughHandOffWritesNextRound)
{
    ROUND_FLOW_STATE& f = b.world.roundFlow;
    f.Enter(kFlowEndDecision, 0);
    RoundFlowStep();
    EXPECT_EQ(f.state, kFlowHandOff);
    // Both forced values are set away from their defaults just before the hand-off, so the checks
    // below prove that the hand-off clears them.
    f.forcedWinner = 1;
    f.forcedRepeat = 2;
    RoundFlowStep();
    EXPECT_EQ(b.world.g.BattleEndCommand, 255);
    EXPECT_EQ(f.endCommand, 255);
    EXPECT_EQ(b.world.g.BattleStartRequest, 1);
    EXPECT_EQ(f.forcedWinner, -1);
    EXPECT_EQ(f.forcedRepeat, 0);
}

// The round's end asks the game frame for one capture of the frame it presents: when the round is
// over, and again when the hand-off starts the next round.
TEST_F(RoundFlowTest, RoundOverAndNextRoundRequestTheScreenCapture)
{
    ROUND_FLOW_STATE& f = b.world.roundFlow;
    SCREEN_TARGET_SET& targets = GetScreenTargetSet();
    // Nothing in the test consumes the request, so the flag is lowered by hand between steps; that
    // way each check sees the request of its own step. The three steps go from round over to the
    // end decision, then to the hand-off, then to command 255.
    targets.captureRequested = false;
    f.Enter(kFlowRoundOver, 0);
    RoundFlowStep();
    EXPECT_TRUE(targets.captureRequested);
    EXPECT_EQ(f.state, kFlowEndDecision);
    targets.captureRequested = false;
    RoundFlowStep();
    EXPECT_FALSE(targets.captureRequested) << "the end decision asks for nothing";
    RoundFlowStep();
    EXPECT_EQ(b.world.g.BattleEndCommand, 255);
    EXPECT_TRUE(targets.captureRequested);
    targets.captureRequested = false;
}

// A replay side handed over to a player plays its round out and goes back to the replay: the match
// never ends there, no next round starts, and the replay returns to the take-over's mark.
TEST_F(RoundFlowTest, TakenOverReplayRoundEndsBackAtTheTakeOversMark)
{
    REPLAY_TAKEOVER& takeover = GetReplayTakeover();
    CReplaySeekControl& seek = GetReplaySeekControl();
    takeover = REPLAY_TAKEOVER{};
    takeover.active = 1;
    takeover.markFrame = 600;
    seek.seekTarget = -1;
    // One win would normally decide the match. matchDecided does become 1, and what keeps the
    // match from ending is the active take-over that GetMatchOverKind looks at.
    b.world.roundWins.Reset(1);
    StartRound();
    KnockOut(1);
    for (int i = 0; i < 3000 && b.world.roundFlow.state != kFlowEndDecision; ++i) {
        for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
        RoundFlowStep();
    }
    ASSERT_EQ(b.world.roundFlow.state, kFlowEndDecision);
    EXPECT_EQ(b.world.roundFlow.matchDecided, 1);
    EXPECT_EQ(GetMatchOverKind(), 0) << "a take-over never ends the match";
    RoundFlowStep();
    ASSERT_EQ(b.world.roundFlow.state, kFlowHandOff);
    // Cleared just before the hand-off, so that a request for a next round could come from that
    // step alone.
    b.world.g.BattleStartRequest = 0;
    RoundFlowStep();
    EXPECT_EQ(b.world.g.BattleEndCommand, 0);
    EXPECT_EQ(b.world.g.BattleStartRequest, 0) << "no next round";
    EXPECT_EQ(takeover.active, 0);
    EXPECT_EQ(seek.seekTarget, 600) << "the replay goes back to the mark";
    // Neither the flow nor the records have been changed by the test since the earlier check that
    // gave 0; the take-over has ended, and the same decided match now counts as over.
    EXPECT_EQ(GetMatchOverKind(), 1) << "without the take-over the round ends the match";
    seek.seekTarget = -1;
    takeover = REPLAY_TAKEOVER{};
}

// A decided match's end kind, which the after-battle screens take as the match result: a single
// play goes on (0), is lost (3) or cleared (100, the route's last stage or the 999th survival
// win); a versus set is over (2) in event mode or when the winner's next win reaches the limit.
TEST_F(RoundFlowTest, DecidedMatchEndKindByModeAndSettings)
{
    // The route has three stages, so stage index 1 goes on and index 2 is the last. In survival
    // 997 wins become 998 and go on, while 998 become 999 and clear the mode. In a versus set,
    // type 0 goes on even with five wins, type 1 is over at once, and type 2 goes on when the next
    // win is the second but is over when it is the third.
    const struct {
        int32_t battleMode, playKind, winnerSlot, stageIndex, survivalWins, vsModeType, winnerWins, kind;
    } cases[] = {
        {0, 0, 0, 1, 0, 0, 0, 0},    {0, 0, 0, 2, 0, 0, 0, 100}, {0, 0, 1, 2, 0, 0, 0, 3},
        {0, 4, 0, 0, 997, 0, 0, 0},  {0, 4, 0, 0, 998, 0, 0, 100}, {1, 0, 0, 0, 0, 0, 5, 0},
        {1, 0, 1, 0, 0, 1, 0, 2},    {1, 0, 0, 0, 0, 2, 1, 0},    {2, 0, 1, 0, 0, 2, 2, 2},
    };
    // The save settings and both player infos outlive the fixture, so they are copied here and
    // written back after the last case.
    CSaveDataSet& save = GetSaveDataSet();
    const uint32_t keptType = save.gameSetting.record.vsModeType;
    BATTLE_PC_INFO& local = GetPcInfo(0);
    const BATTLE_PC_INFO keptLocal = local, keptOther = GetPcInfo(1);
    for (const auto& c : cases) {
        b.world.status.battleMode = c.battleMode;
        b.world.status.playKind = c.playKind;
        save.gameSetting.record.vsModeType = uint32_t(c.vsModeType);
        local.route.loaded = 1;
        local.route.count = 3;
        local.stageIndex = c.stageIndex;
        local.survivalWins = c.survivalWins;
        GetPcInfo(1 - c.winnerSlot).winCount = 0;
        GetPcInfo(c.winnerSlot).winCount = c.winnerWins;
        b.world.roundWins.Reset(1);
        StartRound();
        KnockOut(1 - c.winnerSlot);
        // Six steps reach the decided frame and no further, so the end kind must already be set
        // there and not later at the hand-off.
        for (int i = 0; i < kKoHoldFrames; ++i) RoundFlowStep();
        EXPECT_EQ(b.world.roundFlow.matchDecided, 1);
        EXPECT_EQ(b.world.roundFlow.matchEndKind, c.kind)
            << c.battleMode << " " << c.playKind << " " << c.winnerSlot << " " << c.stageIndex << " "
            << c.survivalWins << " " << c.vsModeType << " " << c.winnerWins;
    }
    save.gameSetting.record.vsModeType = keptType;
    local = keptLocal;
    GetPcInfo(1) = keptOther;
    b.world.status.battleMode = 0;
    b.world.status.playKind = 0;
}

// A won survival stage carries the local winner's health into the side's record, topped up by
// the seconds left (at most 100, each worth a hundredth of a fifth of the maximum) and a special
// finish, never above the maximum; its special gauge goes with it. Infinite time adds nothing.
TEST_F(RoundFlowTest, WonSurvivalStageCarriesHealthAndGauge)
{
    // One second is worth 10000 / 5 / 100 = 20 health. 1799 frames count as 30 seconds: 4000 + 600
    // = 4600. Finish type 2 adds another 1000 and type 3 another 2000. 35999 frames would be 600
    // seconds but stop at 100, which gives 4000 + 2000 = 6000. 9900 + 600 is cut to 10000.
    const struct {
        int32_t health, timeIndex, framesLeft, finishType, carried;
    } cases[] = {
        {4000, 1, 1799, 1, 4600},  {4000, 1, 1799, 2, 5600},   {4000, 1, 1799, 3, 6600},
        {4000, 1, 35999, 1, 6000}, {9900, 1, 1799, 1, 10000},  {10, BTL_TIMER::kNoLimit, 0, 1, 10},
    };
    BATTLE_PC_INFO& record = GetPcInfo(0);
    const BATTLE_PC_INFO kept = record;
    b.world.status.playKind = 4;
    for (const auto& c : cases) {
        // The value -7 cannot come from a carried health or gauge, so a record that was not
        // written is easy to tell from one that was.
        record.survivalWord1 = record.survivalWord2 = -7;
        StartRound();
        b.P(0).health = c.health;
        b.P(0).gauge.value = 15000;
        b.world.roundTimer.index = c.timeIndex;
        b.world.roundTimer.remaining = c.framesLeft;
        // Written directly because KnockOut would always store 1, and the finish type decides the
        // extra health.
        b.P(1).roundWords[1] = c.finishType;
        for (int i = 0; i < 3000 && b.world.roundFlow.state != kFlowWinnerCall; ++i) {
            for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
            RoundFlowStep();
        }
        ASSERT_EQ(b.world.roundFlow.state, kFlowWinnerCall);
        // The record is written by the first step inside the winner-call state, not by the step
        // that enters it, so one more step is needed.
        RoundFlowStep();
        EXPECT_EQ(record.survivalWord2, c.carried) << c.health << " " << c.framesLeft << " " << c.finishType;
        EXPECT_EQ(record.survivalWord1, 15000);
    }
    // A lost stage carries nothing.
    record.survivalWord1 = record.survivalWord2 = -7;
    StartRound();
    for (int i = 0; i < 3000 && b.world.roundFlow.state != kFlowWinnerCall; ++i) {
        KnockOut(0);
        for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
        RoundFlowStep();
    }
    RoundFlowStep();
    EXPECT_EQ(record.survivalWord2, -7);
    record = kept;
    b.world.status.playKind = 0;
}

TEST_F(RoundFlowTest, FlowFramesStopAtTheirCap)
{
    ROUND_FLOW_STATE& f = b.world.roundFlow;
    f.Enter(kFlowLessonMenuWait, 0);
    // The first step brings the counter to 65535 and the second must leave it there.
    f.flowFrames = 65534;
    RoundFlowStep();
    RoundFlowStep();
    EXPECT_EQ(f.flowFrames, 65535);
}

// Strength follows the elapsed share of the length: after 15 of 30 frames it is 255 * 15 / 30 =
// 127.5, cut to 127, and after 30 it is 255. The top byte of the colour is dropped, since the
// alpha is kept apart from it.
TEST_F(RoundFlowTest, FadeReachesFullStrengthOverItsLength)
{
    StartRoundFade(30, 0xFF123456u);
    const ROUND_FLOW_STATE& f = b.world.roundFlow;
    EXPECT_EQ(f.fadeColour, 0x123456);
    EXPECT_FALSE(IsRoundFadeDone());
    for (int i = 0; i < 15; ++i) StepRoundFade();
    EXPECT_EQ(f.fadeAlpha, 127);
    for (int i = 0; i < 15; ++i) StepRoundFade();
    EXPECT_EQ(f.fadeAlpha, 255);
    EXPECT_TRUE(IsRoundFadeDone());
    StartRoundFade(0, 0);
    StepRoundFade();
    EXPECT_TRUE(IsRoundFadeDone()) << "a fade of length 0 is full at once";
}

TEST_F(RoundFlowTest, ResultPanelCountsUpThroughItsSteps)
{
    StartResultPanel();
    const ROUND_FLOW_STATE& f = b.world.roundFlow;
    int frames = 0;
    while (f.panelStep != 999 && frames < 1000) {
        StepResultPanel();
        ++frames;
    }
    EXPECT_EQ(f.panelStep, 999);
    EXPECT_EQ(f.panelAlpha, 1.0f);
    EXPECT_EQ(f.panelProgress, 1000);
    // The parts add up to 257 frames, far below the loop's limit of 1000, so the limit cannot be
    // what ended the loop.
    EXPECT_EQ(frames, 16 + 60 + 120 + 60 + 1);
}

// Health of exactly 0 is refused; it has to be below 0. At -5 the knock-out is granted, the health
// is set back to 0 and the knock-out word becomes 1. That word is looked at before the health, so
// a further -5 answers 2.
TEST_F(RoundFlowTest, ForceKnockOutResults)
{
    PLAYER_DATA& p = b.P(1);
    p.health = 0;
    EXPECT_EQ(ForceKnockOut(p, false), 0) << "health 0 or more is no knock-out";
    p.health = -5;
    EXPECT_EQ(ForceKnockOut(p, false), 1);
    EXPECT_EQ(p.health, 0);
    EXPECT_EQ(p.roundWords[1], 1);
    p.health = -5;
    EXPECT_EQ(ForceKnockOut(p, false), 2) << "already knocked out";
    EXPECT_EQ(GetFirstKoFinishType(), 1);
}

// A hit that empties the health bar is a knock-out the round flow then decides.
TEST_F(RoundFlowTest, HitKoRequestGrantsTheKnockOut)
{
    PLAYER_DATA& target = b.P(1);
    // ForceKnockOut answers 0 for a health of 0, yet a hit that empties the bar exactly must still
    // knock out. The request grants it and leaves the health at 0.
    target.health = 0;
    EXPECT_TRUE(HitApplicationServices().RequestKo(target, b.P(0)));
    EXPECT_EQ(target.health, 0);
    EXPECT_FALSE(HitApplicationServices().RequestKo(target, b.P(0))) << "a second request finds it knocked out";
    for (int i = 0; i < kKoHoldFrames; ++i) RoundFlowStep();
    EXPECT_EQ(b.world.roundFlow.winnerSide, 0);
}

// Pins the byte layout. Integers are stored high byte first, so a small value shows in the last
// byte of its word: winType in bytes 0 to 3 is seen at 3, state in 40 to 43 at 43. panelAlpha is
// the exception and is copied in host order.
TEST_F(RoundFlowTest, StateImagesKeepTheirSizesAndOffsets)
{
    ROUND_FLOW_STATE f;
    f.winType = 2;
    f.state = 201;
    f.koDelay = 6;
    f.sideIsCpu[1] = 1;
    f.panelAlpha = 0.5f;
    f.panelProgress = 1000;
    std::array<uint8_t, ROUND_FLOW_STATE::kStateSize> image{};
    ASSERT_EQ(SaveRoundFlowState(f, image), 176u);
    EXPECT_EQ(image[3], 2);
    EXPECT_EQ(image[43], 201);
    EXPECT_EQ(image[119], 6);
    EXPECT_EQ(image[87], 0xFF) << "fadeKind -1";
    EXPECT_EQ(image[155], 1);
    float alpha = 0;
    std::memcpy(&alpha, &image[168], 4);
    EXPECT_EQ(alpha, 0.5f) << "host order";
    // The panel progress takes just two bytes, the last ones of the image.
    EXPECT_EQ(image[174] << 8 | image[175], 1000);
    ROUND_FLOW_STATE back;
    EXPECT_EQ(LoadRoundFlowState(back, image), 176u);
    EXPECT_EQ(back.sideIsCpu[1], 1);
    EXPECT_EQ(back.forcedWinner, -1);
    // One byte short of the full 176 is refused, and the result 0 tells the caller that nothing
    // was read.
    EXPECT_EQ(LoadRoundFlowState(back, std::span<const uint8_t>(image).first(175)), 0u);

    ROUND_WIN_RECORDS r;
    r.roundIndex = 3;
    r.extraRound = 1;
    r.history[0] = -1;
    r.side[1].count = 2;
    r.side[1].firstLoseRound = 1;
    std::array<uint8_t, ROUND_WIN_RECORDS::kStateSize> wins{};
    ASSERT_EQ(r.SaveState(wins), 183u);
    EXPECT_EQ(wins[3], 3);
    EXPECT_EQ(wins[4], 1);
    EXPECT_EQ(wins[21], 0xFF) << "history[0] after the four extra words";
    EXPECT_EQ(wins[122 + 3], 1) << "side 1 index";
    EXPECT_EQ(wins[122 + 11], 2) << "side 1 count";
    EXPECT_EQ(wins[182], 1) << "side 1 first-lose byte";
    ROUND_WIN_RECORDS loaded;
    EXPECT_EQ(loaded.LoadState(wins), 183u);
    EXPECT_EQ(loaded.history[0], -1);
    // Side 1 has room for ten marks, so a count of 11 would reach past them. The load has to check
    // this before it writes anything, as the old count of 2 must survive.
    wins[122 + 11] = 11;  // a count past the ten marks
    EXPECT_EQ(loaded.LoadState(wins), 0u);
    EXPECT_EQ(loaded.side[1].count, 2) << "a refused image changes nothing";
}

TEST_F(RoundFlowTest, WholeBattleImageCarriesTheRoundFlow)
{
    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames; ++i) RoundFlowStep();
    const std::vector<uint8_t> decided = b.world.SaveState();
    b.P(1).roundEndFlags |= 2;
    for (int i = 0; i < 50; ++i) RoundFlowStep();
    // Makes sure the flow has really moved on, so that the load below has something to undo.
    ASSERT_NE(b.world.roundFlow.state, kFlowFinishWait);
    ASSERT_TRUE(b.world.LoadState(decided));
    EXPECT_EQ(b.world.roundFlow.state, kFlowFinishWait);
    EXPECT_EQ(b.world.roundWins.side[0].count, 1);
    // Saving again must give the same bytes, which also covers what the test changed after the
    // first save, such as the round-end flag of fighter 1.
    EXPECT_EQ(b.world.SaveState(), decided);
}

TEST(RoundWinRecords, MarksCapAtTenAndDrawsMarkSidesNotAtMatchPoint)
{
    ROUND_WIN_RECORDS r;
    // Twenty wins are needed, so the twelve marks below stay short of the match and it is the cap
    // of ten that stops the count.
    r.Reset(20);
    for (int i = 0; i < 12; ++i) r.AddMark(0, i == 11 ? 9 : kWinMarkNormal);
    EXPECT_EQ(r.side[0].count, 10);

    r.Reset(2);
    r.PrepareRound(false);
    // Winner -1 stands for a draw. Neither side is at match point after the reset, so both get the
    // draw mark, and the history keeps the -1 for that round.
    r.RecordRoundResult(-1, 0, kWinMarkDraw, 1);
    EXPECT_EQ(r.side[0].marks[0], kWinMarkDraw);
    EXPECT_EQ(r.side[1].marks[0], kWinMarkDraw);
    EXPECT_EQ(r.history[0], -1);
}

// Preparing a training round after a won one clears the marks and sets the round index back to 0,
// but keeps the number of wins needed. The other rounds in these tests pass false and keep their
// marks.
TEST(RoundWinRecords, TrainingMarksRestartOnceASideHasWon)
{
    ROUND_WIN_RECORDS r;
    r.Reset(2);
    r.RecordRoundResult(1, kWinMarkNormal, 0, 2);
    r.roundIndex = 1;
    r.PrepareRound(true);
    EXPECT_EQ(r.side[1].count, 0);
    EXPECT_EQ(r.roundIndex, 0);
    EXPECT_EQ(r.side[1].toWin, 2);
}

} // namespace

namespace {

using namespace battletest;

// Collects the bookings and lets a test choose between offline play and a rollback session. In a
// session a booking must wait until the confirmed frame reaches its own; starting at 0, nothing is
// confirmed yet.
struct BookingSink : RecordingServices {
    std::vector<ROUND_BOOKING> booked;
    bool rollback = false;
    uint32_t confirmed = 0;
    void BookRoundResult(const ROUND_BOOKING& b) override { booked.push_back(b); }
    bool HasRollbackSession() override { return rollback; }
    uint32_t ConfirmedLogicFrame() override { return confirmed; }
};

class RoundBookingTest : public RoundFlowTest {
protected:
    BookingSink sink;
    // The base constructor has already connected its own services and started the round, so this
    // replaces them before the first step.
    RoundBookingTest() { b.world.ConnectServices(sink); }

    void LogicFrame()
    {
        // No full battle frame runs here, so both counters are moved on by hand, and before the
        // flow runs: a booking takes the match frame as its own, and that number is later compared
        // with the confirmed frame.
        ++b.world.status.logicFrames;
        ++b.world.matchFrame;
        RoundFlowFrame(true);
    }
};

TEST_F(RoundBookingTest, OfflineDecidedFrameBooksAtOnce)
{
    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames; ++i) LogicFrame();
    ASSERT_EQ(sink.booked.size(), 1u);
    EXPECT_EQ(sink.booked[0].winnerSide, 0);
    EXPECT_EQ(sink.booked[0].frame, b.world.matchFrame);
    EXPECT_EQ(sink.booked[0].marks[0], 1);
    // The decided state lasts for many frames, but the result may be booked once only.
    for (int i = 0; i < 20; ++i) LogicFrame();
    EXPECT_EQ(sink.booked.size(), 1u);
}

TEST_F(RoundBookingTest, RolledBackDecidedFrameBooksOnceWhenConfirmed)
{
    sink.rollback = true;
    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames - 1; ++i) LogicFrame();
    // Taken after five held frames. The knock-out delay is part of the image, so after loading it
    // a single frame is enough to decide the round again.
    const std::vector<uint8_t> before = b.world.SaveState();
    LogicFrame();  // the decided frame, not yet confirmed
    EXPECT_TRUE(sink.booked.empty());
    ASSERT_EQ(b.world.roundBookings.size(), 1u);

    ASSERT_TRUE(b.world.LoadState(before));  // the peer's input corrects that frame
    EXPECT_TRUE(b.world.roundBookings.empty()) << "a rolled-back decision books nothing";
    LogicFrame();  // re-simulated: decided again
    // Confirming exactly the decided frame is enough; the next frame then hands the booking over
    // and empties the queue.
    sink.confirmed = b.world.matchFrame;
    LogicFrame();
    EXPECT_EQ(sink.booked.size(), 1u);
    EXPECT_TRUE(b.world.roundBookings.empty());
}

TEST_F(RoundBookingTest, KnockOutRolledBackBeforeItsDecisionBooksNothing)
{
    sink.rollback = true;
    const std::vector<uint8_t> standing = b.world.SaveState();
    KnockOut(1);
    for (int i = 0; i < kKoHoldFrames; ++i) LogicFrame();
    ASSERT_TRUE(b.world.LoadState(standing));  // the knock-out never happened
    // With each possible frame confirmed, a booking that had survived the load would be handed
    // over in the frames below.
    sink.confirmed = UINT32_MAX;
    for (int i = 0; i < 10; ++i) LogicFrame();
    EXPECT_TRUE(sink.booked.empty());
    EXPECT_EQ(b.world.roundFlow.state, kFlowFighting);
}

} // namespace

namespace {

TEST_F(RoundFlowTest, TheCockpitSlidesAwayOnlyWhenTheMatchEnds)
{
    CBattleCockpit& c = BattleHud(b.world).cockpit;
    c.ShowImmediately(true);
    EXPECT_EQ(PlayRound({1}), 255) << "one round of two";
    EXPECT_NE(c.fadeState, 2) << "a round end keeps it";
    // Shown again so that the second round starts from the same display as the first, and the
    // slide-out can come from the match end alone.
    c.ShowImmediately(true);
    EXPECT_EQ(PlayRound({1}), 1);
    EXPECT_EQ(c.fadeState, 2) << b.world.roundFlow.endCommand << " " << b.world.roundFlow.winnerSide;
    EXPECT_EQ(c.slideFactor, 1.0f);
    EXPECT_EQ(c.GetSlideOffset(), 180) << "hidden and slid out";
}

}  // namespace

// A won score-attack round fills the winner's six bonus counters, lists them in the tally, adds
// their sum to the winner's points and waits in the tally state until the list has run (or a skip);
// other modes pass the tally state at once.
TEST_F(RoundFlowTest, ScoreAttackTallyListsTheRoundBonusesAndAddsThemToTheScore)
{
    struct Modes {
        int32_t battleMode, playKind;
        bool tally;
    };
    for (const Modes m : {Modes{0, 2, true}, Modes{3, 0, false}, Modes{0, 0, false}}) {
        SCOPED_TRACE(m.battleMode * 10 + m.playKind);
        b.world.status.battleMode = m.battleMode;
        b.world.status.playKind = m.playKind;
        b.world.roundBonus = {};
        // The points and the tally add up over rounds, so they are cleared for each case; the
        // tally also lies outside the fixture's world and may hold the list of another test.
        b.world.bonusPoints = {};
        GetBonusTally().Clear();
        StartRound();
        b.P(0).health = 5000;
        KnockOut(1);
        for (int i = 0; i < 2000 && b.world.roundFlow.state != kFlowScoreTally && b.world.roundFlow.state != kFlowResultWait; ++i) {
            for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
            RoundFlowStep();
        }
        const std::array<int64_t, 6>& bonus = b.world.roundBonus[0];
        // 5000 of 10000 health is 50 percent, and 50 * 20000 / 100 = 10000. The counters are
        // filled in the modes without a tally too; there they are just not listed or added to the
        // points. The perfect bonus stays 0 because the health is not full.
        EXPECT_EQ(bonus[CBattleWorld::kBonusHealth], 50 * 20000 / 100);
        EXPECT_EQ(bonus[CBattleWorld::kBonusPerfect], 0);
        int64_t sum = 0;
        for (int64_t v : bonus) sum += v;
        if (!m.tally) {
            RoundFlowStep();
            EXPECT_EQ(b.world.roundFlow.state, kFlowResultWait);
            EXPECT_EQ(GetBonusTally().active, 0);
            EXPECT_EQ(b.world.bonusPoints[0], 0);
            continue;
        }
        ASSERT_EQ(b.world.roundFlow.state, kFlowScoreTally);
        // The first step inside the tally state opens the list and adds the points. Entry 1 holds
        // the first bonus and the last entry the sum.
        RoundFlowStep();
        const BTL_BONUS_TALLY& t = GetBonusTally();
        EXPECT_EQ(t.active, 1);
        EXPECT_EQ(t.entries[1].value, bonus[0]);
        EXPECT_EQ(t.entries[size_t(t.count - 1)].value, sum);
        EXPECT_EQ(b.world.bonusPoints[0], sum);
        // The list runs with the drawing: until then the flow waits.
        for (int i = 0; i < 50; ++i) RoundFlowStep();
        EXPECT_EQ(b.world.roundFlow.state, kFlowScoreTally);
        // Runs the list by hand in place of the drawing, long enough for it to finish.
        for (int i = 0; i < 301; ++i) GetBonusTally().Update(nullptr);
        RoundFlowStep();
        EXPECT_EQ(b.world.roundFlow.state, kFlowResultWait);
        // A list that ran to its end leaves a wait of 120 frames, whereas a skipped one goes on
        // with 0.
        EXPECT_EQ(b.world.roundFlow.waitTimer, 120);
        EXPECT_EQ(b.world.bonusPoints[0], sum) << "added once";
    }
}

TEST_F(RoundFlowTest, ASkipLeavesTheScoreAttackTallyAtOnce)
{
    b.world.status.battleMode = 0;
    b.world.status.playKind = 2;
    GetBonusTally().Clear();
    KnockOut(1);
    for (int i = 0; i < 2000 && b.world.roundFlow.state != kFlowScoreTally; ++i) {
        for (int slot : {0, 1}) b.P(slot).roundEndFlags |= 2;
        RoundFlowStep();
    }
    ASSERT_EQ(b.world.roundFlow.state, kFlowScoreTally);
    // Lets the tally open its list before the button is pressed, so the skip has to break off a
    // list that is already running.
    RoundFlowStep();
    EXPECT_EQ(b.world.roundFlow.state, kFlowScoreTally);
    b.P(0).input.current = 1;
    RoundFlowStep();
    EXPECT_EQ(b.world.roundFlow.state, kFlowResultWait);
    EXPECT_EQ(b.world.roundFlow.waitTimer, 0);
}
