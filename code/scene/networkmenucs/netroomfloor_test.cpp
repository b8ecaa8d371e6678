/*
 * Steps room floor tokens, icons, fighter figures and side labels by hand, one Update per frame,
 * and checks where they stand, which way they face and how far their fades have gone. Each test
 * builds its own object and its own CRoomSideEntries, so no state passes between them and no
 * drawing is done. Expected positions come from the point tables in the header, and the frame
 * counts fix how long a walk, fade or countdown lasts.
 */
#include "code/scene/networkmenucs/netroomfloor.h"

#include <gtest/gtest.h>

namespace {

// Steps a token until its walk has ended; the facing it had on each frame of the walk.
std::vector<bool> WalkFacings(CRoomMemberToken& token, const CRoomSideEntries& room)
{
    // Stays empty when the token is not moving on entry. The cap of 200 frames ends the loop even
    // if the walk never arrives.
    std::vector<bool> facings;
    for (int i = 0; i < 200 && token.position.state == CPointMover::State::kMoving; ++i) {
        token.Update(false, room);
        facings.push_back(token.facingLeft);
    }
    return facings;
}

}  // namespace

TEST(RoomMemberToken, FacesTheWayItWalksAndRightWhenStopped)
{
    const CRoomSideEntries room;
    CRoomMemberToken token;
    // Point index 2 with no mirror start puts the token on {640, 483} at once.
    token.Set(3, false, false, 0, -1, 2, 2);
    EXPECT_EQ(token.X(), 640);
    EXPECT_EQ(token.Y(), 483);

    token.GoToPoint(10);
    const std::vector<bool> left = WalkFacings(token, room);
    // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop here if
    // no walk took place.
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(left.front()) << "walking left faces left";
    EXPECT_EQ(token.X(), 83);
    // The walk is already over, so this is a still frame, and it is the still frame that turns the
    // token back to the right.
    token.Update(false, room);
    EXPECT_FALSE(token.facingLeft) << "a stopped token faces right";

    token.GoToPoint(1);
    const std::vector<bool> right = WalkFacings(token, room);
    ASSERT_FALSE(right.empty());
    EXPECT_FALSE(right.front());
    EXPECT_EQ(token.X(), 1010);

    // The same point again is ignored; the mirror point of member 3 is point 7.
    token.GoToPoint(1);
    // A restarted walk would show kMoving here, even over a distance of zero.
    EXPECT_EQ(token.position.state, CPointMover::State::kArrived);
    token.GoToMirror(3);
    EXPECT_EQ(token.state, CRoomMemberToken::kToMirror);
    WalkFacings(token, room);
    EXPECT_EQ(token.X(), 305);
    EXPECT_EQ(token.Y(), 352);
}

TEST(RoomMemberIcon, HighlightDimsAndShowsTheBubbleOverFiveFrames)
{
    CRoomMemberIcon icon;
    icon.Set(4, true);
    // Twice the length of a fade, so a fade wrongly begun by Set would have shown by now.
    for (int i = 0; i < 10; ++i) icon.Update(false);
    EXPECT_EQ(int(icon.dimming.position), 255) << "a new icon stays bright";
    EXPECT_EQ(int(icon.bubble.position), 0);

    // Four of the five fade frames: the icon must still be above 150, and the fifth Update lands
    // exactly on the end values.
    for (int i = 0; i < 4; ++i) icon.Update(true);
    EXPECT_GT(icon.dimming.position, 150.0f);
    icon.Update(true);
    EXPECT_EQ(int(icon.dimming.position), 150);
    EXPECT_EQ(int(icon.bubble.position), 255);
    EXPECT_TRUE(icon.settled);

    // The same number does not restart the fades.
    icon.Set(4, true);
    // One step of a restarted fade could not reach 150, so still being there shows that Set left
    // the fades alone.
    icon.Update(true);
    EXPECT_EQ(int(icon.dimming.position), 150);

    for (int i = 0; i < 5; ++i) icon.Update(false);
    EXPECT_EQ(int(icon.dimming.position), 255);
    EXPECT_EQ(int(icon.bubble.position), 0);
}

TEST(RoomMemberIcon, SheetCells)
{
    struct Case {
        int32_t icon;
        bool drawn;
        int32_t x, y;
    };
    // Six cells of 80 to a row: 7 is column 1, row 1, giving 80, 80, and 21 is column 3, row 3,
    // giving 240, 240. Number 20 lies within the sheet's range but has no cell.
    const Case cases[] = {{0, true, 0, 0}, {7, true, 80, 80}, {19, true, 80, 240}, {20, false, 0, 0},
                          {21, true, 240, 240}, {24, true, 0, 320}, {25, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : cases) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(CRoomMemberIcon::IconCell(c.icon, x, y), c.drawn) << c.icon;
        if (!c.drawn) continue;
        EXPECT_EQ(x, c.x) << c.icon;
        EXPECT_EQ(y, c.y) << c.icon;
    }
}

