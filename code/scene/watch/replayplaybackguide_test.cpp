/*
 * Checks which button tags the guide's two lines hold as pause, slow motion, fast forward, block
 * count and pause screen change.
 */
#include "code/scene/watch/replayplaybackguide.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/replay/replaycontrol.h"

namespace {

using namespace battletest;

TEST(ReplayGuide, TheLinesFollowTheControlsState)
{
    SyntheticBattle b;
    CReplayControl& control = BattleReplayControl();
    control.Init();
    control.mode = CReplayControl::kModePlayback;
    control.replay.EnsureBlockCount(1);
    CReplaySeekControl& seek = GetReplaySeekControl();
    seek.Reset();
    struct Case {
        bool paused, slow, fast, nextRound, pauseScreen;
        std::string second;
    };
    // The labels are empty here, so play and pause or on and off look alike; the cases tell apart
    // only which tags appear. The last one has a next round too, yet the pause screen still
    // empties the line.
    const Case cases[] = {
        {false, false, false, false, false, "%OK% %DPAD_L% %DPAD_R% %L1% %R1% %L2%"},
        {true, true, false, true, false, "%OK% %DPAD_L% %DPAD_R% %L1% %R1% %L2% %R2%"},
        {false, false, true, true, true, ""},
    };
    for (const Case& c : cases) {
        seek.pauseState = c.paused ? CReplaySeekControl::kPaused : CReplaySeekControl::kPlaying;
        seek.SetSlowMotion(c.slow);
        seek.SetFastForward(c.fast);
        control.replay.EnsureBlockCount(c.nextRound ? 2 : 1);
        b.world.g.PauseFlag = c.pauseScreen ? 1 : 0;
        std::string first, second;
        BuildReplayGuideLines(first, second);
        EXPECT_EQ(first, "%SQUARE% %TRIANGLE%") << "no system strings are loaded: the tags remain";
        EXPECT_EQ(second, c.second);
    }
    // Both controls are reached through accessors and outlive the test, so they are put back for
    // whatever runs next.
    seek.Reset();
    control.Init();
}

}  // namespace
