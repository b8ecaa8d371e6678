/*
 * Tests the room messages in both directions and the ready handshake that runs on them. The
 * encoders are compared with literal bytes; the receiver is then fed encoded messages, and the
 * shared RoomState is read back. A small room on RoomLoopback stands in for the network, and its
 * local member is chosen per test because the receiver's rules depend on whether this machine is
 * the owner. The room and handshake state is global, so a test joins the room before using it and
 * resets it at the end.
 */
#include "network/match/roommessages.h"

#include <gtest/gtest.h>

#include "network/match/peerhandshake.h"
#include "network/match/room.h"
#include "network/testing/roomloopback.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Compares whole messages with hand-written bytes, so a changed offset, word order or byte order
// fails here even if the encoder and the receiver were changed together.
TEST(RoomMessages, EncodersWriteBigEndianLayouts)
{
    struct Case {
        const char* name;
        RoomMessage message;
        Bytes bytes;
    };
    // The values are picked to expose mistakes: six different series words show the swap of words
    // 1 and 2, 0x01020304 shows the byte order, and -1 shows how a negative value fills a 16-bit
    // or a 32-bit field.
    const Case cases[] = {
        {"104 choice", EncodeEndMenuChoice(2), {0, 104, 0, 0, 0, 0, 0, 2}},
        {"109 series", EncodeSeriesRecord(3, {10, 11, 12, 13, 14, 15}),
         {0, 109, 0, 0, 0, 3, 0, 0, 0, 10, 0, 0, 0, 12, 0, 0, 0, 11, 0, 0, 0, 13, 0, 0, 0, 14, 0, 0, 0, 15}},
        {"125 winner", EncodeBattleWinner(1), {0, 125, 0, 1}},
        {"125 no winner", EncodeBattleWinner(-1), {0, 125, 0xFF, 0xFF}},
        {"128", EncodeAfterBattle(), {0, 128}},
        {"145 decision", EncodeEndMenuDecision(1, 0x01020304), {0, 145, 0, 0, 0, 1, 1, 2, 3, 4}},
        {"151", EncodeLoadedMark(kRoomMsgLoadedB), {0, 151}},
        {"105 table", EncodeChoiceTable({1, -1}), {0, 105, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"108 count", EncodeSeriesCount(2), {0, 108, 0, 0, 0, 2}},
        {"129", EncodeResultProcessed(), {0, 129}},
        {"152", EncodeLoadedMark(kRoomMsgLoadedA), {0, 152}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.message, c.bytes) << c.name;
    EXPECT_EQ(SeriesKindForDecision(1), 2);
    EXPECT_EQ(SeriesKindForDecision(2), 3);
    // Stands for the decisions other than 1 and 2, which fall back to kind 1.
    EXPECT_EQ(SeriesKindForDecision(3), 1);
}

// The room: owner 0, fighters 0 and 1, spectator 2. `local` is this machine's member.
void JoinMessagesTestRoom(int32_t local)
{
    // The loopback has to be in place before the room is joined and anything is sent.
    RoomLoopback::Install();
    // Member index and play position are the same number for the two fighters here, 0 and 1. The
    // -1 entries fill the unused places.
    JoinRoom(0, local, {0, 1, 2, -1, -1, -1, -1, -1, -1});
}

// Plays both roles in turn: first member 1 receives what the owner sends, then the owner receives
// what the fighters send. One message of each kind is enough, since the refusals have their own
// test.
TEST(RoomMessages, ReceiverStoresWhatTheMessagesCarry)
{
    JoinMessagesTestRoom(1);
    // The reference is used again after the second join below, so it relies on GetRoomState giving
    // the same object throughout.
    RoomState& s = GetRoomState();
    const RoomMessage series = EncodeSeriesRecord(2, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(HandleRoomMessages(series.data(), series.size(), 0));
    EXPECT_EQ(s.seriesKind, 2);
    EXPECT_EQ(s.series, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));  // stored back in place
    const RoomMessage table = EncodeChoiceTable({2, 0});
    ASSERT_TRUE(HandleRoomMessages(table.data(), table.size(), 0));
    EXPECT_EQ(s.memberChoice, (std::array<int32_t, 2>{2, 0}));
    const RoomMessage count = EncodeSeriesCount(3);
    ASSERT_TRUE(HandleRoomMessages(count.data(), count.size(), 0));
    EXPECT_EQ(s.seriesGameCount, 3u);
    EXPECT_EQ(s.seriesCountArrived, 1);
    // Raised by hand first; otherwise the check for 0 could pass without the message having
    // cleared it.
    s.resultWait = 1;
    const RoomMessage processed = EncodeResultProcessed();
    ASSERT_TRUE(HandleRoomMessages(processed.data(), processed.size(), 0));
    EXPECT_EQ(s.resultWait, 0);
    const RoomMessage markA = EncodeLoadedMark(kRoomMsgLoadedA);
    ASSERT_TRUE(HandleRoomMessages(markA.data(), markA.size(), 0));
    EXPECT_EQ(s.loadedMarkA, 1);

    // Rejoins as the owner, because choices, decisions, winners and count requests are refused on
    // other machines.
    JoinMessagesTestRoom(0);
    const RoomMessage choice = EncodeEndMenuChoice(3);
    ASSERT_TRUE(HandleRoomMessages(choice.data(), choice.size(), 1));
    EXPECT_EQ(s.memberChoice[1], 3);
    EXPECT_EQ(s.choicesChanged, 1);
    // Sent by the same fighter as the choice above, so entry 1 goes from 3 to 2.
    const RoomMessage decision = EncodeEndMenuDecision(1, 2);
    ASSERT_TRUE(HandleRoomMessages(decision.data(), decision.size(), 1));
    EXPECT_EQ(s.memberChoice[1], 2);
    const RoomMessage winner = EncodeBattleWinner(-1);
    // Sender 0 is the local member itself. The receiver accepts that here: only the ready notices
    // are compared with localIndex.
    ASSERT_TRUE(HandleRoomMessages(winner.data(), winner.size(), 0));
    EXPECT_EQ(s.winnerSide, -1);
    EXPECT_EQ(s.gameResult, -1);
    EXPECT_EQ(s.resultReceived, 1);
    const RoomMessage request = EncodeAfterBattle();
    // Comes from the second fighter; either fighter may ask, and the requester's member index is
    // kept.
    ASSERT_TRUE(HandleRoomMessages(request.data(), request.size(), 1));
    EXPECT_EQ(s.resultPending, 1);
    EXPECT_EQ(s.resultRequester, 1);
    const RoomMessage markB = EncodeLoadedMark(kRoomMsgLoadedB);
    ASSERT_TRUE(HandleRoomMessages(markB.data(), markB.size(), 1));
    EXPECT_EQ(s.loadedMarkB, 1);
    ResetRoom();
}

// Received messages are outside input: each is taken only from the member that may send it, only
// whole, and only when it names a place in the room.
TEST(RoomMessages, ReceiverRefusesWhatItsSenderMayNotSend)
{
    struct Case {
        const char* what;
        int32_t local;
        RoomMessage message;
        size_t length;  // 0: the whole message
        int32_t sender;
    };
    // Each row is meant to break one rule while the rest of the message is acceptable, so a
    // dropped check shows up under its own name. The cut rows are one byte short of the full
    // length: 7 of 8, 9 of 10 and 29 of 30.
    const Case cases[] = {
        {"a choice for a member that is not the owner", 1, EncodeEndMenuChoice(1), 0, 0},
        {"a choice from a spectator", 0, EncodeEndMenuChoice(1), 0, 2},
        {"a choice from outside the room", 0, EncodeEndMenuChoice(1), 0, -1},
        {"a cut choice", 0, EncodeEndMenuChoice(1), 7, 1},
        {"a decision for the other fighter", 0, EncodeEndMenuDecision(0, 2), 0, 1},
        {"a decision for a side outside the table", 0, EncodeEndMenuDecision(8, 2), 0, 1},
        {"a cut decision", 0, EncodeEndMenuDecision(1, 2), 9, 1},
        {"a winner from the second fighter", 0, EncodeBattleWinner(1), 0, 1},
        {"a count request from a spectator", 0, EncodeAfterBattle(), 0, 2},
        {"a choice table from a member", 1, EncodeChoiceTable({2, 2}), 0, 2},
        {"a series record from a member", 1, EncodeSeriesRecord(2, {9, 9, 9, 9, 9, 9}), 0, 2},
        {"a cut series record", 1, EncodeSeriesRecord(2, {9, 9, 9, 9, 9, 9}), 29, 0},
        {"a series count from a member", 1, EncodeSeriesCount(5), 0, 2},
        {"a count answer from a member", 1, EncodeResultProcessed(), 0, 2},
        {"mark B from the first fighter", 0, EncodeLoadedMark(kRoomMsgLoadedB), 0, 0},
        {"mark A from a spectator", 1, EncodeLoadedMark(kRoomMsgLoadedA), 0, 2},
        {"an unknown number", 0, RoomMessage{0, 99, 0, 0}, 0, 1},
        {"a lone byte", 0, RoomMessage{0}, 0, 1},
    };
    for (const Case& c : cases) {
        // Joining again for each row gives the checks below the same starting state, so one row
        // can't hide or cause the failure of another.
        JoinMessagesTestRoom(c.local);
        RoomState& s = GetRoomState();
        // An accepted count answer would clear this to 0, so it has to start at 1 for the refusal
        // to be visible.
        s.resultWait = 1;
        const size_t length = c.length != 0 ? c.length : c.message.size();
        EXPECT_FALSE(HandleRoomMessages(c.message.data(), length, c.sender)) << c.what;
        EXPECT_EQ(s.memberChoice, (std::array<int32_t, 2>{-1, -1})) << c.what;
        EXPECT_EQ(s.series, (std::array<int32_t, 6>{})) << c.what;
        EXPECT_EQ(s.seriesGameCount, 0u) << c.what;
        // The receiver only ever sets these flags to 1, so a sum of 0 proves that none of them was
        // touched.
        EXPECT_EQ(s.resultReceived + s.resultPending + s.loadedMarkA + s.loadedMarkB, 0) << c.what;
        EXPECT_EQ(s.resultWait, 1) << c.what;
    }
    EXPECT_FALSE(HandleRoomMessages(nullptr, 0, 0));
    ResetRoom();
}

// The versus screen's ready handshake runs on the room: a fighter's notices go to every other
// member with its play position, and only the other fighter's own notice answers it.
TEST(RoomMessages, ReadyNoticesTravelOnTheRoomRowsAndAnswerOnlyFromTheOtherFighter)
{
    // Member 1 is the second fighter, so its notices carry position 1 and the answer it waits for
    // carries position 0.
    JoinMessagesTestRoom(1);
    EXPECT_FALSE(IsLocalRoomSpectator());
    StartRoomHandshake();
    SetRoomPhase1Ready();
    // The notice is expected in the loopback only after this step; the ready call comes before it.
    StepRoomHandshake();
    const std::vector<uint8_t> notice{0, 147, 0, 1};
    EXPECT_EQ(RoomLoopback::TakeSent(0), std::vector<std::vector<uint8_t>>{notice});
    EXPECT_EQ(RoomLoopback::TakeSent(2), std::vector<std::vector<uint8_t>>{notice});
    // Nothing may be queued for the local member, which would refuse its own notice anyway.
    EXPECT_TRUE(RoomLoopback::TakeSent(1).empty());

    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        int32_t sender;
    };
    // In order, these fail on the sender having no fighter position, on position 1 claimed by
    // member 0, on 3 bytes where 4 are needed, and on the sender being the local member.
    const Case refused[] = {
        {"a notice from the spectator", {0, 147, 0, 0}, 2},
        {"a notice naming another position", {0, 147, 0, 1}, 0},
        {"a cut notice", {0, 147, 0}, 0},
        {"this member's own notice", {0, 147, 0, 1}, 1},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(HandleRoomMessages(c.message.data(), c.message.size(), c.sender)) << c.what;
        EXPECT_EQ(GetRoomHandshake().answer1, 0) << c.what;
    }
    // The same bytes as the spectator's refused notice; only the sender differs, and that alone
    // makes them acceptable.
    const std::vector<uint8_t> answer{0, 147, 0, 0};
    EXPECT_TRUE(HandleRoomMessages(answer.data(), answer.size(), 0));
    EXPECT_EQ(GetRoomHandshake().answer1, 1);

    // The spectator sees both fighters' notices.
    JoinMessagesTestRoom(2);
    EXPECT_TRUE(IsLocalRoomSpectator());
    StartRoomHandshake();
    // Byte 3 is the low byte of the position. It serves as the sender too, which works because the
    // fighters' member indices equal their positions in this room.
    for (const std::vector<uint8_t>& m : {std::vector<uint8_t>{0, 147, 0, 0}, std::vector<uint8_t>{0, 147, 0, 1}}) {
        EXPECT_TRUE(HandleRoomMessages(m.data(), m.size(), m[3]));
    }
    // The watch state is read only after a step, once both notices are in.
    StepRoomHandshake();
    EXPECT_EQ(GetRoomHandshakeWatch().state, 2);
    // The handshake is global like the room, so it is cleared as well before the next test.
    ResetRoomHandshake();
    ResetRoom();
}

}  // namespace