TEST(RoomFloorCharacter, RestingFacingAndStandingOnStop)
{
    const CRoomSideEntries room;
    for (const int32_t side : {0, 1}) {
        CRoomFloorCharacter figure;
        // The last argument is the index, which picks the fighter place and with it the resting
        // facing.
        figure.Set(0, false, CNetworkCharaRecord(), 0, side);
        EXPECT_EQ(int32_t(figure.position.x), kRoomFloorCharacterPoints[size_t(side)].x);
        EXPECT_EQ(figure.motionState, 1) << "set walks";
        figure.Update(room);
        EXPECT_EQ(figure.facing, kRoomFloorRestingFacing[size_t(side)]);

        figure.motionState = CRoomFloorCharacter::kStandOnStop;
        figure.Update(room);
        EXPECT_EQ(figure.motionState, 1) << "state 5 stands on the first still frame";
    }

    // Side 1 rests facing left, so the walk to the left alone proves little. The walk back to the
    // right gives 0, against the resting value of 1, and shows that the direction of movement
    // decides.
    CRoomFloorCharacter figure;
    figure.Set(0, false, CNetworkCharaRecord(), 0, 1);
    figure.position.MoveTo(kRoomFloorCharacterPoints[0].x, kRoomFloorCharacterPoints[0].y);
    figure.Update(room);
    EXPECT_EQ(figure.facing, 1) << "walking left";
    figure.position.MoveTo(kRoomFloorCharacterPoints[1].x, kRoomFloorCharacterPoints[1].y);
    figure.Update(room);
    EXPECT_EQ(figure.facing, 0) << "walking right";
}

TEST(RoomFloorCharacter, MotionsCountdownAndIdle)
{
    CRoomFloorCharacter figure;
    figure.Set(0, true, CNetworkCharaRecord(), 3, 0);
    figure.Motion1();
    EXPECT_EQ(figure.motionState, 2);
    // Written directly, so the test does not depend on how long the motion lasts. The first Update
    // leaves 1 and keeps the motion, the second ends it.
    figure.countdown = 2;
    figure.Update(CRoomSideEntries());
    EXPECT_EQ(figure.motionState, 2);
    figure.Update(CRoomSideEntries());
    EXPECT_EQ(figure.motionState, 1) << "the countdown ends in standing";

    figure.SetActive(4, 0);
    EXPECT_EQ(figure.idle, 0);
    figure.Motion3();
    // Passes the value that SetActive has just given the figure.
    figure.SetIdle(4);
    EXPECT_EQ(figure.idle, 1);
    EXPECT_EQ(figure.motionState, 1) << "an idle figure walks again";
}

TEST(NetworkPlayerListParts, SlidesInAndLeavesWithTheSideEntry)
{
    CRoomSideEntries room;
    room.sides[0] = {0, 1, 100};
    CNetworkPlayerListParts label;
    label.Update(0, room);
    EXPECT_EQ(label.state, CNetworkPlayerListParts::kShowing);
    // The first Update only starts the slide: the label is still at its starting x, and seven more
    // frames bring it to rest.
    EXPECT_EQ(int(label.xMover.position), -200);
    for (int i = 0; i < 7; ++i) label.Update(0, room);
    EXPECT_EQ(label.state, CNetworkPlayerListParts::kShown);
    EXPECT_EQ(int(label.alphaMover.position), 255);

    room.sides[0].kind = CRoomMatchOrder::kStatusNone;
    label.Update(0, room);
    EXPECT_EQ(label.state, CNetworkPlayerListParts::kHiding);
    // The label's saved copy has already taken over the emptied entry while the label itself is
    // still sliding out.
    EXPECT_EQ(label.saved.sides[0].kind, 0);
    for (int i = 0; i < 7; ++i) label.Update(0, room);
    EXPECT_EQ(label.state, CNetworkPlayerListParts::kIdle);
    EXPECT_EQ(label.side, -1);

    // The third argument becomes the top byte and the second fills the two weaker colour bytes:
    // 0x80 and 0x40 give 0x8040FF40, with the full byte in the green place for 1 and in the red
    // place for 2.
    EXPECT_EQ(CNetworkPlayerListParts::LabelColour(1, 0x40, 0x80), 0x8040FF40u);
    EXPECT_EQ(CNetworkPlayerListParts::LabelColour(2, 0x40, 0xFF), 0xFFFF4040u);
}
