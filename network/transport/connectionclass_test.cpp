/*
 * Checks the path from a ping to a connection value against literal figures, first through the
 * pure latency functions, then through whole member records. The connection limit sits in one
 * shared match record, so the peer test sets it per scope. Pings are round trips in microseconds,
 * so dividing by 20 gives the one-way latency in units of 10 us.
 */
#include "network/transport/connectionclass.h"

#include <gtest/gtest.h>

#include "network/match/matchrecords.h"
#include "platform/sessions/sessionmember.h"

namespace {

CConnectSessionMember MemberWithPing(int32_t state, uint8_t hasPing, int32_t ping)
{
    CConnectSessionMember member;
    member.peerInfo.peerState = state;
    member.peerInfo.lineSpec.hasPing = hasPing;
    member.peerInfo.lineSpec.ping = ping;
    return member;
}

// `saved` is filled in the initialiser list, before the body overwrites the record. Nested scopes
// unwind in reverse, so each puts back what the one outside it had set.
struct LimitScope {
    explicit LimitScope(int32_t limit) : saved(GetLocalMemberRecord().connectionLimit) { GetLocalMemberRecord().connectionLimit = limit; }
    ~LimitScope() { GetLocalMemberRecord().connectionLimit = saved; }
    int32_t saved;
};

}  // namespace

TEST(ConnectionClass, ClassesValuesAndDelayLevels)
{
    struct Case {
        int32_t latency, connectionClass, value;
    };
    // Holds both sides of each class boundary, so a comparison off by one fails: 1599 is still
    // class 5, 1600 already class 4.
    const Case cases[] = {{0, 0, kUnplayableConnection}, {-5, 0, kUnplayableConnection}, {1, 5, 2},      {1599, 5, 2},
                          {1600, 4, 4},                  {3299, 4, 4},                   {3300, 3, 6},    {4999, 3, 6},
                          {5000, 2, 8},                  {8299, 2, 8},                   {8300, 1, kUnplayableConnection}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetConnectionClass(c.latency), c.connectionClass) << c.latency;
        EXPECT_EQ(GetConnectionValue(GetConnectionClass(c.latency)), c.value) << c.latency;
    }
    EXPECT_EQ(GetConnectionDelayLevel(667), 1);   // 800
    EXPECT_EQ(GetConnectionDelayLevel(668), 2);   // 801
    EXPECT_EQ(GetConnectionDelayLevel(13162), 10);  // 15794
    EXPECT_EQ(GetConnectionDelayLevel(13163), -1);  // 15795
    EXPECT_EQ(GetMaxConnectionLatency(), 15795);
    EXPECT_EQ(InputDelayForConnectionValue(2), 0);
    EXPECT_EQ(InputDelayForConnectionValue(8), 6);
    // Without the floor, 0 - 2 would wrap to 254 in the unsigned byte returned.
    EXPECT_EQ(InputDelayForConnectionValue(0), 0);
}

TEST(ConnectionClass, PeerEvaluationRoundsUpAndHonoursTheLimit)
{
    LimitScope limit(0);
    // 31,980 us: the menus' figure 1599 is class 5; the peer evaluation adds one unit (class 4).
    EXPECT_EQ(GetConnectionClass(31980 / 20), 5);
    EXPECT_EQ(GetPeerConnectionValue(MemberWithPing(1, 1, 31980)), 4);
    // A whole millisecond adds nothing: 32,000 us is 1600, class 4 either way; 31,000 is class 5.
    EXPECT_EQ(GetPeerConnectionValue(MemberWithPing(1, 1, 31000)), 2);
    // Not reachable or no ping yet: -1.
    EXPECT_EQ(GetPeerConnectionValue(MemberWithPing(2, 1, 20000)), -1);
    EXPECT_EQ(GetPeerConnectionValue(MemberWithPing(1, 0, 20000)), -1);
    // A huge ping is held at the largest latency: unplayable.
    EXPECT_EQ(GetPeerConnectionValue(MemberWithPing(1, 1, 2000000000)), kUnplayableConnection);

    // A ping of 0 is unplayable: refused under every limit 1-4, accepted with no limit.
    const CConnectSessionMember zero = MemberWithPing(1, 1, 0);
    EXPECT_EQ(GetAllowedPeerConnectionValue(zero), kUnplayableConnection);
    for (int32_t setting = 1; setting <= 4; ++setting) {
        LimitScope inner(setting);
        EXPECT_EQ(GetAllowedPeerConnectionValue(zero), -2) << setting;
        EXPECT_TRUE(IsConnectionValueAllowed(setting * 2));
        EXPECT_FALSE(IsConnectionValueAllowed(setting * 2 + 2));
    }
    LimitScope two(2);
    // Limit 2 allows values up to 4. A ping of 80,000 us is latency 4000, class 3, value 6, hence
    // refused; on an unreachable member the same ping gives -1, so reachability is reported ahead
    // of the limit.
    EXPECT_EQ(GetAllowedPeerConnectionValue(MemberWithPing(1, 1, 31980)), 4);
    EXPECT_EQ(GetAllowedPeerConnectionValue(MemberWithPing(1, 1, 80000)), -2);
    EXPECT_EQ(GetAllowedPeerConnectionValue(MemberWithPing(0, 1, 80000)), -1);
}
