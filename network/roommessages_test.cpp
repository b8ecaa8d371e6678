/*
 * Pins the room messages from three sides: the exact bytes the encoders write, what the receiver
 * stores or refuses, and where the send functions put a message for an owner, a member and nobody.
 * The expected bytes are written out by hand, so a changed layout shows up even if encoder and
 * receiver change together. Message state, route and local queue outlive a test, so the tests
 * reset the state and the last one also clears its route.
 */
#include "network/roommessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(RoomMessages, EncodersWriteBigEndianLayouts)
{
    struct Case {
        const char* name;
        RoomMessage message;
        Bytes bytes;
    };
    // The series values differ so that their order shows: 12 stands before 11 because word 2 is
    // written ahead of word 1. A winner of -1 keeps only its low 16 bits, FF FF.
    const Case cases[] = {
        {"104 choice", EncodeEndMenuChoice(2), {0, 104, 0, 0, 0, 0, 0, 2}},
        {"109 series", EncodeSeriesRecord(3, {10, 11, 12, 13, 14, 15}),
         {0, 109, 0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 12, 0, 0, 0, 11, 0, 0, 0, 13, 0, 0, 0, 14, 0, 0, 0, 15}},
        {"125 winner", EncodeBattleWinner(1), {0, 125, 0, 1}},
        {"125 no winner", EncodeBattleWinner(-1), {0, 125, 0xFF, 0xFF}},
        {"128", EncodeAfterBattle(), {0, 128}},
        {"145 decision", EncodeEndMenuDecision(1, 0x01020304), {0, 145, 0, 0, 0, 1, 1, 2, 3, 4}},
        {"151", EncodeLoadedMark(kRoomMsgLoadedB), {0, 151}},
        {"152", EncodeLoadedMark(kRoomMsgLoadedA), {0, 152}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.message, c.bytes) << c.name;
    EXPECT_EQ(SeriesKindForDecision(1), 2);
    EXPECT_EQ(SeriesKindForDecision(2), 3);
    EXPECT_EQ(SeriesKindForDecision(3), 1);
}

TEST(RoomMessages, ReceiverStoresWhatTheMessagesCarryAndRefusesShortOnes)
{
    ResetRoomMessageState();
    ROOM_MESSAGE_STATE& s = GetRoomMessageState();
    const RoomMessage series = EncodeSeriesRecord(2, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(HandleRoomMessages(series.data(), series.size(), 1));
    EXPECT_EQ(s.seriesKind, 2);
    EXPECT_EQ(s.series, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));  // stored back in place
    const RoomMessage choice = EncodeEndMenuChoice(3);
    ASSERT_TRUE(HandleRoomMessages(choice.data(), choice.size(), 1));
    EXPECT_EQ(s.memberChoice[1], 3);
    // The side inside the message decides the slot: side 0 is filled although the sender's side is
    // given as 5.
    const RoomMessage decision = EncodeEndMenuDecision(0, 1);
    ASSERT_TRUE(HandleRoomMessages(decision.data(), decision.size(), 5));
    EXPECT_EQ(s.memberChoice[0], 1);
    const RoomMessage winner = EncodeBattleWinner(-1);
    ASSERT_TRUE(HandleRoomMessages(winner.data(), winner.size(), 0));
    EXPECT_EQ(s.winnerSide, -1);
    for (uint16_t mark : {kRoomMsgLoadedA, kRoomMsgLoadedB}) {
        const RoomMessage m = EncodeLoadedMark(mark);
        ASSERT_TRUE(HandleRoomMessages(m.data(), m.size(), 0));
    }
    EXPECT_EQ(s.loadedMarkA, 1);
    EXPECT_EQ(s.loadedMarkB, 1);

    // Outside input: a cut message, a side outside the table and an unknown number change nothing.
    const ROOM_MESSAGE_STATE before = s;
    // One byte short of the full 30, so only the last series word is cut.
    EXPECT_FALSE(HandleRoomMessages(series.data(), 29, 0));
    EXPECT_FALSE(HandleRoomMessages(decision.data(), 9, 0));
    // The table has sides 0 to 7, so 8 is the first one outside.
    const RoomMessage farSide = EncodeEndMenuDecision(8, 1);
    EXPECT_FALSE(HandleRoomMessages(farSide.data(), farSide.size(), 0));
    // A choice carries no side of its own, so here the sender's side is the bad index.
    EXPECT_FALSE(HandleRoomMessages(choice.data(), choice.size(), -1));
    const Bytes unknown{0, 99, 0, 0};
    EXPECT_FALSE(HandleRoomMessages(unknown.data(), unknown.size(), 0));
    EXPECT_FALSE(HandleRoomMessages(nullptr, 0, 0));
    EXPECT_EQ(s.memberChoice, before.memberChoice);
    EXPECT_EQ(s.series, before.series);
    ResetRoomMessageState();
}

std::vector<Bytes> g_sent;

TEST(RoomMessages, OwnerQueuesItsOwnMessagesAndMembersSendThem)
{
    ResetRoomMessageState();
    // Static, because the route takes plain function pointers: a lambda converts to one only
    // without captures, and it can still read a static.
    static bool owner = true;
    SetRoomMessageRoute({[] { return owner; },
                         [](const uint8_t* d, size_t n) { g_sent.emplace_back(d, d + n); },
                         [](const uint8_t* d, size_t n) { g_sent.emplace_back(d, d + n); }});
    SendRoomMessageToOwner(EncodeBattleWinner(0));
    EXPECT_TRUE(g_sent.empty());
    const std::vector<RoomMessage> local = TakeLocalRoomMessages();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0], EncodeBattleWinner(0));
    EXPECT_TRUE(TakeLocalRoomMessages().empty());
    owner = false;
    SendRoomMessageToOwner(EncodeEndMenuChoice(1));
    SendRoomMessageToRoom(EncodeAfterBattle());
    // Both routes append to the same list, so this also checks the order of sending.
    EXPECT_EQ(g_sent, (std::vector<Bytes>{EncodeEndMenuChoice(1), EncodeAfterBattle()}));
    EXPECT_TRUE(TakeLocalRoomMessages().empty());
    // Without a room nothing travels.
    SetRoomMessageRoute({});
    g_sent.clear();
    SendRoomMessageToOwner(EncodeAfterBattle());
    SendRoomMessageToRoom(EncodeAfterBattle());
    EXPECT_TRUE(g_sent.empty());
    EXPECT_TRUE(TakeLocalRoomMessages().empty());
}

}  // namespace
