// The room as the battle screens read it when a room battle begins.
#include "network/room/roombattle.h"

#include <gtest/gtest.h>

#include "network/rollback/rollbacksetup.h"
#include "network/testing/roomloopback.h"

namespace {

TEST(RoomBattleViews, TheRollbackSetUpReadsThePlayOrderAndTheMembersRecords)
{
    // Owner 0 fights member 1; member 2 queues to play, member 3 is away; member 4 left the
    // session, so its record can no longer be read.
    RoomLoopback::Install(0, 0, {0, 1, 2, 3, 4, -1, -1, -1, -1});
    CNetworkRoom& room = GetNetworkRoom();
    room.Order().SetSlotStatus(2, true, false, false);
    room.Order().SetSlotStatus(3, false, true, false);
    ASSERT_TRUE(room.Row(4).InUse());
    CSessionAccountEntry left;
    left.accountId = RoomLoopback::kFirstAccount + 4;
    ASSERT_TRUE(MatchMembers().RemoveMember(left));
    StartRoomBattle();

    const RollbackRoomView& view = GetRollbackRoomView();
    EXPECT_EQ(view.count, 5);
    EXPECT_EQ(view.localMember, 0);
    EXPECT_EQ(view.owner, 0);
    EXPECT_EQ(view.PositionOf(2), 2);
    EXPECT_EQ(view.order[5], RollbackRoomView::kNone);
    EXPECT_EQ(view.slotStatus[2], CRoomMatchOrder::kStatusQueued);
    EXPECT_EQ(view.slotStatus[3], CRoomMatchOrder::kStatusAway);
    EXPECT_TRUE(view.members[1].readable);
    EXPECT_EQ(view.members[1].storeId, RoomLoopback::kFirstAccount + 1);
    EXPECT_FALSE(view.members[4].readable);
    EXPECT_FALSE(view.members[5].readable);
    uint8_t address[16];
    EXPECT_TRUE(room.GetRoomMemberAddress(1, address));
    EXPECT_FALSE(room.GetRoomMemberAddress(4, address));
    EXPECT_FALSE(room.GetRoomMemberAddress(9, address));

    // Leaving the room empties the view.
    RoomLoopback::Uninstall();
    EXPECT_EQ(GetRollbackRoomView().count, 0);
}

}  // namespace
