#include "code/scene/networkmenucs/resources/roomfloor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void Member(CPlayerMatchRoomFloor& floor, int32_t row, int32_t place, int32_t queue, int32_t seat, bool queued = false,
            int32_t chara = -1)
{
    floor.SetMember(false, chara, 0, 0, queued, CNetworkCharaRecord{}, row, place, queue, seat, "member");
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
    ASSERT_EQ(int(floor.Member(3).walker.x), 83);
    floor.MoveMember(3, 4, -1, 2, false);
    std::array<bool, kRoomFloorMembers> ready{};
    float x = floor.Member(3).walker.x, y = floor.Member(3).walker.y;
    floor.Step(ready);
    float step = Distance(x, y, floor.Member(3).walker.x, floor.Member(3).walker.y);
    EXPECT_NEAR(step, 56.6f, 0.1f);
    for (int f = 0; f < 200 && floor.Member(3).walker.state == 2; ++f) {
        x = floor.Member(3).walker.x, y = floor.Member(3).walker.y;
        floor.Step(ready);
        const float next = Distance(x, y, floor.Member(3).walker.x, floor.Member(3).walker.y);
        if (floor.Member(3).walker.state == 2) EXPECT_NEAR(next, std::max(5.0f, step * 0.9f), 0.01f);
        step = next;
    }
    EXPECT_EQ(floor.Member(3).walker.x, 640.0f);
    EXPECT_EQ(floor.Member(3).walker.y, 483.0f);
    EXPECT_EQ(floor.Member(3).facing, 0) << "it walked right";
}

TEST(RoomFloor, QueuedMembersStandFromTheLastSeatBackwards)
{
    EXPECT_EQ(RoomQueuePosition(0).x, 83);
    EXPECT_EQ(RoomQueuePosition(8).x, 640);
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    Member(floor, 2, 3, 1, 4, true);
    EXPECT_EQ(floor.Member(2).state, CRoomFloorMember::kQueued);
    EXPECT_EQ(int(floor.Member(2).walker.x), RoomSeatPosition(9).x);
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
    EXPECT_EQ(floor.Fighter(0).state, 2) << "the last request applied by the filling";
    EXPECT_EQ(int(floor.Fighter(0).walker.x), 784);
    EXPECT_EQ(int(floor.Fighter(0).walker.y), 575);

    floor.MoveMember(1, 0, -1, 0, false);
    EXPECT_EQ(floor.Fighter(0).row, 1);
    EXPECT_EQ(floor.Fighter(0).state, 2) << "a move without the queue flag keeps the state";
    floor.MoveMember(1, 0, 0, 0, true);
    EXPECT_TRUE(floor.Fighter(0).queueFlag);
    EXPECT_EQ(floor.Fighter(0).state, 1);

    floor.RequestFighter(1, 4);
    EXPECT_FALSE(floor.ApplyPendingFighterRequest(1)) << "an empty place drops its request";
    EXPECT_EQ(floor.PendingRequest(1), 0);
    EXPECT_FALSE(floor.ApplyPendingFighterRequest(5));
}

TEST(RoomFloor, NothingChangesWhileTheRoomFadesInAndHostileNumbersAreIgnored)
{
    CPlayerMatchRoomFloor floor;
    floor.Reset();
    floor.SetMember(true, -1, 0, 0, false, CNetworkCharaRecord{}, 0, 0, -1, 0, "x");
    EXPECT_FALSE(floor.Member(0).loaded);
    const struct {
        int32_t row, place, queue, seat, chara;
    } hostile[] = {{9, 2, -1, 2, -1}, {0, 2, -1, 11, -1}, {0, -2, -1, 2, -1}, {0, 2, 9, 2, -1}, {0, 2, -1, 2, 100}};
    for (const auto& h : hostile) {
        floor.SetMember(false, h.chara, 0, 0, false, CNetworkCharaRecord{}, h.row, h.place, h.queue, h.seat, "x");
        floor.MoveMember(h.row, h.place, h.queue, h.seat, false);
    }
    for (int32_t row = 0; row < kRoomFloorMembers; ++row) EXPECT_FALSE(floor.Member(row).loaded) << row;
}
