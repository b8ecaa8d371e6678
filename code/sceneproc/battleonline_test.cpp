/*
 * Books the same decided match twice, first as a local battle and then as a network battle, and
 * reads the series wins to see whether the report went through.
 */
#include "code/sceneproc/battleonline.h"

#include <gtest/gtest.h>

#include "code/btlfunc/btlglobals.h"
#include "code/btlfunc/btlmatchend.h"
#include "code/btlfunc/btlroundflow.h"
#include "network/matchsession.h"

namespace {

// A decided online match reaches the match layer's result report through the battle's online link.
TEST(BattleOnlineLink, DecidedOnlineMatchReachesTheResultReport)
{
    CBattleWorld world;
    CBattleScope scope{world};
    ConnectBattleOnline(world);
    MatchSession& s = GetMatchSession();
    {
        // The inner block ends the lock as soon as the reset is done, so it is not held while the
        // bookings run.
        std::lock_guard lock(MatchMutex());
        ResetMatchState();
    }
    s.seriesWins[0] = s.seriesWins[1] = 0;

    ROUND_BOOKING b;
    b.battleMode = 1;
    b.winnerSide = 1;
    b.matchDecided = 1;
    b.sideChara = {3, 4};
    ApplyMatchEndBooking(b);
    EXPECT_EQ(s.seriesWins[1], 0) << "not a network battle: nothing is reported";

    s.onlineMode = 1;
    s.matchKind = 1;
    s.stream.localSide = 0;
    s.stream.SetNetworkBattle();
    EXPECT_TRUE(world.Services().online->IsNetworkBattle());
    EXPECT_EQ(world.Services().online->LobbyKind(), 1);
    ApplyMatchEndBooking(b);
    EXPECT_EQ(s.seriesWins[1], 1);

    // The match session outlives this test's world, so its changed fields are put back for later
    // tests.
    s.stream.ClearNetworkBattle();
    s.stream.localSide = -1;
    s.onlineMode = s.matchKind = 0;
    s.seriesWins[1] = 0;
}

}  // namespace
