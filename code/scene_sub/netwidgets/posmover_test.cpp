#include "code/scene_sub/netwidgets/posmover.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> RunMover(CPosMoverBase& mover)
{
    std::vector<float> positions;
    while (mover.Update()) positions.push_back(mover.position);
    return positions;
}

}  // namespace

TEST(PosMover, LinearMoveEndsOnTargetAndReportsItsLastFrame)
{
    CPosMover mover;
    EXPECT_EQ(mover.Start(0.0f, 100.0f, 4, 1.0f), PosMoverState::kForward);
    EXPECT_NEAR(mover.initialSpeed, 24.948f, 0.001f);
    const std::vector<float> forward = RunMover(mover);
    ASSERT_EQ(forward.size(), 4u);
    EXPECT_NEAR(forward[0], 24.948f, 0.001f);
    EXPECT_FLOAT_EQ(forward[3], 100.0f);
    EXPECT_EQ(mover.state, PosMoverState::kArrived);
    EXPECT_FALSE(mover.Update());
    EXPECT_TRUE(mover.IsDone());
}

TEST(PosMover, ReturnRetracesAndExitMirrorsPastTheTarget)
{
    CPowPosMover mover;
    mover.Start(0.0f, 200.0f, 7, 0.9f);
    const std::vector<float> forward = RunMover(mover);
    ASSERT_EQ(forward.size(), 7u);
    for (size_t i = 1; i < forward.size() - 1; ++i)
        EXPECT_LT(forward[i] - forward[i - 1], forward[i - 1] - (i >= 2 ? forward[i - 2] : 0.0f)) << i;
    EXPECT_FLOAT_EQ(forward.back(), 200.0f);

    mover.StartReturn();
    const std::vector<float> back = RunMover(mover);
    ASSERT_EQ(back.size(), 7u);
    // The way back starts on the target, where the last forward frame snapped to: it retraces the
    // forward positions up to that snap (the bisection's tolerance).
    for (size_t i = 0; i + 1 < back.size(); ++i) EXPECT_NEAR(back[i], forward[5 - i], 0.25f) << i;
    EXPECT_FLOAT_EQ(back.back(), 0.0f);
    EXPECT_EQ(mover.state, PosMoverState::kIdle);

    mover.StartExit();
    const std::vector<float> out = RunMover(mover);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_GT(out[0], 200.0f);
    EXPECT_FLOAT_EQ(out.back(), 400.0f);
}

TEST(PosMover, EdgeStartsAndRuleSets)
{
    // start = target: a move of length 0 counts as negative and ends on the target.
    CPosMover still;
    still.Start(50.0f, 50.0f, 4, 1.0f);
    EXPECT_NEAR(still.initialSpeed, -0.08f, 0.01f);
    EXPECT_FLOAT_EQ(RunMover(still).back(), 50.0f);

    // Beyond the bisection's reach: the speed ends near 10000 and the last frame snaps.
    CPosMover far;
    far.Start(0.0f, 1.0e6f, 2, 1.0f);
    EXPECT_NEAR(far.initialSpeed, 10000.0f, 0.1f);
    EXPECT_FLOAT_EQ(RunMover(far).back(), 1.0e6f);

    // Not animated: finished at once on the target, and so is every later move.
    CPowPosMover off;
    off.animate = false;
    EXPECT_EQ(off.Start(0.0f, 10.0f, 5, 0.9f), PosMoverState::kIdle);
    EXPECT_FLOAT_EQ(off.position, 10.0f);
    off.StartReturn();
    EXPECT_EQ(off.state, PosMoverState::kIdle);
    EXPECT_FLOAT_EQ(off.speed, 0.0f);
    EXPECT_FLOAT_EQ(off.position, 10.0f);

    // A count of 0 frames takes one frame instead of never ending.
    CNetworkMenuCommonMover zero;
    zero.Start(0.0f, 30.0f, 0, 0.9f);
    EXPECT_TRUE(zero.Update());
    EXPECT_EQ(zero.state, PosMoverState::kArrived);
    EXPECT_FLOAT_EQ(zero.position, 30.0f);

    // The sharper rule sets still land exactly on the target.
    CNetworkMenuMatchingDialogMover dialog;
    dialog.Start(-300.0f, 0.0f, 5, 0.9f);
    EXPECT_FLOAT_EQ(RunMover(dialog).back(), 0.0f);
}

