/*
 * Runs the pattern player on a synthetic battle and checks what a pattern or frame change applies,
 * how frames last, loop, jump and end, and how move requests, timed overrides and the loop guard
 * behave. Each test builds its own SyntheticBattle, so serials, overrides and moves do not carry
 * over. Where script events matter, a ScriptedHost logs them in call order as "Event:id" text,
 * which the test counts. The expected numbers depend on the synthetic patterns.
 */
#include "code/btlfunc/objects/btlpattern.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"

namespace {

using namespace battletest;

// Steps first and records afterwards, so the first entry is the state after one battle frame, not
// the one ChangePattern left behind.
std::string Trace(CHARA_DATA& o, int frames)
{
    std::string s;
    for (int i = 0; i < frames; ++i) {
        Chara_FrameUpdate(o);
        if (i) s += ' ';
        s += std::to_string(o.player.pattern) + "." + std::to_string(o.player.frame);
    }
    return s;
}

TEST(PatternPlayback, FramesChangeLoopJumpAndEnd)
{
    struct Case {
        const char* name;
        int pattern;
        const char* trace;  // pattern.frame after each battle frame
    };
    // A run of equal entries is a frame's duration: "0.0" three times, then "0.1" three times.
    // Pattern 1 reaches 1.2 on the fifth battle frame and stays there. After the jump from pattern
    // 3, 0.0 again lasts its full three frames.
    const Case cases[] = {
        {"frames last their duration and the pattern loops back",
         0, "0.0 0.0 0.0 0.1 0.1 0.1 0.0 0.0 0.0 0.1"},
        {"an attack plays through and stops on its end frame",
         1, "1.0 1.0 1.1 1.1 1.2 1.2 1.2 1.2"},
        {"an end-code jump enters another pattern",
         3, "3.0 3.0 0.0 0.0 0.0 0.1"},
    };
    for (const Case& c : cases) {
        SyntheticBattle b;
        chara::ChangePattern(b.P(0), c.pattern, 0);
        // Each entry has three characters plus a separator, so n entries make 4n - 1 characters:
        // 39 give (39 + 1) / 4 = 10 frames. This holds only for one-digit pattern and frame
        // numbers.
        const int frames = int((std::string(c.trace).size() + 1) / 4);
        EXPECT_EQ(Trace(b.P(0), frames), c.trace) << c.name;
    }
}

TEST(PatternPlayback, PatternEndRunsFinalizeOnce)
{
    SyntheticBattle b;
    ScriptedHost host;
    b.world.SetScriptHost(&host);
    PLAYER_DATA& p = b.P(0);
    p.currentMove.name = "Mv_Attack";
    chara::ChangePattern(p, 1, 0);
    // Pattern 1 enters its end frame on the fifth step, so eight steps run on past the end and
    // would show a repeated Finalize.
    Trace(p, 8);
    EXPECT_EQ(p.currentMove.words[kMoveFinalizeWord], kFinalized);
    const auto finalizes = std::count(host.events.begin(), host.events.end(), "Finalize:1");
    // This also secures the search below: with no Finalize logged, fin would be the end of the log
    // and the last check would pass on an empty range.
    EXPECT_EQ(finalizes, 1);
    // FrameUpdate runs only while the move is not finalized.
    const auto fin = std::find(host.events.begin(), host.events.end(), "Finalize:1");
    EXPECT_GT(std::count(host.events.begin(), fin, "FrameUpdate:1"), 0);
    EXPECT_EQ(std::count(fin, host.events.end(), "FrameUpdate:1"), 0);
}

TEST(PatternPlayback, FrameEntryAppliesTheFrame)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    const int16_t serialBefore = b.world.nextAttackSerial;
    // A leftover contact bit, so that the zero checked below shows the entry of an attack frame
    // cleared it.
    p.contactFlags = 0x2000;
    chara::ChangePattern(p, 1, 0);
    EXPECT_EQ(p.changeKind, 0) << "the frame's commands ran at its start and cleared the mark";
    EXPECT_EQ(p.hitsLeft, 1);
    EXPECT_EQ(p.attackSerial, serialBefore);  // the attack takes the counter, which then counts on
    EXPECT_EQ(b.world.nextAttackSerial, int16_t(serialBefore + 1));
    EXPECT_EQ(p.contactFlags, 0u);
    EXPECT_EQ(p.attackBoxMark, 1);
    EXPECT_EQ(p.hurtBoxMark, 1);
    ASSERT_NE(p.currentFrame, nullptr);
    EXPECT_EQ(p.currentFrame, b.data->Frame(1, 0));

