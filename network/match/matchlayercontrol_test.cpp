/*
 * Checks the wait for an agreed start on both sides of the one-frame limit of 16666 microseconds.
 */
#include "network/match/matchlayercontrol.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncStart, WaitsUntilTheAgreedMomentIsLessThanAFrameAway)
{
    MatchLayerControl& control = GetMatchLayerControl();
    control.syncStartState = MatchLayerControl::kSyncNone;
    EXPECT_TRUE(WaitSyncStart()) << "no start set up: still waiting";

    AgreeSyncStart(200000);
    EXPECT_TRUE(WaitSyncStart()) << "200 ms away";
    EXPECT_EQ(control.syncStartState.load(), MatchLayerControl::kSyncAgreed);

    // 5000 is below the limit, so a single call sleeps about 5 ms and returns started.
    AgreeSyncStart(5000);
    EXPECT_FALSE(WaitSyncStart()) << "less than a frame left: slept out, started";
    EXPECT_EQ(control.syncStartState.load(), MatchLayerControl::kSyncStarted);
    EXPECT_FALSE(WaitSyncStart());
    // Put back for later users of the shared record.
    control.syncStartState = MatchLayerControl::kSyncNone;
}

}  // namespace
