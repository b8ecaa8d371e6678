#include "network/match/room.h"

#include <gtest/gtest.h>

#include "network/match/roommessages.h"
#include "network/testing/roomloopback.h"

namespace {

using Numbers = std::vector<int32_t>;

// Owner 0; `first` and `second` fight; member 2 watches; `local` is this machine.
void JoinTestRoom(int32_t local, int32_t first = 0, int32_t second = 1)
{
    RoomLoopback::Install();
    JoinRoom(0, local, {first, second, 2, -1, -1, -1, -1, -1, -1});
    GetRoomState().matchKind = 0;
}

// The owner fights first: it reports the result and asks for the count itself, counts the battle
// in the room's next update, tells every member the series count and lets its own screens on.
TEST(Room, AnOwnerThatFightsFirstCountsTheBattleAndTellsTheRoom)
{
    JoinTestRoom(0);
    EnterRoomBattleOver(1);
    RoomState& s = GetRoomState();
    EXPECT_EQ(s.state, kRoomStateBattleOver);
    EXPECT_EQ(s.afterBattle, 1);
    EXPECT_EQ(s.members[1].gamesWon, 0u) << "the owner counts when it processes the result";
    StartRoomBattleEndSync();
    EXPECT_FALSE(RoomAcceptsStep());
    UpdateRoom();
    EXPECT_TRUE(IsRoomBattleEndSyncDone());
    EXPECT_TRUE(RoomAcceptsStep());
    EXPECT_EQ(RoomLoopback::TakeSentNumbers(1), (Numbers{kRoomMsgSeriesCount}));
    EXPECT_EQ(RoomLoopback::TakeSentNumbers(2), (Numbers{kRoomMsgSeriesCount}));
    EXPECT_EQ(s.members[0].gamesPlayed, 1u);
    EXPECT_EQ(s.members[1].gamesWon, 1u);
    EXPECT_EQ(s.members[1].winStreak, 1u);
    EXPECT_EQ(s.seriesGameCount, 1u);
    ResetRoom();
}

// A member that fights first reports to the owner, counts the battle in its own records and
// waits until the owner's count and its answer have arrived.
TEST(Room, AMemberThatFightsFirstWaitsForTheOwnersCount)
{
    JoinTestRoom(1, 1, 0);
    RoomState& s = GetRoomState();
    EnterRoomBattleOver(0);
    EXPECT_EQ(RoomLoopback::TakeSent(0), (std::vector<RoomMessage>{EncodeBattleWinner(0)}));
    EXPECT_EQ(s.members[1].gamesWon, 1u) << "a member counts in its own records";
    StartRoomBattleEndSync();
    UpdateRoom();
    EXPECT_EQ(RoomLoopback::TakeSentNumbers(0), (Numbers{kRoomMsgAfterBattle}));
    EXPECT_FALSE(IsRoomBattleEndSyncDone());
    EXPECT_FALSE(RoomAcceptsStep());
    RoomLoopback::Deliver(0, EncodeSeriesCount(1));
    UpdateRoom();
    EXPECT_FALSE(IsRoomBattleEndSyncDone()) << "the answer to the request is still missing";
    RoomLoopback::Deliver(0, EncodeResultProcessed());
    UpdateRoom();
    EXPECT_TRUE(IsRoomBattleEndSyncDone());
    EXPECT_TRUE(RoomAcceptsStep());
    ResetRoom();
}

// A spectator sends nothing and waits for the count; a battle without a winner readies both
// fighters.
TEST(Room, ASpectatorWaitsForTheCountAndADrawReadiesBothFighters)
{
    JoinTestRoom(2);
    RoomState& s = GetRoomState();
    EnterRoomBattleOver(-1);
    EXPECT_TRUE(RoomLoopback::TakeSent(0).empty());
    EXPECT_EQ(s.readyWords, (std::array<uint32_t, 2>{kRoomReadyAll, kRoomReadyAll}));
    EXPECT_EQ(s.readyFlag, 1);
    EXPECT_EQ(s.members[0].winStreak + s.members[1].winStreak, 0u);
    EXPECT_EQ(s.members[0].gamesPlayed, 1u);
    StartRoomBattleEndSync();
    UpdateRoom();
    EXPECT_TRUE(RoomLoopback::TakeSent(0).empty());
    EXPECT_FALSE(IsRoomBattleEndSyncDone());
    RoomLoopback::Deliver(0, EncodeSeriesCount(0));
    UpdateRoom();
    EXPECT_TRUE(IsRoomBattleEndSyncDone());
    ResetRoom();
}

// The owner waits for both the result and the request to count; the answer goes to whoever
// asked. The choices it collects go to every member.
TEST(Room, TheOwnerCountsOnceResultAndRequestHaveArrivedAndRelaysChoices)
{
    JoinTestRoom(0, 1, 0);
    RoomState& s = GetRoomState();
    EnterRoomBattleOver(1);
    EXPECT_TRUE(UpdateGameResultStep());
    RoomLoopback::Deliver(1, EncodeBattleWinner(1));
    UpdateRoom();
    EXPECT_TRUE(UpdateGameResultStep()) << "the request is missing";
    RoomLoopback::Deliver(1, EncodeAfterBattle());
    UpdateRoom();
    EXPECT_EQ(RoomLoopback::TakeSentNumbers(1), (Numbers{kRoomMsgSeriesCount, kRoomMsgResultProcessed}));
    EXPECT_EQ(s.members[0].gamesWon, 1u) << "the second fighter (member 0) won";
    EXPECT_EQ(s.members[0].seriesWins, 1u);

    RoomLoopback::TakeSent(2);
    RoomLoopback::Deliver(1, EncodeEndMenuChoice(1));
    UpdateRoom();
    EXPECT_EQ(s.memberChoice[0], 1);
    EXPECT_EQ(RoomLoopback::TakeSent(2), (std::vector<RoomMessage>{EncodeChoiceTable({1, -1})}));
    UpdateRoom();
    EXPECT_TRUE(RoomLoopback::TakeSent(2).empty()) << "an unchanged table is not sent again";
    ResetRoom();
}

// The owner's count can reach a member before that member has left its battle: it is kept, and
// the next battle starts without it.
TEST(Room, AnEarlyCountIsKeptUntilTheNextBattleBegins)
{
    JoinTestRoom(2);
    StartRoomBattle();
    RoomLoopback::Deliver(0, EncodeSeriesCount(1));
    RoomLoopback::Deliver(0, EncodeChoiceTable({0, -1}));
    UpdateRoom();
    EnterRoomBattleOver(0);
    StartRoomBattleEndSync();
    UpdateRoom();
    EXPECT_TRUE(IsRoomBattleEndSyncDone());
    EXPECT_EQ(GetRoomState().memberChoice[0], 0);
    StartRoomBattle();
    EXPECT_EQ(GetRoomState().memberChoice[0], -1);
    EnterRoomBattleOver(1);
    StartRoomBattleEndSync();
    UpdateRoom();
    EXPECT_FALSE(IsRoomBattleEndSyncDone());
    ResetRoom();
}

TEST(Room, SeriesLimitRecordsAndTheOwnersLink)
{
    JoinTestRoom(1);
    RoomState& s = GetRoomState();
    s.seriesRule = 2;  // three series wins decide
    EXPECT_EQ(RoomSeriesLimit(), 3);
    for (int32_t i = 0; i < 2; ++i) CountRoomBattle(0);
    EXPECT_TRUE(IsRoomSeriesRunning());
    CountRoomBattle(0);
    EXPECT_FALSE(IsRoomSeriesRunning());
    s.members[0].gamesPlayed = s.members[0].gamesWon = 999;
    CountRoomBattle(0);
    EXPECT_EQ(s.members[0].gamesPlayed, 999u);
    EXPECT_EQ(s.members[0].gamesWon, 999u);
    EXPECT_EQ(s.members[0].winStreak, 4u) << "the streak is not capped";

    RoomLoopback::Get().queuePercent[0] = 25;
    EXPECT_TRUE(RoomOwnerLinkHasRoom());
    RoomLoopback::Get().queuePercent[0] = 26;
    EXPECT_FALSE(RoomOwnerLinkHasRoom());
    EXPECT_FALSE(RoomOwnerChanged());
    s.ownerIndex = 1;
    EXPECT_TRUE(RoomOwnerChanged());
    ResetRoom();
}

}  // namespace
