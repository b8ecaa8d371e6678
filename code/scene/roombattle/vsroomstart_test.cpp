// The versus screen's end of loading in a room battle. The room menus that start a room battle are
// not built yet: each case enters the room as its joining sequence leaves it (owner 0, members 0
// and 1 fighting, member 2 watching) and plays the other members through the room's link.
#include "code/scene/roombattle/vsroomstart.h"

#include <gtest/gtest.h>

#include "code/scene/matchprep/vsload.h"
#include "network/match/matchlayercontrol.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/testing/roomloopback.h"

namespace {

class RoomVsStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        MatchSession& s = GetMatchSession();
        oldMode = s.onlineMode;
        oldBattle = s.stream.networkBattle;
        s.onlineMode = 2;
        s.stream.networkBattle = 1;
    }
    void TearDown() override
    {
        MatchSession& s = GetMatchSession();
        s.onlineMode = oldMode;
        s.stream.networkBattle = oldBattle;
        ResetVsOnlineStart();
        RoomLoopback::Uninstall();
    }
    // Enters the room as `local` with the match the room has started (room state 21) and the
    // versus screen entered.
    void Enter(int32_t local)
    {
        RoomLoopback::Install(0, local, {0, 1, 2, -1, -1, -1, -1, -1, -1});
        GetNetworkRoom().SetState(RoomState::kMatchStarting);
        ResetVsOnlineStart();
        PrepareRoomVersus();
    }
    // The other members (played by the test) reach the battle start barrier, phase 5.
    static void OthersReachBarrier(int32_t local)
    {
        for (int32_t member = 0; member < 3; ++member)
            if (member != local) RoomLoopback::Deliver(member, RoomTestMessage(1, {{2, 5}, {2, 0}}));
    }
    int32_t oldMode = 0;
    uint8_t oldBattle = 0;
};

TEST_F(RoomVsStart, TheFightersExchangeTheirLoadedMarksBeforeTheBattleStarts)
{
    // The second fighter: announces itself with 151 and waits for the first fighter's 152.
    Enter(1);
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kMatchStarted);
    EXPECT_TRUE(RoomLoopback::TakeSent(0).empty()) << "only the first fighter reports the entry";
    EXPECT_EQ(VsOnlineStartAnswer(), 0);
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kBattleBarrier) << "loaded: the room's battle start barrier";
    UpdateRoom();
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kBattleBarrier) << "the owner has not passed the barrier";
    EXPECT_EQ(RoomLoopback::TakeSentWithoutProfiles(0), (std::vector<std::vector<uint8_t>>{RoomTestMessage(1, {{2, 5}, {2, 0}})}))
        << "the member reports phase 5";
    EXPECT_EQ(VsOnlineStartAnswer(), 0) << "the battle sides are not set";
    OthersReachBarrier(1);
    UpdateRoom();
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kInBattle);
    EXPECT_EQ(GetMatchStream().closing, 1) << "the battle sides set the match's closing flag";
    EXPECT_EQ(VsOnlineStartAnswer(), 0);
    EXPECT_EQ(RoomLoopback::TakeSentWithoutProfiles(0), (std::vector<std::vector<uint8_t>>{RoomTestMessage(151)}));
    EXPECT_EQ(VsOnlineStartAnswer(), 0) << "mark A is missing";
    RoomLoopback::Deliver(2, RoomTestMessage(152));
    UpdateRoom();
    EXPECT_EQ(VsOnlineStartAnswer(), 0) << "mark A from a spectator does not count";
    RoomLoopback::Deliver(0, RoomTestMessage(152));
    UpdateRoom();
    EXPECT_EQ(VsOnlineStartAnswer(), 1);
    EXPECT_TRUE(RoomLoopback::TakeSent(0).empty()) << "151 is sent once";

    // The first fighter: reports the entry to the owner (itself), waits for 151, then sends 152.
    Enter(0);
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kMatchStarted);
    GetNetworkRoom().Flags().startRequested = 1;
    VsOnlineStartAnswer();
    UpdateRoom();
    OthersReachBarrier(0);
    UpdateRoom();
    EXPECT_EQ(GetNetworkRoom().Flags().startRequested, 0) << "the owner read its first fighter's 134";
    EXPECT_EQ(VsOnlineStartAnswer(), 0);
    EXPECT_EQ(GetNetworkRoom().Flags().firstToSecond, 1);
    RoomLoopback::Deliver(1, RoomTestMessage(151));
    UpdateRoom();
    EXPECT_EQ(VsOnlineStartAnswer(), 1);
    EXPECT_EQ(RoomLoopback::TakeSentNumbers(1), (std::vector<int32_t>{1, 152})) << "the barrier's pass, then the mark";

    // A spectator has nothing to agree on.
    Enter(2);
    VsOnlineStartAnswer();
    UpdateRoom();
    OthersReachBarrier(2);
    UpdateRoom();
    EXPECT_EQ(VsOnlineStartAnswer(), 1);
    EXPECT_EQ(RoomLoopback::TakeSentWithoutProfiles(0), (std::vector<std::vector<uint8_t>>{RoomTestMessage(1, {{2, 5}, {2, 0}})}))
        << "only the barrier's phase report";
    EXPECT_TRUE(RoomLoopback::TakeSent(1).empty());
}

TEST_F(RoomVsStart, TheRoomMenuStartsAtOnceAndOtherStatesWait)
{
    Enter(1);
    GetNetworkMenuState().roomMenuMark = 1;
    EXPECT_EQ(VsOnlineStartAnswer(), 1);
    GetNetworkMenuState().roomMenuMark = 0;
    GetNetworkRoom().SetState(RoomState::kInRoom);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(VsOnlineStartAnswer(), 0);
    // The battle's data loaded: the room's in-battle mark, unless the room menu keeps its own.
    MarkRoomBattleLoaded();
    EXPECT_EQ(GetNetworkMenuState().inBattleMark, 1);
    GetNetworkMenuState().inBattleMark = 0;
    GetNetworkMenuState().roomMenuMark = 1;
    MarkRoomBattleLoaded();
    EXPECT_EQ(GetNetworkMenuState().inBattleMark, 0);
    // Outside a room a player match starts at once.
    ResetRoom();
    EXPECT_EQ(VsOnlineStartAnswer(), 1);
}

// The room holds its mutex while it resets or starts the match session, which takes the match
// mutex; the versus screen's answer passes the room's barrier under the room mutex, so it must not
// hold the match mutex then. A ThreadSanitizer build reports the two orders as a potential deadlock.
TEST_F(RoomVsStart, TheAnswerTakesTheRoomMutexWithoutHoldingTheMatchMutex)
{
    Enter(1);
    EXPECT_EQ(VsOnlineStartAnswer(), 0);
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kBattleBarrier) << "the answer passed the room's barrier";
    GetNetworkRoom().RequestRoomReentry();
    EXPECT_EQ(GetNetworkRoom().State(), RoomState::kReentering) << "the room reset the match session on its way back";
}

}  // namespace
