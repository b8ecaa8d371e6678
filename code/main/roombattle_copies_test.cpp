// A room battle between two game copies, each driven from boot with its own pads: the owner creates
// "ROOM C", the member finds it and joins; both press confirm and are ready. The room's match
// set-up runs between them (the first player's step-done message, the players' entry records),
// the match connection joins them, the online menu leaves for the room's battle, and the battle
// runs under the rollback session on both copies, which agree on every confirmed frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "code/main/battlechecksums_fixture.h"
#include "code/main/fightingpad_fixture.h"
#include "code/main/gamecopies_scenario_fixture.h"
#include "code/scene/networkmenucs/networkmenuexit.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "network/room/networkroom.h"

namespace {

// Confirmed battle frames the copies compare.
constexpr int32_t kComparedFrames = 300;

class RoomBattleCopy : public GameCopyScenario {
protected:
    void SetUp() override
    {
        GameCopyScenario::SetUp();
        if (skipped_) return;
        SharedBattleChecksums::Install();
    }
    void TearDown() override
    {
        if (!skipped_) SharedBattleChecksums::Remove();
        GameCopyScenario::TearDown();
    }
    static CNetworkRoom& Room() { return GetNetworkRoom(); }

    // Both members are in the room's table.
    void SeesTheOtherMember(int32_t localRow)
    {
        const CPlayerMatchSessionRecord& record = GetPlayerMatchSessionRecord();
        ASSERT_TRUE(RunUntilLoaded([&] { return record.members[size_t(1 - localRow)].kind == RoomMemberEntry::kMember; },
                                   std::chrono::seconds(60)))
            << "the other member's row";
        ASSERT_TRUE(RunUntil([&] { return Room().Order().Count() >= 2; }, 600)) << "both in the play order";
    }

    // Confirm on the room screen: the local player is ready; then both are, and the room's match
    // set-up runs to the match connection and the online menu leaves for the battle.
    void ReadyIntoTheBattle(const std::string& other)
    {
        for (int f = 0; f < 10; ++f) Step();
        Press(host::kPadA);
        const int32_t position = Room().Order().OrderPosition(Room().LocalIndex());
        ASSERT_TRUE(RunUntil([&] { return Room().Order().SlotReady(position); }, 600))
            << "own seat ready, room " << Room().State();
        Mark("ready");
        AwaitMark(other, "ready");
        int32_t highestState = 0, exitKind = 0;
        std::string trail;
        int32_t lastState = -100, lastDialog = -100, lastError = 0;
        ASSERT_TRUE(RunUntilLoaded(
            [&] {
                highestState = std::max(highestState, Room().State());
                if (GetNetworkMenuExitRequest().kind != 0) exitKind = GetNetworkMenuExitRequest().kind;
                if (Room().State() != lastState || Dialog() != lastDialog || Room().ErrorCode() != lastError) {
                    lastState = Room().State(), lastDialog = Dialog(), lastError = Room().ErrorCode();
                    trail += " [room " + std::to_string(lastState) + " dialog " + std::to_string(lastDialog) + " error " +
                             std::to_string(lastError) + " match " + std::to_string(GetMatchSession().state) + "]";
                }
                return GetSceneState().sceneId != kSceneOnlineMenu;
            },
            std::chrono::seconds(90)))
            << "room " << Room().State() << " setup phase " << Room().SetupPhase() << " dialog " << Dialog() << trail;
        EXPECT_TRUE(heard_.count(151)) << "the both-ready sound";
        EXPECT_GE(highestState, 21) << "the match connection was made";
        EXPECT_EQ(exitKind, 7) << "the room's battle";
        ASSERT_TRUE(RunUntilLoaded([] { return GetSceneState().sceneId == kSceneBattle && GetRollbackSession() != nullptr; },
                                   std::chrono::seconds(90)))
            << "scene " << GetSceneState().sceneId;
    }

    // The battle under the rollback session until it ends: the first player fights, the second
    // stands. The confirmed frames' checksums go to the other copy, whose must be the same.
    void PlayTheBattle(const std::string& other, bool fights)
    {
        const int32_t side = GetMatchStream().localSide;
        std::ostringstream lines;
        int32_t next = 0;
        int32_t played = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        while (GetSceneState().sceneId == kSceneBattle && std::chrono::steady_clock::now() < until) {
            const uint16_t pad = fights ? FightingPad(side, played++) : uint16_t(0);
            Step({pad});
            next = SharedBattleChecksums::TakeConfirmed(next, kComparedFrames, lines);
        }
        EXPECT_GT(next, kComparedFrames) << "confirmed only to frame " << next;
        ASSERT_NE(GetSceneState().sceneId, kSceneBattle) << "the battle never ended";
        Mark("checksums", lines.str());
        SharedBattleChecksums::ExpectSame(lines.str(), AwaitMark(other, "checksums"), kComparedFrames);
    }
};

TEST_F(RoomBattleCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    ASSERT_NO_FATAL_FAILURE(OpenCreateMenu());
    ASSERT_NO_FATAL_FAILURE(TypeRoomName("ROOM C"));
    Press(host::kPadStart);
    ASSERT_NO_FATAL_FAILURE(RoomScreenTakesInput());
    Mark("room open");
    AwaitMark("Member", "in room", std::chrono::seconds(150));
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(0));
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle("Member"));
    ASSERT_NO_FATAL_FAILURE(PlayTheBattle("Member", true));
    Mark("done");
    AwaitMark("Member", "done");
}

TEST_F(RoomBattleCopy, DISABLED_Member)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open", std::chrono::seconds(150));
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM C"));
    Mark("in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheOtherMember(1));
    ASSERT_NO_FATAL_FAILURE(ReadyIntoTheBattle("Owner"));
    ASSERT_NO_FATAL_FAILURE(PlayTheBattle("Owner", false));
    Mark("done");
    AwaitMark("Owner", "done");
}

// The meeting: the service and both copies.
TEST(RoomBattleCopies, BothReadyFightTheRoomBattleAndComeBackToTheRoom)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomBattleCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomBattleCopy", "Member", "room member"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