    // A frame without an attack hit count keeps the running attack and its contact.
    p.contactFlags = 0x2000;
    chara::ChangePattern(p, -1, 1);
    EXPECT_EQ(p.attackSerial, serialBefore);
    EXPECT_EQ(p.contactFlags, 0x2000u);
    EXPECT_EQ(p.attackBoxMark, 0);
}

TEST(PatternPlayback, ChangePatternCases)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);

    // Every pattern start takes a new serial, also for the same pattern.
    chara::ChangePattern(p, 0, 0);
    const int32_t first = p.player.reserved;
    chara::ChangePattern(p, 0, 0);
    EXPECT_NE(p.player.reserved, first);

    // (-1, -1) only restarts the frame timer.
    Chara_FrameUpdate(p);
    ASSERT_GT(p.player.ticks, 0);
    p.changeKind = 0;
    const int32_t serial = p.player.reserved;
    chara::ChangePattern(p, -1, -1);
    EXPECT_EQ(p.player.ticks, 0);
    EXPECT_EQ(p.changeKind, 0);
    EXPECT_EQ(p.player.reserved, serial);

    // Numbers outside the table go back to pattern 0, frame 0.
    for (const auto& [pattern, frame] : {std::pair{999, 0}, std::pair{5000, 3}, std::pair{1, 40}, std::pair{7, 0}}) {
        chara::ChangePattern(p, pattern, frame);
        EXPECT_EQ(p.player.frame, 0) << pattern << "." << frame;
        // Only a bad pattern number leads to pattern 0. A bad frame in a valid pattern keeps the
        // pattern, so (1, 40) ends as 1.0 and (999, 0) as 0.0.
        EXPECT_EQ(p.player.pattern, pattern == 1 ? 1 : 0) << pattern << "." << frame;
        EXPECT_NE(p.currentFrame, nullptr);
    }
}

TEST(PatternPlayback, UnsettledPlaybackIsStoppedByTheGuard)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    chara::ChangePattern(p, 2, 0);
    Chara_FrameUpdate(p);
    // A fighter is offered the neutral move; the playback of this frame ended.
    EXPECT_EQ(p.pendingMove.name, "Mv_Neutral");
    EXPECT_EQ(p.frameUpdatePasses, 1);
}

TEST(PatternPlayback, UpdateEventThatKeepsRequestingMovesEnds)
{
    SyntheticBattle b;
    ScriptedHost host;
    // Each "Update" leaves a new request behind, so the event loop never runs out of moves by
    // itself and the count below is exactly the guard's limit.
    host.onEvent = [](CHARA_DATA& o, std::string_view event) {
        if (event == "Update") chara::RequestMove(o, "Mv_Again", 0);
    };
    b.world.SetScriptHost(&host);
    PLAYER_DATA& p = b.P(0);
    chara::RequestMove(p, "Mv_Start", 0);
    EXPECT_TRUE(chara::RunUpdateEvent(p, true));
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "Update:1"), kLoopGuardPasses);
}

TEST(PatternPlayback, MoveRequestsFollowPriority)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    // A pending request gives way to one of equal or higher priority: 4 is refused against 5,
    // while a second 5 replaces the first.
    EXPECT_TRUE(chara::RequestMove(p, "Mv_High", 5));
    EXPECT_FALSE(chara::RequestMove(p, "Mv_Low", 4));
    EXPECT_TRUE(chara::RequestMove(p, "Mv_Same", 5));
    EXPECT_EQ(p.pendingMove.name, "Mv_Same");
    EXPECT_TRUE(chara::StartPendingMove(p));
    EXPECT_EQ(p.currentMove.name, "Mv_Same");
    EXPECT_TRUE(p.pendingMove.name.empty());
    EXPECT_FALSE(chara::StartPendingMove(p));
    // Hit stop holds the move change unless a delay runs.
    chara::RequestMove(p, "Mv_Next", 0);
    p.hitStop = 3;
    // The held request stays pending, which is why the second call can take the same "Mv_Next"
    // once the delay is set.
    EXPECT_FALSE(chara::RunUpdateEvent(p, true));
    p.hitStopDelay = 1;
    EXPECT_TRUE(chara::RunUpdateEvent(p, true));
}

