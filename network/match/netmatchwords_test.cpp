// The online state queries and the deferred queue's capacity.
#include "network/match/netmatchwords.h"

#include "network/match/matchsession.h"

#include <gtest/gtest.h>

// Each row sets the session, the stream and the room words, then checks the queries against that
// one state. A second part follows the room words alone.
TEST(NetMatchWords, OnlineQueriesByKindSideAndSession)
{
    // Inputs come first, then the expected answers; remote1 is the answer for side 1.
    struct Case {
        uint8_t online;
        int32_t kind, subKind, localSide;
        uint8_t connected, room;
        bool rank, player, sub1, sub2, spectator, remote1, running;
    };
    // The first row keeps kind 1 and sub-kind 1 while offline, so it fails if a rank query skips
    // the network-battle flag. The rows with local side -1 and 0 for kind 2 separate a watcher
    // from a player.
    const Case cases[] = {
        {0, 1, 1, 0, 1, 0, false, false, false, false, false, false, false},
        {0, 0, 0, 0, 1, 1, false, false, false, false, false, false, true},   // offline room, connected
        {1, 1, 1, 0, 1, 0, true, false, true, false, false, true, false},
        {1, 1, 2, 0, 0, 0, true, false, false, true, false, true, false},
        {1, 2, 0, -1, 1, 0, false, true, false, false, true, true, true},
        {1, 2, 0, 0, 0, 0, false, true, false, false, false, true, false},  // session not connected
    };
    for (const Case& c : cases) {
        // As the online match set-up leaves the session and its stream.
        MatchSession& session = GetMatchSession();
        if (c.online != 0) session.stream.SetNetworkBattle();
        else session.stream.ClearNetworkBattle();
        session.onlineMode = c.kind;
        session.matchKind = c.subKind;
        session.stream.localSide = c.localSide;
        // With remote side 1 in every row, side 1 is remote whenever the match is online, while
        // side 0 is remote only for a watcher.
        session.stream.remoteSide = 1;
        NetMatchWords& w = GetNetMatchWords();
        // Starts from default words, so nothing set for the previous row reaches this one.
        w = NetMatchWords{};
        w.sessionConnected = c.connected;
        w.roomJoined = c.room;
        EXPECT_EQ(IsOnlineBattle(), c.online != 0);
        EXPECT_EQ(IsRankMatch(), c.rank) << int(c.online) << " " << c.kind;
        EXPECT_EQ(IsPlayerMatch(), c.player) << int(c.online) << " " << c.kind;
        EXPECT_EQ(IsRankMatchSubKind1(), c.sub1) << c.subKind;
        EXPECT_EQ(IsRankMatchSubKind2(), c.sub2) << c.subKind;
        EXPECT_EQ(IsOnlineSpectator(), c.spectator) << c.localSide;
        EXPECT_EQ(IsRemoteSide(1), c.remote1) << int(c.online);
        EXPECT_EQ(IsRemoteSide(0), c.spectator) << "side 0 only counts for a watcher";
        EXPECT_EQ(IsNetBattleRunning(), c.running) << int(c.online) << " " << c.kind << " " << int(c.connected);
    }
    // Three room states in turn: not joined, joined and waiting, joined with a match running. Only
    // the middle one gives true.
    NetMatchWords& w = GetNetMatchWords();
    w = NetMatchWords{};
    EXPECT_FALSE(IsInRoomWithoutMatch());
    w.roomJoined = 1;
    EXPECT_TRUE(IsInRoomWithoutMatch());
    w.roomMatchRunning = 1;
    EXPECT_FALSE(IsInRoomWithoutMatch());
    // The words and the session outlive this test, so both go back to an idle state for whatever
    // runs next.
    GetNetMatchWords() = NetMatchWords{};
    MatchSession& session = GetMatchSession();
    session.stream.ClearNetworkBattle();
    session.onlineMode = session.matchKind = 0;
    session.stream.localSide = session.stream.remoteSide = -1;
}