TEST(PosMover, RestartFromCurrentNearTheTargetTakesOneFrame)
{
    CPosMover mover;
    mover.Start(0.0f, 100.0f, 5, 1.0f);
    RunMover(mover);
    mover.position = 99.5f;
    mover.RestartFromCurrent(true, false);
    EXPECT_TRUE(mover.Update());
    EXPECT_EQ(mover.state, PosMoverState::kArrived);
    EXPECT_FLOAT_EQ(mover.position, 100.0f);
}

TEST(DestinationMover, StepsAlphaAndTheWayBack)
{
    CDestinationMover mover;
    mover.Start(0, 10, 4);
    const int forward[4][2] = {{3, 63}, {6, 126}, {8, 189}, {10, 255}};
    for (const auto& [position, alpha] : forward) {
        mover.Update();
        EXPECT_EQ(mover.position, position);
        EXPECT_EQ(mover.alpha, alpha);
    }
    EXPECT_EQ(mover.state, CDestinationMover::State::kAtEnd);
    mover.StartReturn();
    const int back[4][2] = {{7, 192}, {4, 129}, {2, 66}, {0, 0}};
    for (const auto& [position, alpha] : back) {
        mover.Update();
        EXPECT_EQ(mover.position, position);
        EXPECT_EQ(mover.alpha, alpha);
    }
    EXPECT_EQ(mover.state, CDestinationMover::State::kBackAtStart);

    // Shorter than the frame count: stands on the start until the last frame.
    mover.Start(0, 3, 4);
    std::vector<int> short_;
    for (int i = 0; i < 4; ++i) {
        mover.Update();
        short_.push_back(mover.position);
    }
    EXPECT_EQ(short_, (std::vector<int>{0, 0, 0, 3}));

    // A count of 0 frames arrives on the first update.
    mover.Start(5, -5, 0);
    mover.Update();
    EXPECT_EQ(mover.state, CDestinationMover::State::kAtEnd);
    EXPECT_EQ(mover.position, -5);
}

TEST(PointMover, EasesThenKeepsFivePixelsAFrame)
{
    CPointMover mover;
    mover.SetPosition(0, 0);
    mover.MoveTo(100, 0);
    std::vector<float> steps;
    float last = 0.0f;
    while (mover.state == CPointMover::State::kMoving && steps.size() < 100) {
        mover.Update();
        steps.push_back(mover.x - last);
        last = mover.x;
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_NEAR(steps[0], 10.0f, 1e-4f);
    EXPECT_NEAR(steps[1], 9.0f, 1e-4f);
    EXPECT_NEAR(steps[2], 8.1f, 1e-4f);
    EXPECT_FLOAT_EQ(mover.x, 100.0f);
    EXPECT_EQ(mover.state, CPointMover::State::kArrived);
    // Once the eased step falls below 5 every further step but the snapping last one is 5.
    EXPECT_NEAR(steps[steps.size() - 2], 5.0f, 1e-4f);
    EXPECT_LE(steps.back(), 5.0f + 1e-4f);
}

TEST(NetworkFadePanel, OpensShowsAndClosesOnRequest)
{
    CNetworkFadePanel panel;
    panel.Open();
    for (int i = 0; i < 7; ++i) panel.Update();
    EXPECT_EQ(panel.state, NetworkPanelPhase::kShown);
    EXPECT_FLOAT_EQ(panel.alpha.position, 255.0f);
    panel.Update();
    EXPECT_EQ(panel.state, NetworkPanelPhase::kShown);
    panel.RequestClose();
    panel.Update();
    EXPECT_EQ(panel.state, NetworkPanelPhase::kClosing);
    for (int i = 0; i < 7; ++i) panel.Update();
    EXPECT_EQ(panel.state, NetworkPanelPhase::kClosed);
    EXPECT_FALSE(panel.visible);
    EXPECT_FLOAT_EQ(panel.alpha.position, 0.0f);
}
