// A player-match room of three game copies from joining on, each copy driven from boot with its own
// pads: the owner creates "ROOM B"; the second and the third copy find it and join, each admitted
// on a row of its own with the owner on row 0, and every copy sees the full room. The third leaves
// again by cancel and the leave question, and the owner's member table and play order drop it. The
// second member goes to training from the extra menu and comes back into the room; the owner
// counts it away (its training request reached the owner), then back.
#include <gtest/gtest.h>

#include <string>

#include "code/main/gamecopies_scenario_fixture.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "network/room/networkroom.h"

namespace {

class RoomMatchCopy : public GameCopyScenario {
protected:
    static CNetworkRoom& Room() { return GetNetworkRoom(); }

    // The rows of the room's member table that hold a member.
    static int32_t MembersInTable()
    {
        int32_t count = 0;
        for (const RoomMemberEntry& member : GetPlayerMatchSessionRecord().members)
            if (member.kind == RoomMemberEntry::kMember) ++count;
        return count;
    }
    // Every copy sees the full room: three members, the owner on row 0, this copy on its own row.
    void SeesTheFullRoom(int32_t localRow)
    {
        ASSERT_TRUE(RunUntilLoaded([] { return MembersInTable() == 3; }))
            << "members " << MembersInTable() << " room " << Room().State() << " capacity " << Room().Capacity()
            << " order " << Room().Order().Count() << " room size rule " << GetCurrentRoomSettings().rules[0];
        EXPECT_EQ(Room().LocalIndex(), localRow);
        EXPECT_EQ(Room().OwnerIndex(), 0);
        for (int32_t row = 0; row < 3; ++row) {
            EXPECT_EQ(GetPlayerMatchSessionRecord().members[size_t(row)].kind, RoomMemberEntry::kMember) << row;
            EXPECT_EQ(GetPlayerMatchSessionRecord().members[size_t(row)].local, row == localRow ? 1 : 0) << row;
        }
    }
};

TEST_F(RoomMatchCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomFromBoot("ROOM B"));
    Mark("room open");

    AwaitMark("Second", "in room");
    AwaitMark("Third", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheFullRoom(0));
    Mark("saw all");

    // The third member leaves: its row goes from the owner's table, the room goes on.
    AwaitMark("Third", "left");
    EXPECT_TRUE(RunUntilLoaded([] { return MembersInTable() == 2; }))
        << "members " << MembersInTable();
    EXPECT_NE(GetPlayerMatchSessionRecord().members[2].kind, RoomMemberEntry::kMember);
    EXPECT_EQ(Room().Order().OrderPosition(2), -1) << "the play order dropped the third member";
    EXPECT_EQ(Room().State(), RoomState::kInRoom);
    Mark("third gone");

    // The second member trains: while it is away its row is busy and its seat counts it away; back
    // in the room it is counted again.
    AwaitMark("Second", "training");
    EXPECT_TRUE(RunUntilLoaded([] { return Room().Row(1).activityA != 0; }))
        << "the second member's training request (119) reached the owner";
    EXPECT_EQ(Room().Order().SlotStatus(Room().Order().OrderPosition(1)), CRoomMatchOrder::kStatusAwayEntry);
    Mark("saw training");
    AwaitMark("Second", "back");
    EXPECT_TRUE(RunUntilLoaded([] { return Room().Row(1).activityA == 0; }))
        << "the second member's return (122) reached the owner";
    EXPECT_NE(Room().Order().SlotStatus(Room().Order().OrderPosition(1)), CRoomMatchOrder::kStatusAwayEntry);
    Mark("saw back");

    Mark("done");
    AwaitMark("Second", "done");
}

TEST_F(RoomMatchCopy, DISABLED_Second)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM B"));
    Mark("in room");
    AwaitMark("Owner", "saw all");
    ASSERT_NO_FATAL_FAILURE(SeesTheFullRoom(1));
    Mark("saw all");

    AwaitMark("Owner", "third gone");
    // Training from the room: the owner acknowledges the request, the member leaves for the
    // character select with the way back armed and comes back into the room through "Online".
    ASSERT_NO_FATAL_FAILURE(ChooseTheExtraMenusTraining());
    EXPECT_EQ(Room().Flags().inTraining, 1);
    EXPECT_EQ(GetOnlineMenuReturnRecord().active, 1);
    Mark("training");
    AwaitMark("Owner", "saw training");
    ASSERT_NO_FATAL_FAILURE(BackToOnlineThroughTheMainMenu());
    ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
    EXPECT_EQ(Room().Flags().inTraining, 0);
    EXPECT_EQ(Room().State(), RoomState::kInRoom);
    Mark("back");
    AwaitMark("Owner", "saw back");

    Mark("done");
    AwaitMark("Owner", "done");
}

TEST_F(RoomMatchCopy, DISABLED_Third)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Second", "in room");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM B"));
    Mark("in room");
    AwaitMark("Owner", "saw all");
    ASSERT_NO_FATAL_FAILURE(SeesTheFullRoom(2));
    EXPECT_EQ(Room().Order().OrderPosition(2), 2) << "the third member queues";
    AwaitMark("Second", "saw all");

    // Cancel asks whether to leave the room (73); yes leaves it.
    Press(host::kPadB);
    ASSERT_TRUE(RunUntil([] { return Dialog() == 73 && IsNetworkDialogFullyOpen(); }, 300))
        << "dialog " << Dialog() << " room " << Room().State();
    // The room is left once the storefront's worker has left its lobby.
    ASSERT_TRUE(RunUntilLoaded([&] {
        if (Dialog() == 73 && IsNetworkDialogFullyOpen()) Press(host::kPadA);
        return RoomController().State() != CPlayerMatchController::kStateInRoom;
    }))
        << "room " << Room().State() << " dialog " << Dialog();
    EXPECT_TRUE(Room().State() == RoomState::kClosed || Room().State() == RoomState::kIdle) << Room().State();
    Mark("left");
    AwaitMark("Owner", "third gone");
}

// The meeting: the service and the three copies.
TEST(RoomMatchCopies, ThreeJoinOneTrainsAndComesBackOneLeaves)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomMatchCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomMatchCopy", "Second", "second member"));
    ASSERT_TRUE(meeting.Start("RoomMatchCopy", "Third", "third member"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
