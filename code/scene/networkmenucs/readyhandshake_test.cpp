// The ready handshakes: who marks what, what goes on the wire, and when the wait ends.
#include "code/scene/networkmenucs/readyhandshake.h"

#include <gtest/gtest.h>

#include "network/match/matchsession.h"
#include "network/testing/roomloopback.h"
#include "network/transport/reliablechannel.h"

namespace {

using SentMessages = std::vector<std::vector<uint8_t>>;

class RoomReady : public ::testing::Test {
protected:
    // Members 0 and 1 fight, member 2 watches.
    void Enter(int32_t local)
    {
        RoomLoopback::Install(0, local, {0, 1, 2, -1, -1, -1, -1, -1, -1});
        RoomReadyHandshake().Start();
    }
    void TearDown() override
    {
        RoomReadyHandshake().Reset();
        RoomLoopback::Uninstall();
    }
};

TEST_F(RoomReady, TheGuestAnnouncesAndTheHostAnswersInNetworkByteOrder)
{
    CRoomReadyHandshake& h = RoomReadyHandshake();
    // The guest (position 1): marks itself and tells position 0 with 00 97.
    Enter(1);
    EXPECT_TRUE(h.StepWait(1)) << "started, not yet sent";
    h.StepSend(1);
    EXPECT_EQ(h.state, ReadyHandshakeState::kOwnMarkSet);
    EXPECT_EQ(GetNetworkRoom().Flags().secondToFirst, 1);
    EXPECT_EQ(RoomLoopback::TakeSent(0), (SentMessages{{0x00, 0x97}}));
    EXPECT_TRUE(h.StepWait(1));
    h.StepSend(1);
    EXPECT_TRUE(RoomLoopback::TakeSent(0).empty()) << "the send step runs once";
    RoomLoopback::Deliver(0, RoomTestMessage(152));
    UpdateRoom();
    EXPECT_FALSE(h.StepWait(1));
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(RoomLoopback::TakeSentWithoutProfiles(0).empty()) << "the guest sends no go";

    // The host (position 0): a guest mark that came before the wait is kept; the go is 00 98.
    Enter(0);
    h.StepSend(0);
    EXPECT_EQ(GetNetworkRoom().Flags().firstToSecond, 1);
    EXPECT_TRUE(RoomLoopback::TakeSent(1).empty());
    EXPECT_TRUE(h.StepWait(0));
    RoomLoopback::Deliver(1, RoomTestMessage(151));
    UpdateRoom();
    EXPECT_FALSE(h.StepWait(0));
    EXPECT_EQ(RoomLoopback::TakeSent(1), (SentMessages{{0x00, 0x98}}));
}

TEST_F(RoomReady, AGuestOutsidePositionOneMarksItselfAndSendsNothing)
{
    CRoomReadyHandshake& h = RoomReadyHandshake();
    Enter(2);
    h.StepSend(1);
    EXPECT_EQ(h.state, ReadyHandshakeState::kOwnMarkSet);
    EXPECT_EQ(GetNetworkRoom().Flags().secondToFirst, 1);
    for (int32_t member = 0; member < 3; ++member) EXPECT_TRUE(RoomLoopback::TakeSent(member).empty());
    // A host outside position 0 ends once both marks are set, without a go.
    GetNetworkRoom().Flags().firstToSecond = 1;
    EXPECT_FALSE(h.StepWait(0));
    EXPECT_TRUE(h.IsDone());
    for (int32_t member = 0; member < 3; ++member) EXPECT_TRUE(RoomLoopback::TakeSent(member).empty());
}

TEST(MatchReady, RolesSetTheirOwnMarkAndANegativeRoleEndsAtOnce)
{
    CReliableChannel::InitAllRings();
    CMatchReadyHandshake& h = MatchReadyHandshake();
    MatchSession& s = GetMatchSession();
    h.Start();
    h.StepSend(0);
    EXPECT_EQ(s.startBarrier[0], 1);
    EXPECT_EQ(s.startBarrier[1], 0);
    EXPECT_TRUE(h.StepWait(0));
    // The guest's 178 arrives through the match channel's receiver, which sets the guest mark.
    s.startBarrier[1] = 1;
    EXPECT_FALSE(h.StepWait(0));
    EXPECT_TRUE(h.IsDone());

    h.Start();
    EXPECT_EQ(s.startBarrier[0], 0) << "a start clears both marks";
    h.StepSend(-1);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(s.startBarrier[0] + s.startBarrier[1], 0);
    EXPECT_FALSE(h.StepWait(-1));
    h.Reset();
    GetMatchChannel().Reset();
}

}  // namespace
