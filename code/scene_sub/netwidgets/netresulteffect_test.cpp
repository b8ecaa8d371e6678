/*
 * Drives result records through start, update, hide, restart and release, and checks part states,
 * the countdown and the shared animations. The sets are function-static and outlive a test, so
 * tests that need them hold a fixture that loads and releases them, and the first test relies on
 * none being loaded.
 */
#include "code/scene_sub/netwidgets/netresulteffect.h"

#include <gtest/gtest.h>

#include "code/panimanager/pani_frame.h"

namespace {

// Loads both sets for one test and releases them at its end, so that they do not stay loaded for
// the next one. The destructor's body runs before data is destroyed, so the sets are released
// while the data they were built on still exists.
struct ResultEffectSets {
    CPaniData data;
    ResultEffectSets()
    {
        LoadNetworkWinEffect(&data);
        LoadNetworkLoseEffect(&data);
    }
    ~ResultEffectSets()
    {
        ReleaseNetworkWinEffect();
        ReleaseNetworkLoseEffect();
    }
};

}  // namespace

TEST(NetworkResultEffect, StartBeforeTheSetsLoadLeavesTheRecordCleared)
{
    CNetworkResultEffect effect;
    effect.Start(NetworkResultKind::kWin, 0, 912);
    EXPECT_EQ(effect.kind, NetworkResultKind::kWin);
    EXPECT_EQ(effect.win.state, NetworkResultPartState::kIdle);
    // An x of 0 shows that the part returned before it took its position.
    EXPECT_EQ(effect.win.x, 0);
    effect.Update();
    effect.Draw();
    EXPECT_EQ(effect.win.state, NetworkResultPartState::kIdle) << "nothing steps without the set";
    EXPECT_FALSE(effect.IsDone());
}

TEST(NetworkResultEffect, FinishesOnTheEightiethUpdate)
{
    ResultEffectSets sets;
    for (const NetworkResultKind kind : {NetworkResultKind::kWin, NetworkResultKind::kLose}) {
        CNetworkResultEffect effect;
        effect.Start(kind, 1, 1012);
        CNetworkResultEffectPart& part = kind == NetworkResultKind::kWin ? effect.win : effect.lose;
        EXPECT_EQ(part.state, NetworkResultPartState::kPlaying);
        EXPECT_EQ(part.x, 1012);
        EXPECT_EQ(part.y, 478);
        EXPECT_EQ(part.layer, 62);
        // Runs 79 updates, which leave framesLeft at 80 - 79 = 1: the part still plays, and the
        // next update finishes it.
        for (int i = 1; i < 80; ++i) effect.Update();
        EXPECT_EQ(part.state, NetworkResultPartState::kPlaying) << int(kind);
        EXPECT_FALSE(effect.IsDone());
        effect.Update();
        EXPECT_EQ(part.state, NetworkResultPartState::kFinished) << int(kind);
        effect.Update();
        EXPECT_EQ(part.state, NetworkResultPartState::kFinished);
        EXPECT_TRUE(effect.IsDone());
        // The win mark goes on stepping its held frame; the lose mark stops.
        EXPECT_EQ(part.framesLeft, kind == NetworkResultKind::kWin ? -1 : 0);
    }
}

TEST(NetworkResultEffect, OtherKindsAndHiddenMarks)
{
    ResultEffectSets sets;
    CNetworkResultEffect effect;
    effect.Start(NetworkResultKind::kNone, 0, 912);
    EXPECT_EQ(effect.win.state, NetworkResultPartState::kIdle);
    EXPECT_EQ(effect.lose.state, NetworkResultPartState::kIdle);
    EXPECT_TRUE(effect.IsDone()) << "only a started part is waited for";

    effect.Start(NetworkResultKind::kWin, 0, 912);
    CNetworkResultEffect::Hide(NetworkResultKind::kWin, 0);
    // A restart shows the mark again.
    effect.win.Restart(true);
    EXPECT_EQ(effect.win.state, NetworkResultPartState::kPlaying);
    // The fixture's destructor releases the win set a second time, which does nothing because the
    // loaded flag is already down.
    ReleaseNetworkWinEffect();
    EXPECT_FALSE(IsNetworkWinEffectLoaded());
    effect.Start(NetworkResultKind::kWin, 0, 912);
    EXPECT_EQ(effect.win.state, NetworkResultPartState::kIdle) << "released sets start nothing";
}

// The room's new pairing rewinds every seat's mark: a mark held on its last frame plays from its
// first again, and a hidden one stays hidden.
TEST(NetworkResultEffect, ARestartRewindsEveryMarkAndKeepsItsVisibility)
{
    ResultEffectSets sets;
    CNetworkResultEffect win;
    CNetworkResultEffect lose;
    win.Start(NetworkResultKind::kWin, 0, 912);
    lose.Start(NetworkResultKind::kLose, 1, 1012);
    // Start shows the mark, so the hiding has to come after it; the GetView check further down
    // relies on this order.
    CNetworkResultEffect::Hide(NetworkResultKind::kLose, 1);
    // Seventy updates move both animations off their first frame but stay below 80, so the lose
    // part is still playing and being stepped.
    for (int i = 0; i < 70; ++i) {
        win.Update();
        lose.Update();
    }
    const CPaniData_Anime* winMain = NetworkResultEffectMain(NetworkResultKind::kWin, 0);
    const CPaniData_Anime* loseMain = NetworkResultEffectMain(NetworkResultKind::kLose, 1);
    ASSERT_NE(winMain, nullptr);
    ASSERT_NE(loseMain, nullptr);
    EXPECT_GT(winMain->index, 0);
    EXPECT_GT(loseMain->index, 0);
    RestartNetworkResultEffects();
    EXPECT_EQ(winMain->index, 0);
    EXPECT_EQ(loseMain->index, 0);
    EXPECT_EQ(winMain->GetView(), 1);
    EXPECT_EQ(loseMain->GetView(), 0);
    EXPECT_EQ(winMain->GetX(), 912);
    EXPECT_EQ(loseMain->GetX(), 1012);
    EXPECT_EQ(winMain->GetY(), 478);
    ReleaseNetworkWinEffect();
    EXPECT_EQ(NetworkResultEffectMain(NetworkResultKind::kWin, 0), nullptr);
    RestartNetworkResultEffects();  // nothing loaded: nothing to rewind
}
