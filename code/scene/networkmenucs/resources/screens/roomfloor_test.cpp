#include "code/scene/networkmenucs/resources/screens/roomfloor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

void Member(CPlayerMatchRoomFloor& floor, int32_t row, int32_t place, int32_t queue, int32_t seat, bool queued = false,
            int32_t chara = -1)
{
    floor.SetMember(false, chara, 0, 0, queued, CNetworkCharaRecord{}, row, place, queue, seat);
}

float Distance(float ax, float ay, float bx, float by)
{
    return std::hypot(bx - ax, by - ay);
}

}  // namespace

// A member walks from seat 10 to seat 2: a tenth of the distance first, then 0.9 of the last step
// but never under 5 pixels, and it stops exactly on the seat.
TEST(RoomFloor, AWalkSlowsByANinthNeverBelowFivePixelsAndStopsOnTheSeat)
{
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    Member(floor, 3, 4, -1, 10);
    ASSERT_EQ(int(floor.Member(3).position.x), 83);
    floor.MoveMember(3, 4, -1, 2, false);
    std::array<bool, kRoomFloorMembers> ready{};
    float x = floor.Member(3).position.x, y = floor.Member(3).position.y;
    floor.Step(ready, CRoomSideEntries{});
    float step = Distance(x, y, floor.Member(3).position.x, floor.Member(3).position.y);
    EXPECT_NEAR(step, 56.6f, 0.1f);
    for (int f = 0; f < 200 && floor.Member(3).position.state == CPointMover::State::kMoving; ++f) {
        x = floor.Member(3).position.x, y = floor.Member(3).position.y;
        floor.Step(ready, CRoomSideEntries{});
        const float next = Distance(x, y, floor.Member(3).position.x, floor.Member(3).position.y);
        if (floor.Member(3).position.state == CPointMover::State::kMoving) EXPECT_NEAR(next, std::max(5.0f, step * 0.9f), 0.01f);
        step = next;
    }
    EXPECT_EQ(floor.Member(3).position.x, 640.0f);
    EXPECT_EQ(floor.Member(3).position.y, 483.0f);
    EXPECT_FALSE(floor.Member(3).facingLeft) << "it walked right";
}

// Members are drawn by their y: one walking from a seat behind another member to a seat below it
// passes in front of that member on its way.
TEST(RoomFloor, AMemberWalkingDownPassesInFrontOfAStandingMember)
{
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    Member(floor, 0, 2, -1, 4);  // stands at y 458
    Member(floor, 1, 3, -1, 5);  // at y 377, behind it
    auto drawnBefore = [&](int32_t first, int32_t second) {
        const std::array<int32_t, kRoomFloorMembers> order = floor.MemberDrawOrder();
        return std::find(order.begin(), order.end(), first) < std::find(order.begin(), order.end(), second);
    };
    EXPECT_TRUE(drawnBefore(1, 0)) << "the member behind is drawn first";
    floor.MoveMember(1, 3, -1, 2, false);  // down to y 483
    std::array<bool, kRoomFloorMembers> ready{};
    bool passed = false;
    for (int f = 0; f < 200 && floor.Member(1).position.state == CPointMover::State::kMoving; ++f) {
        floor.Step(ready, CRoomSideEntries{});
        const bool inFront = floor.Member(1).position.y > floor.Member(0).position.y;
        EXPECT_EQ(drawnBefore(0, 1), inFront) << "frame " << f << " y " << floor.Member(1).position.y;
        passed = passed || inFront;
    }
    EXPECT_TRUE(passed);
    EXPECT_TRUE(drawnBefore(0, 1)) << "standing below, it is drawn last";
}

TEST(RoomFloor, QueuedMembersStandFromTheLastSeatBackwards)
{
    EXPECT_EQ(RoomQueuePosition(0).x, 83);
    EXPECT_EQ(RoomQueuePosition(8).x, 640);
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    Member(floor, 2, 3, 1, 4, true);
    EXPECT_EQ(floor.Member(2).state, CRoomMemberToken::kToMirror);
    EXPECT_EQ(int(floor.Member(2).position.x), RoomSeatPosition(9).x);

    // Leaving the queue for a seat walks the member there.
    floor.MoveMember(2, 3, -1, 4, false);
    EXPECT_EQ(floor.Member(2).state, CRoomMemberToken::kToPoint);
    EXPECT_EQ(floor.Member(2).pointIndex, 4);
    std::array<bool, kRoomFloorMembers> ready{};
    for (int f = 0; f < 200 && floor.Member(2).position.state == CPointMover::State::kMoving; ++f) floor.Step(ready, CRoomSideEntries{});
    EXPECT_EQ(floor.Member(2).X(), RoomSeatPosition(4).x);
    EXPECT_EQ(floor.Member(2).Y(), RoomSeatPosition(4).y);
}