TEST(PatternPlayback, TimedOverridesCountDownAndClearByMask)
{
    SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    // The braces hold value, extra, clear mask and frames left. Two ticks run moveable1 out but
    // leave posStatus 7 of its 9 frames and superArmour 3 of its 5, so those two end through their
    // masks and not through time.
    p.overrides.moveable1 = {0, 7, kClearFlagChangeFrame, 2};
    p.overrides.superArmour = {1, 0, kClearFlagChangePattern, 5};
    p.overrides.posStatus = {1, 0, kClearFlagChangeMv, 9};
    chara::UpdatePosStateFromFrame(p);
    EXPECT_EQ(p.PositionState(), 1);
    EXPECT_FALSE(chara::IsMoveAble(p));
    chara::TickOverrides(p);
    EXPECT_EQ(p.overrides.moveable1.frames, 1);
    chara::TickOverrides(p);
    EXPECT_EQ(p.overrides.moveable1.extra, 0u);
    EXPECT_TRUE(chara::IsMoveAble(p));  // the frame's move-able byte again
    chara::ClearOverrides(p, kClearFlagChangeMv);
    EXPECT_FALSE(p.overrides.posStatus.Active());
    // UpdatePosStateFromFrame is not called again here: clearing the override is enough to bring
    // the frame's own state back.
    EXPECT_EQ(p.PositionState(), 0);
    EXPECT_TRUE(p.overrides.superArmour.Active());
    chara::ChangePattern(p, 1, 0);  // a pattern start clears mask 4
    EXPECT_FALSE(p.overrides.superArmour.Active());
}

TEST(PatternPlayback, AttackSerialsTakenAtFrameEntryNeverZero)
{
    // The frame entry and StartAttack share one rule: the attack takes the counter, the counter
    // counts on and skips 0.
    const struct { int16_t counter, taken, next; } cases[] = {
        {7, 7, 8}, {-1, -1, 1}, {0, 1, 2},  // -1 is 65535; a counter holding 0 hands out 1
    };
    for (const auto& c : cases) {
        SyntheticBattle b;
        b.world.nextAttackSerial = c.counter;
        chara::ChangePattern(b.P(0), 1, 0);
        EXPECT_EQ(b.P(0).attackSerial, c.taken) << c.counter;
        EXPECT_EQ(b.world.nextAttackSerial, c.next) << c.counter;
    }
}

TEST(PatternPlayback, NamelessEffectIsErasedWhenItsPatternEnds)
{
    // Pattern 5: two frames, the second ends the pattern.
    const auto data = MakeData({{0, {FrameDef{3, 1}}}, {5, {FrameDef{1, 1}, FrameDef{1, 3}}}});
    SyntheticBattle b;
    ScriptedHost host;
    b.world.SetScriptHost(&host);
    PL_EFFECT* e = SpawnEffect(b.world, b.P(0), data.get(), 5, false);
    ASSERT_NE(e, nullptr);
    const ObjectId id = e->id;
    // The pattern lasts two frames, so four steps are ample. The loop stops once inUse falls to 0,
    // so an erased effect is not stepped again.
    for (int frame = 0; frame < 4 && e->inUse; ++frame) Chara_FrameUpdate(*e);
    EXPECT_EQ(e->inUse, 0);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "Finalize:" + std::to_string(id)), 0);
    // The pool hands the slot out again.
    b.world.effectCursor = 0;
    EXPECT_EQ(b.world.AcquireEffect(), e);
    b.world.SetScriptHost(nullptr);
}

} // namespace
