// The arcade-training clock's step: the fast-forward levels, the versus-screen hold, the end at 0
// and the time text.
#include "code/btlfunc/info/matchwaitpanel.h"

#include <gtest/gtest.h>

#include "code/btlfunc/info/btlpcinfo.h"

namespace {

// The scene ids the panel is stepped in.
constexpr int32_t kSceneBattle = 1, kSceneWinDemo = 12, kSceneVersusLoad = 15;

MATCH_WAIT_PANEL Clock(int32_t frames)
{
    MATCH_WAIT_PANEL p;
    p.remainingFrames = p.maximumFrames = frames;
    p.running = 1;
    return p;
}

TEST(MatchWaitPanel, TimeTextRoundsUp)
{
    EXPECT_EQ(MatchWaitTimeText(61), "Time 00:02");
    EXPECT_EQ(MatchWaitTimeText(60), "Time 00:01");
    EXPECT_EQ(MatchWaitTimeText(0), "Time 00:00");
    EXPECT_EQ(MatchWaitTimeText(600 * 60), "Time 10:00");
}

TEST(MatchWaitPanel, HoldingTheButtonsSpeedsTheClockUpInFourSteps)
{
    MATCH_WAIT_PANEL p = Clock(1000000);
    std::vector<int32_t> steps;
    for (int frame = 1; frame <= 302; ++frame) {
        const int32_t before = p.remainingFrames;
        StepMatchWaitPanel(p, kSceneBattle, false, true);
        steps.push_back(before - p.remainingFrames);
    }
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[59], 1);
    EXPECT_EQ(steps[60], 20);
    EXPECT_EQ(steps[179], 20);
    EXPECT_EQ(steps[180], 60);
    EXPECT_EQ(steps[299], 60);
    EXPECT_EQ(steps[300], 180);
    EXPECT_EQ(p.words[1], 3) << "speed level";
    const int32_t before = p.remainingFrames;
    StepMatchWaitPanel(p, kSceneBattle, false, false);
    EXPECT_EQ(before - p.remainingFrames, 1) << "a release returns to one frame";
    EXPECT_EQ(p.words[1], 0);
    EXPECT_EQ(p.words[0], 0);
}

TEST(MatchWaitPanel, EndsAtZeroAndStopsTheFightersInTheSameFrame)
{
    MATCH_WAIT_PANEL p = Clock(100);
    p.words[0] = 400;  // a long hold: 180 a frame
    EXPECT_TRUE(StepMatchWaitPanel(p, kSceneBattle, false, true));
    EXPECT_EQ(p.remainingFrames, 0);
    MATCH_WAIT_PANEL q = Clock(1);
    EXPECT_FALSE(StepMatchWaitPanel(q, kSceneBattle, false, false));
    EXPECT_EQ(q.remainingFrames, 0);
    EXPECT_TRUE(StepMatchWaitPanel(q, kSceneBattle, false, false)) << "at 0 the fighters stay stopped";
    // A joined challenger holds the clock; the win demo does not count.
    MATCH_WAIT_PANEL r = Clock(50);
    EXPECT_FALSE(StepMatchWaitPanel(r, kSceneBattle, true, false));
    EXPECT_FALSE(StepMatchWaitPanel(r, kSceneWinDemo, false, false));
    EXPECT_EQ(r.remainingFrames, 50);
}

TEST(MatchWaitPanel, TheFirstVersusScreenAfterAStartHolds)
{
    MATCH_WAIT_PANEL p = Clock(1000);
    StepMatchWaitPanel(p, kSceneVersusLoad, false, false);
    EXPECT_EQ(p.running, 255);
    EXPECT_EQ(p.remainingFrames, 1000);
    StepMatchWaitPanel(p, kSceneVersusLoad, false, false);
    EXPECT_EQ(p.remainingFrames, 1000) << "still held on the same screen";
    StepMatchWaitPanel(p, kSceneBattle, false, false);
    EXPECT_EQ(p.running, 0);
    EXPECT_EQ(p.remainingFrames, 999);
    StepMatchWaitPanel(p, kSceneVersusLoad, false, false);
    EXPECT_EQ(p.remainingFrames, 998) << "a later versus screen counts";
}

}  // namespace