// Fighter requests: one made while the place is empty waits for the place, the last one wins; a
// pending request on an empty place is dropped by the apply; moving a place without the queue flag
// keeps its state, with it the place stands again.
TEST(RoomFloor, FighterRequestsWaitForThePlaceAndTheLastOneWins)
{
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    floor.RequestFighter(0, 3);
    floor.RequestFighter(0, 2);
    EXPECT_EQ(floor.PendingRequest(0), 2);
    Member(floor, 0, 0, -1, 0);
    EXPECT_EQ(floor.PendingRequest(0), 0);
    EXPECT_EQ(floor.Fighter(0).motionState, 2) << "the last request applied by the filling";
    EXPECT_EQ(int(floor.Fighter(0).position.x), 784);
    EXPECT_EQ(int(floor.Fighter(0).position.y), 575);

    floor.MoveMember(1, 0, -1, 0, false);
    EXPECT_EQ(floor.Fighter(0).value, 1);
    EXPECT_EQ(floor.Fighter(0).motionState, 2) << "a move without the queue flag keeps the state";
    floor.MoveMember(1, 0, 0, 0, true);
    EXPECT_EQ(floor.Fighter(0).idle, 1) << "the queue flag set";
    EXPECT_EQ(floor.Fighter(0).motionState, 1);

    floor.RequestFighter(1, 4);
    EXPECT_FALSE(floor.ApplyPendingFighterRequest(1)) << "an empty place drops its request";
    EXPECT_EQ(floor.PendingRequest(1), 0);
    EXPECT_FALSE(floor.ApplyPendingFighterRequest(5));
}

TEST(RoomFloor, NothingChangesWhileTheRoomFadesInAndHostileNumbersAreIgnored)
{
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    floor.SetMember(true, -1, 0, 0, false, CNetworkCharaRecord{}, 0, 0, -1, 0);
    EXPECT_FALSE(floor.Member(0).shown);
    const struct {
        int32_t row, place, queue, seat, chara;
    } hostile[] = {{9, 2, -1, 2, -1}, {0, 2, -1, 11, -1}, {0, -2, -1, 2, -1}, {0, 2, 9, 2, -1}, {0, 2, -1, 2, 100}};
    for (const auto& h : hostile) {
        floor.SetMember(false, h.chara, 0, 0, false, CNetworkCharaRecord{}, h.row, h.place, h.queue, h.seat);
        floor.MoveMember(h.row, h.place, h.queue, h.seat, false);
    }
    for (int32_t row = 0; row < kRoomFloorMembers; ++row) EXPECT_FALSE(floor.Member(row).shown) << row;
}

// A member's icon, flashes and side label: the icon shows the character with the avatar mark, a
// newcomer flashes in at its seat, a ready member arms the ready flash for its fighter place, the
// label slides in once the room reports the member's fighter place, and a member who leaves flashes
// out where it stood.
TEST(RoomFloor, MembersCarryTheirIconFlashesAndSideLabel)
{
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    floor.SetMember(false, 7, 0, 1, false, CNetworkCharaRecord{}, 0, 0, -1, 2);
    const CRoomMemberToken& m = floor.Member(0);
    EXPECT_EQ(m.iconPart.icon, 7);
    EXPECT_TRUE(m.iconPart.owner);
    EXPECT_TRUE(m.iconPart.entrance.active) << "the first member arrives with a flash";
    EXPECT_EQ(m.iconPart.entrance.x, RoomSeatPosition(2).x);
    EXPECT_EQ(m.iconPart.entrance.y, RoomSeatPosition(2).y);

    floor.SetReady(0, 1, true);
    EXPECT_TRUE(m.readyEffect.loaded);
    EXPECT_EQ(m.readyEffect.side, 1);
    floor.SetReady(0, 1, false);
    EXPECT_FALSE(m.ready);
    EXPECT_TRUE(m.readyEffect.loaded) << "the flash stays armed for the next ready";

    std::array<bool, kRoomFloorMembers> ready{};
    CRoomSideEntries room;
    floor.Step(ready, room);
    EXPECT_EQ(m.memberPart.state, CNetworkPlayerListParts::kIdle) << "no status reported for place 0";
    room.sides[0].kind = CRoomMatchOrder::kStatusPresent;
    floor.Step(ready, room);
    EXPECT_EQ(m.memberPart.state, CNetworkPlayerListParts::kShowing);
    EXPECT_EQ(m.memberPart.side, 0);

    floor.SetMember(false, 7, 0, 1, false, CNetworkCharaRecord{}, 0, 0, -1, 2);
    EXPECT_EQ(m.memberPart.state, CNetworkPlayerListParts::kShowing) << "the same character keeps the member";
    floor.ResetMember(0, 0);
    EXPECT_FALSE(m.shown);
    EXPECT_EQ(m.iconPart.icon, -1);
    EXPECT_TRUE(floor.LeaveEffect(0).active);
    EXPECT_EQ(floor.LeaveEffect(0).x, RoomSeatPosition(2).x);
}
