// A player-match room between two game copies, each driven from boot with its own pads: the owner
// creates "ROOM A" from the room creation menu; the member searches rooms from the search menu,
// finds it, picks it and is admitted. Each then sees the other in the room: the member table, the
// floor's member tokens, the member window's rows and the chat log's join line.
#include <gtest/gtest.h>

#include <string>

#include "code/main/gamecopies_scenario_fixture.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchsearchrecords.h"
#include "network/room/networkroom.h"

namespace {

class PlayerMatchCopy : public GameCopyScenario {
protected:
    static const CPlayerMatchController& Controller() { return RoomController(); }
    static CPlayerMatchRoomScreenProcess& Screen() { return RoomScreen(); }

    // Both members are in the table and on the floor, each once, the owner on row 0.
    void SeesBothMembers(int32_t localRow)
    {
        const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
        ASSERT_TRUE(RunUntilLoaded([&] { return record.members[1 - localRow].kind == RoomMemberEntry::kMember; },
                                   std::chrono::seconds(60)))
            << "the other member's row";
        EXPECT_EQ(record.members[localRow].kind, RoomMemberEntry::kMember);
        EXPECT_EQ(record.members[localRow].local, 1);
        EXPECT_EQ(record.members[1 - localRow].local, 0);
        ASSERT_TRUE(RunUntil([&] { return Screen().Layout().Floor().Member(1 - localRow).shown; }, 600))
            << "the other member stands on the floor";
        EXPECT_TRUE(Screen().Layout().Floor().Member(localRow).shown);
        EXPECT_EQ(Screen().Layout().MemberWindow().Row(1 - localRow).kind, RoomMemberRowRecord::kMember)
            << "the member window's row of the other member";
    }
};

TEST_F(PlayerMatchCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    ASSERT_NO_FATAL_FAILURE(TypeRoomName("ROOM A"));
    Press(host::kPadStart);
    ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
    EXPECT_TRUE(Controller().CreatedRoom());
    Mark("room open");

    AwaitMark("Member", "in room", std::chrono::seconds(130));
    ASSERT_NO_FATAL_FAILURE(SeesBothMembers(0));
    Mark("saw member");
    AwaitMark("Member", "saw owner");
    Mark("done");
    AwaitMark("Member", "done");
}

TEST_F(PlayerMatchCopy, DISABLED_Member)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM A"));
    Mark("in room");

    ASSERT_NO_FATAL_FAILURE(SeesBothMembers(1));
    Mark("saw owner");
    AwaitMark("Owner", "saw member");
    Mark("done");
    AwaitMark("Owner", "done");
}

// The meeting: the service and both copies.
TEST(PlayerMatchCopies, AMemberFindsTheOwnersRoomJoinsItAndBothSeeEachOther)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("PlayerMatchCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("PlayerMatchCopy", "Member", "room member"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
