#include "network/room/networkroom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/match/matchstream.h"
#include "network/rollback/rollbackglue.h"
#include "network/rollback/rollbackpeers.h"
#include "network/room/sessionclientcontext.h"
#include "network/room/roomutility.h"
#include "network/transport/netframe.h"
#include "network/transport/networkstatus.h"
#include "platform/sessions/joinedroom.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/storefront/networkhub.h"
#include "platform/storefront/accountcache.h"
#include "platform/storefront/npaccount.h"

namespace {

// ---- play order

std::vector<uint16_t> OrderOf(const CRoomMatchOrder& order)
{
    std::vector<uint16_t> members;
    for (int32_t i = 0; i < order.Count(); ++i) members.push_back(order.MemberAt(i));
    return members;
}

CRoomMatchOrder OrderWith(const std::vector<uint16_t>& members)
{
    CRoomMatchOrder order;
    for (uint16_t m : members) order.AddToPlayOrder(m);
    return order;
}

// A row's keep-alives by the sender's frame rate: at 60 frames a second every 61st frame as
// always; a sender that runs slowly still sends at least every two seconds, so that a receiver
// running at 60 frames a second (480 frames, eight seconds, before it gives up) never takes it for
// gone.
TEST(RoomKeepAlive, GoesOutEvery61stFrameAndAtLeastEveryTwoSeconds)
{
    struct Case {
        int64_t frameMicroseconds;
        std::vector<int32_t> sendingFrames;  // up to the last one, and no others
    } cases[] = {
        {16667, {60, 121, 182}},                   // 60 frames a second
        {500000, {4, 8, 12, 16, 20, 24, 28, 32}},  // 2 frames a second: every two seconds
        {3000000, {1, 2, 3, 4}},                    // a frame each three seconds: every frame
    };
    for (const Case& c : cases) {
        CKeepAliveSchedule schedule;
        std::vector<int32_t> sent;
        for (int32_t frame = 0; frame <= c.sendingFrames.back(); ++frame)
            if (schedule.Tick(1000000 + frame * c.frameMicroseconds)) sent.push_back(frame);
        EXPECT_EQ(sent, c.sendingFrames) << c.frameMicroseconds;
    }
    // A reset starts both the frame count and the clock again.
    CKeepAliveSchedule schedule;
    EXPECT_FALSE(schedule.Tick(0));
    schedule.Reset();
    EXPECT_FALSE(schedule.Tick(5000000));
    EXPECT_FALSE(schedule.Tick(5000001));
}

TEST(RoomMatchOrder, LostPlayerIsReplacedAndRemoved)
{
    struct Case {
        std::vector<uint16_t> members;
        uint16_t lost;
        std::vector<uint16_t> after;
    };
    const Case cases[] = {
        {{0, 1}, 0, {1}},           // two members: the other becomes slot 0
        {{0, 1}, 1, {0}},
        {{0, 1, 2}, 0, {2, 1}},     // three or more: slot 2 moves up
        {{0, 1, 2, 3}, 1, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        CRoomMatchOrder order = OrderWith(c.members);
        const uint16_t lost = c.lost;
        order.SetLostTest([lost](uint16_t m) { return m == lost; });
        EXPECT_EQ(order.RemoveFromPlayOrder(lost), lost < 2 ? int32_t(lost) : -1);
        EXPECT_EQ(OrderOf(order), c.after) << "lost " << lost;
        EXPECT_EQ(order.RemoveFromPlayOrder(lost), -2);
    }
}

TEST(RoomMatchOrder, NewcomerQueuesBeforeSitOutsAndAfterTheQueue)
{
    CRoomMatchOrder order = OrderWith({0, 1, 2, 3});
    order.ToggleSitOut(3);
    order.AddToPlayOrder(4);
    EXPECT_EQ(OrderOf(order), (std::vector<uint16_t>{0, 1, 2, 4, 3}));
    EXPECT_EQ(order.SitOutMark(4), 1);
    EXPECT_EQ(order.SitOutCount(), 1);
}

TEST(RoomMatchOrder, SitOutTwiceEndsAtTheQueuesEnd)
{
    CRoomMatchOrder order = OrderWith({0, 1, 2, 3, 4});
    order.ToggleSitOut(2);
    EXPECT_EQ(order.SitOutPosition(2), 0);
    order.ToggleSitOut(2);
    EXPECT_EQ(OrderOf(order), (std::vector<uint16_t>{0, 1, 3, 4, 2}));
    EXPECT_EQ(order.SitOutPosition(2), -1);
}

TEST(RoomMatchOrder, PlayerWhoSitsOutLeavesTheSeatToTheQueue)
{
    CRoomMatchOrder order = OrderWith({0, 1});
    order.ToggleSitOut(1);
    order.AddToPlayOrder(2);  // takes the seat of the player who sits out
    EXPECT_EQ(OrderOf(order), (std::vector<uint16_t>{0, 2, 1}));
    order.AddToPlayOrder(3);  // queues ahead of the one who sits out
    EXPECT_EQ(OrderOf(order), (std::vector<uint16_t>{0, 2, 3, 1}));
}

TEST(RoomMatchOrder, BothReadyLocksAndDrawsAFreshSerial)
{
    CRoomMatchOrder order = OrderWith({0, 1});
    uint32_t raw = 100;
    order.SetSerialSource([&raw] { return raw; });
    EXPECT_FALSE(order.SetPlayerReady(2, true));  // not a player
    EXPECT_TRUE(order.SetPlayerReady(0, true));
    EXPECT_FALSE(order.SetPlayerReady(0, true));  // no change
    EXPECT_TRUE(order.SetPlayerReady(1, true));
    EXPECT_EQ(order.Serial(), 100u);
    EXPECT_FALSE(order.SetPlayerReady(1, false));  // both ready: no way back
    EXPECT_TRUE(order.AllReady());

    // Every draw gives the same raw value: after 16 pairings the history holds 100..115, and the
    // next serial still differs from all of them.
    for (int i = 0; i < 16; ++i) {
        order.SwapPlayerSlots();
        order.SetPlayerReady(0, true);
        order.SetPlayerReady(1, true);
    }
    const auto& history = order.SerialHistory();
    EXPECT_EQ(std::set<uint32_t>(history.begin(), history.end()).size(), 16u);
    EXPECT_EQ(std::count(history.begin(), history.end(), order.Serial()), 0);
    EXPECT_EQ(order.Serial(), 116u);

    raw = 0;  // a zero draw becomes 1
    order.SwapPlayerSlots();
    order.SetPlayerReady(0, true);
    order.SetPlayerReady(1, true);
    EXPECT_EQ(order.Serial(), 1u);
}

TEST(RoomMatchOrder, WinLimitRotatesTheWinnerOut)
{
    static int restarts = 0;
    const RoomScreenHooks saved = GetRoomScreenHooks();
    GetRoomScreenHooks().restartPlayerPanels = [] { ++restarts; };
    CRoomMatchOrder order = OrderWith({0, 1, 2});
    order.SetWinCounter(0, 2);
    order.SetOutcome(1);
    restarts = 0;
    EXPECT_TRUE(order.RotatePlayers(-1, 2));
    EXPECT_EQ(OrderOf(order), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(order.WinCounter(0), 0);
    EXPECT_EQ(restarts, 1) << "the player panels restart after the rotation";
    GetRoomScreenHooks() = saved;
    // A running series holds the pairing.
    order.SetSeriesGameCount(1);
    order.SetOutcome(1);
    EXPECT_FALSE(order.RotatePlayers(0, 0));
}

TEST(RoomMatchOrder, SerialisedFormReadsBackAndRefusesBadCounts)
{
    CRoomMatchOrder order = OrderWith({0, 2, 1});
    order.ToggleSitOut(1);
    bytes::ByteWriter out;
    order.Write(out);
    ASSERT_EQ(out.size(), CRoomMatchOrder::kSerialisedBytes);
    CRoomMatchOrder copy;
    bytes::ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(OrderOf(copy), OrderOf(order));
    EXPECT_EQ(copy.SitOutPosition(1), 0);

    std::vector<uint8_t> bad = out.data();
    bad[8] = 10;  // order count beyond the table
    bytes::ByteReader badIn(bad.data(), bad.size());
    EXPECT_FALSE(copy.Read(badIn));
    EXPECT_EQ(OrderOf(copy), OrderOf(order));
    bytes::ByteReader shortIn(bad.data(), 20);
    EXPECT_FALSE(copy.Read(shortIn));
    bad = out.data();
    bad[11] = 9;  // slot 0 names member 9
    bytes::ByteReader beyondIn(bad.data(), bad.size());
    EXPECT_FALSE(copy.Read(beyondIn));
    EXPECT_EQ(OrderOf(copy), OrderOf(order));
}

// ---- rooms of one process

constexpr uint64_t kAccounts[3] = {1001, 1002, 1003};

void FillSessionMembers(CConnectSessionMemberList& list, uint64_t local)
{
    list.Clear();
    for (uint64_t account : kAccounts) {
        CSessionAccountEntry entry;
        entry.accountId = account;
        ASSERT_TRUE(list.AddMember(entry, CNpOnlineId{}));
        CConnectSessionMember& member = list.members[list.FindSessionMemberIndex(account)];
        member.peerInfo.peerState = 1;
        member.peerInfo.lineSpec.hasPing = 1;
        if (account == local) list.SetLocalMember(entry, CNpOnlineId{});
    }
    list.local.accountId = local;
}

// Three peers: A owns the room, B and C are members 1 and 2; the owner's rows 1 and 2 and the
// members' rows 0 are joined by a loopback.
class RoomTrio : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRule_ = GetCurrentRoomSettings().rules[0];
        GetCurrentRoomSettings().rules[0] = 1;
        for (int i = 0; i < 3; ++i) FillSessionMembers(lists_[i], kAccounts[i]);
        a_ = std::make_unique<CNetworkRoom>(&lists_[0], true);
        b_ = std::make_unique<CNetworkRoom>(&lists_[1], true);
        c_ = std::make_unique<CNetworkRoom>(&lists_[2], true);
        for (auto* room : {a_.get(), b_.get(), c_.get()}) room->SetLocalProfile(&profile_);
        a_->Open(CNetworkRoom::kOpenOwner);
        JoinMember(*b_, 1);
        JoinMember(*c_, 2);
        openingCodes_ = Codes(a_->Row(0), &openingBodies_);
    }
    void TearDown() override { GetCurrentRoomSettings().rules[0] = savedRule_; }

    void JoinMember(CNetworkRoom& member, uint16_t index)
    {
        member.Open(0);
        ASSERT_TRUE(member.Row(0).AssignAndConnect(kAccounts[0]));
        member.SetMemberIndexes(index, 0);
        member.SetCapacity(3);
        ASSERT_TRUE(a_->Row(index).AssignAndConnect(kAccounts[index]));
        a_->Row(index).phase = 3;
        a_->Row(index).admitted = 1;
        a_->Row(index).JoinLoopback(&member.Row(0));
        member.Row(0).JoinLoopback(&a_->Row(index));
    }

    // The codes waiting on a row, oldest first (read, so taken).
    static std::vector<int32_t> Codes(CRoomMemberConnection& row, std::vector<std::vector<uint8_t>>* bodies = nullptr)
    {
        std::vector<int32_t> codes;
        uint8_t buffer[600];
        for (int32_t n; (n = row.ReadMessage(buffer, sizeof buffer)) >= 0;) {
            codes.push_back(buffer[0] << 8 | buffer[1]);
            if (bodies) bodies->emplace_back(buffer, buffer + n);
        }
        return codes;
    }
    // Leaves `count` unacknowledged messages on a row's channel.
    static void Clog(CRoomMemberConnection& row, int count)
    {
        row.JoinLoopback(nullptr);
        const uint8_t message[2] = {0, 113};
        for (int i = 0; i < count; ++i) row.Channel().Send(message, 2);
    }

    int32_t savedRule_ = 0;
    CNetworkPlayerProfile profile_;
    CConnectSessionMemberList lists_[3];
    std::unique_ptr<CNetworkRoom> a_, b_, c_;
    // What the owner's own row held right after the room opened.
    std::vector<int32_t> openingCodes_;
    std::vector<std::vector<uint8_t>> openingBodies_;
};

TEST_F(RoomTrio, OwnerOpensMembersConnectPlayersReadyAndMessagesFlow)
{
    EXPECT_EQ(a_->State(), RoomState::kInRoom);
    EXPECT_EQ(a_->Capacity(), 3);
    EXPECT_EQ(b_->State(), RoomState::kWaitingForOwner);
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    a_->Order().ToggleSitOut(2);
    ASSERT_TRUE(a_->Order().SetPlayerReady(0, true));
    ASSERT_TRUE(a_->Order().SetPlayerReady(1, true));
    EXPECT_NE(a_->Order().Serial(), 0u);

    std::vector<std::vector<uint8_t>> bodies;
    a_->SendRoomMemberList(true, false);
    EXPECT_EQ(Codes(b_->Row(0), &bodies), std::vector<int32_t>{3});
    EXPECT_EQ(Codes(c_->Row(0)), std::vector<int32_t>{3});
    ASSERT_EQ(bodies[0].size(), 134u);
    bytes::ByteReader list(bodies[0].data() + 6, bodies[0].size() - 6);
    ASSERT_TRUE(b_->Order().Read(list));
    EXPECT_EQ(b_->Order().Serial(), a_->Order().Serial());
    EXPECT_EQ(OrderOf(b_->Order()), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(list.u64be(), kAccounts[1]);  // row 1's account follows the order

    // The owner's value is its own: the others hear of it, its own queue stays empty.
    a_->SendPlayerValue(7);
    EXPECT_TRUE(Codes(a_->Row(0)).empty());
    EXPECT_EQ(Codes(b_->Row(0)), std::vector<int32_t>{105});
    EXPECT_EQ(Codes(c_->Row(0)), std::vector<int32_t>{105});
    EXPECT_EQ(a_->Order().PlayerValue(0), 7);

    // Row 2 at 26 %: the slot values skip it.
    a_->Flags().slotValues[0] = 7;
    Clog(a_->Row(2), 17);
    EXPECT_EQ(a_->Row(2).ChannelFill(), 27);
    a_->SendPlayerSlotValues();
    EXPECT_EQ(Codes(b_->Row(0)), std::vector<int32_t>{146});
    a_->Row(2).Channel().Reset();
    a_->Row(2).JoinLoopback(&c_->Row(0));

    // The players' entries reach both members; a member finds its page once both slots are in.
    a_->MemberEntry(0).valid = 1, a_->MemberEntry(0).charaIndex = 3;
    a_->MemberEntry(1).valid = 1, a_->MemberEntry(1).charaIndex = 4;
    a_->StartPlayerEntryExchange();
    EXPECT_EQ(a_->SetupStep(), RoomSetupStep::kBroadcastingEntries);
    EXPECT_FALSE(a_->SetupBroadcast().Update());
    bodies.clear();
    EXPECT_EQ(Codes(c_->Row(0), &bodies), (std::vector<int32_t>{143, 143}));
    for (const auto& body : bodies) {
        ASSERT_EQ(body.size(), 88u);
        bytes::ByteReader in(body.data() + 8, body.size() - 8);
        const uint32_t serial = uint32_t(body[4]) << 24 | body[5] << 16 | body[6] << 8 | body[7];
        EXPECT_EQ(serial, a_->Order().Serial());
        EXPECT_EQ(c_->SelectPages().FindPage(serial), nullptr);
        c_->SelectPages().SetPage(serial, body[3], in);
    }
    std::array<CNetworkEntryRecord, 2> found;
    ASSERT_TRUE(c_->SelectPages().FindPage(a_->Order().Serial(), found));
    EXPECT_EQ(found[0].charaIndex, 3);
    EXPECT_EQ(found[1].charaIndex, 4);

    // Member 2 falls silent: after 480 frames its keep-alive runs out, the next poll loses it and
    // the owner takes it out of the room and tells the others.
    GetAccountCache().Clear();
    for (int frame = 0; frame < 481; ++frame) {
        a_->Row(1).RefreshTimeout();  // member 1 keeps talking
        a_->HandleRoomMessages(false);
    }
    EXPECT_EQ(a_->Row(2).State(), CRoomMemberConnection::kConnected);
    EXPECT_TRUE(a_->Row(2).timedOut);
    // Every pass kept the members' accounts fresh in the account cache.
    for (int member : {1, 2}) EXPECT_TRUE(GetAccountCache().Find(kAccounts[member], nullptr)) << member;
    (void)Codes(b_->Row(0));
    a_->Row(1).RefreshTimeout();
    a_->HandleRoomMessages(false);
    EXPECT_EQ(a_->Row(2).State(), CRoomMemberConnection::kFree);
    EXPECT_EQ(a_->Row(1).State(), CRoomMemberConnection::kConnected);
    EXPECT_EQ(OrderOf(a_->Order()), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(Codes(b_->Row(0)), std::vector<int32_t>{3});
}

TEST_F(RoomTrio, SendsReachTheirRecipientGroups)
{
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    struct Case {
        const char* what;
        std::function<void()> send;
        std::vector<int32_t> owner, member1, member2;  // codes on A's own queue, at B, at C
    };
    const Case cases[] = {
        {"owner-only list from a member", [&] { b_->SendRoomMemberList(true, true); }, {}, {}, {}},
        {"owner-only closing from a member", [&] { b_->SendRoomClosing(); }, {}, {}, {}},
        {"O on the owner goes to its queue", [&] { a_->SendToOwner(RoomMessageCode::kRoomSettingsRequest); }, {116}, {}, {}},
        {"owner asks nobody for member info", [&] { a_->SendMemberInfoRequest(2); }, {}, {}, {}},
        {"closing to the others", [&] { a_->SendRoomClosing(); }, {}, {106}, {106}},
        {"series count to all, own queue too", [&] { a_->SendSeriesGameCount(); }, {108}, {108}, {108}},
        {"every member's info to each member", [&] { a_->SendAllMemberInfo(); }, {}, {141, 141, 141}, {141, 141, 141}},
        {"acknowledgements owed, then cleared", [&] { a_->Order().AddAckBits(2, 8); a_->SendRequestAcks(); a_->SendRequestAcks(); },
         {}, {}, {7}},
        {"settings revision to the owner's own row", [&] { a_->SendRoomSettingsRevision(0); }, {115}, {}, {}},
        {"away members miss the standing", [&] { a_->Row(2).activityA = 1; a_->SendPlayerStanding(1, 1); a_->Row(2).activityA = 0; },
         {138}, {138}, {}},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(Codes(a_->Row(0)), c.owner) << c.what;
        EXPECT_EQ(Codes(b_->Row(0)), c.member1) << c.what;
        EXPECT_EQ(Codes(c_->Row(0)), c.member2) << c.what;
    }
    // What a member sends to the owner lands on the owner's row of that member.
    b_->SendToOwner(RoomMessageCode::kRoomSettingsRequest);
    EXPECT_EQ(Codes(a_->Row(1)), std::vector<int32_t>{116});
}

TEST_F(RoomTrio, LayoutsAndBusyChannels)
{
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    std::vector<std::vector<uint8_t>> bodies;

    a_->SendRoomMemberStats();
    EXPECT_EQ(Codes(b_->Row(0), &bodies), std::vector<int32_t>{8});
    EXPECT_EQ(bodies.back().size(), 2u + 48u * 3u);
    Codes(c_->Row(0));

    // Rule words go out as 1, 3, 2, 4, 5, 6.
    for (int32_t word = 1; word <= 6; ++word) b_->Order().SetRuleWord(word, word * 10);
    b_->SendPlayerResultReport(2);
    EXPECT_EQ(Codes(a_->Row(1), &bodies), std::vector<int32_t>{109});
    bytes::ByteReader report(bodies.back().data() + 2, 28);
    EXPECT_EQ(report.u32be(), 2u);
    for (uint32_t expected : {10u, 30u, 20u, 40u, 50u, 60u}) EXPECT_EQ(report.u32be(), expected);

    // The log entry skips a row that still waits for an acknowledgement; the sender's own row
    // gets it in its queue.
    Clog(a_->Row(2), 1);
    a_->SendRoomLogEntry(1, 2);
    EXPECT_EQ(Codes(a_->Row(0)), std::vector<int32_t>{101});
    EXPECT_EQ(Codes(b_->Row(0)), std::vector<int32_t>{101});
    EXPECT_EQ(a_->Row(2).Channel().UnacknowledgedCount(), 1);

    // A busy member gets no player entries.
    a_->MemberEntry(0).valid = 1;
    a_->MemberEntry(1).valid = 1;
    a_->Row(1).activityC = 1;
    a_->StartPlayerEntryExchange();
    a_->SetupBroadcast().Update();
    EXPECT_TRUE(Codes(b_->Row(0)).empty());
}

TEST_F(RoomTrio, FillGatedSendsSkipBusyRows)
{
    a_->Flags().slotValues[1] = 4;
    Clog(a_->Row(2), 17);  // more than a quarter full
    struct Case {
        const char* what;
        std::function<void()> send;
        std::vector<int32_t> member1, member2;
    };
    const Case cases[] = {
        {"slot values", [&] { a_->SendPlayerSlotValues(); }, {146}, {}},
        {"unforced select state", [&] { a_->SendSelectState(false); }, {10}, {}},
        {"forced select state", [&] { a_->SendSelectState(true); }, {10}, {}},
    };
    for (const Case& c : cases) {
        const int32_t before = a_->Row(2).Channel().UnacknowledgedCount();
        c.send();
        EXPECT_EQ(Codes(b_->Row(0)), c.member1) << c.what;
        EXPECT_EQ(a_->Row(2).Channel().UnacknowledgedCount() - before, c.what == std::string("forced select state") ? 1 : 0) << c.what;
    }
    // A member's undecided choice waits while its channel to the owner is busy; a decided one goes.
    Clog(b_->Row(0), 17);
    b_->SendSharedSelectUpdate(1, 2, 0);
    b_->SendSharedSelectUpdate(1, 2, 1);
    EXPECT_EQ(b_->Row(0).Channel().UnacknowledgedCount(), 18);
}

TEST_F(RoomTrio, OwnerHearsItsOwnSettingsOnOpening)
{
    EXPECT_EQ(openingCodes_, std::vector<int32_t>{114});
    EXPECT_EQ(openingBodies_[0][3], 1);  // flag
    EXPECT_EQ(a_->PublishedRevision(), 0);
}

TEST_F(RoomTrio, MemberBroadcastStaysIdleAndMemberAnswersItself)
{
    b_->StartPlayerEntryExchange();
    EXPECT_EQ(b_->SetupBroadcast().State(), CPlayerEntryBroadcast::kIdle);
    EXPECT_EQ(b_->SetupStep(), RoomSetupStep::kAwaitingEntries);
    EXPECT_EQ(b_->SetupAnswer(0), 1);
    EXPECT_EQ(b_->SetupAnswer(1), 1);
}

TEST_F(RoomTrio, MetMembersReplaceTheOldestAbsentAndReportEveryPeriod)
{
    auto met = [](uint64_t id) {
        MetMemberRecord record;
        record.account = SetAccountIdRecord(id, 0);
        return record;
    };
    a_->AddMetMember(met(kAccounts[1]));  // connected in A's room
    for (uint64_t id = 2000; id < 2015; ++id) a_->AddMetMember(met(id));
    a_->AddMetMember(met(2000));  // already there
    ASSERT_EQ(a_->MetMemberCount(), 16);
    a_->AddMetMember(met(3000));
    EXPECT_EQ(a_->MetMember(0).account.id, kAccounts[1]);  // kept: in the room
    EXPECT_EQ(a_->MetMember(1).account.id, 2001u);          // 2000 made room
    EXPECT_EQ(a_->MetMember(15).account.id, 3000u);

    // Each pass of the room's messages meets the connecting members; the report at the period's
    // end empties what it held.
    for (int frame = 0; frame < CNetworkRoom::kMetReportFrames - 1; ++frame) a_->HandleRoomMessages(false);
    EXPECT_EQ(a_->MetMemberCount(), 16);
    a_->HandleRoomMessages(false);
    EXPECT_EQ(a_->MetMemberCount(), 0);
}

TEST_F(RoomTrio, SpectatorAndLobbyQueries)
{
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    c_->Order() = a_->Order();
    b_->Order() = a_->Order();
    for (CNetworkRoom* room : {a_.get(), b_.get(), c_.get()}) room->SetState(RoomState::kInBattle);
    EXPECT_FALSE(IsWatchingAsSpectator(*a_));
    EXPECT_FALSE(IsWatchingAsSpectator(*b_));
    EXPECT_TRUE(IsWatchingAsSpectator(*c_));
    c_->Order().RemoveFromPlayOrder(2);
    EXPECT_FALSE(IsWatchingAsSpectator(*c_));
    using S = RoomState;
    for (auto [state, lobby] : std::initializer_list<std::pair<RoomState, bool>>{
             {S::kSayingHello, false}, {S::kAfterMatchIdle, true}, {S::kMatchConnection, true}, {S::kMatchStarting, false},
             {S::kBattleOver, false}, {S::kClosedForWatch, true}, {S::kPublishingDescription, true}, {static_cast<RoomState>(28), false}}) {
        a_->SetState(state);
        EXPECT_EQ(IsRoomInLobbyPhase(*a_), lobby) << state;
    }
}

// A new room's first match can be set up: its kind is the ordinary one, not a match under way.
TEST(NetworkRoom, ANewRoomAwaitsAnOrdinaryMatch)
{
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CNetworkRoom room(&list, true);
    EXPECT_EQ(room.MatchKind(), -1);
    for (const uint32_t flags : {uint32_t(CNetworkRoom::kOpenOwner), uint32_t(0)}) {
        room.Open(flags);
        EXPECT_EQ(room.MatchKind(), 0) << flags;
    }
}

// A member whose session message failed is lost at the row's next poll: the joined-room manager
// marks its account, and the room does not wait for the keep-alive to run out.
TEST(NetworkRoom, AMemberWhoseSessionMessageFailedIsLost)
{
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CGameSessionJoinedRoomManager joined;
    CNetworkRoom room(&list, true);
    room.UseJoinedRoom(&joined);
    room.Open(CNetworkRoom::kOpenOwner);
    CRoomMemberConnection& row = room.Row(1);
    ASSERT_TRUE(row.AssignAndConnect(kAccounts[1]));
    CConnectSessionMember record;
    ASSERT_TRUE(row.SessionRecord(&record));
    joined.OnMemberEntered(kAccounts[1]);
    EXPECT_TRUE(row.Poll()) << "a member in the session's account list is not lost by that alone";

    // No session is joined, so the message cannot be sent: its target is marked.
    joined.SendSessionMessage(record.account, record.joinTime, 1);
    ASSERT_TRUE(joined.IsMemberFlagged(record.account, record.joinTime));
    EXPECT_FALSE(row.Poll());
    EXPECT_EQ(row.State(), CRoomMemberConnection::kLost);
    EXPECT_EQ(room.Row(0).State(), CRoomMemberConnection::kConnected) << "the owner's own row stays";
}

TEST(NetworkRoom, CapacityIsBoundedByTheTable)
{
    const int32_t saved = GetCurrentRoomSettings().rules[0];
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CNetworkRoom room(&list, true);
    for (auto [rule, capacity] : std::initializer_list<std::pair<int32_t, int32_t>>{{0, 2}, {1, 3}, {7, 9}, {20, 9}, {-4, 2}}) {
        GetCurrentRoomSettings().rules[0] = rule;
        room.Open(CNetworkRoom::kOpenOwner);
        EXPECT_EQ(room.Capacity(), capacity) << rule;
    }
    GetCurrentRoomSettings().rules[0] = saved;
    room.Reset();
    for (int32_t r = 0; r < kRoomRows; ++r) EXPECT_EQ(room.Row(r).RowIndex(), r);
}

// ---- profiles

TEST(RoomMemberProfile, DisconnectFlag)
{
    struct Case {
        int64_t disconnects, matches;
        uint8_t flag;
    };
    for (const Case& c : {Case{0, 0, 0}, {0, 500, 0}, {19, 99, 0}, {20, 99, 1}, {19, 100, 0}, {20, 100, 1},
                          {29, 150, 0}, {30, 150, 1}})
        EXPECT_EQ(ProfileDisconnectFlag(c.disconnects, c.matches), c.flag) << c.disconnects << "/" << c.matches;
}

TEST(RoomMemberProfile, LocalFillAndMessageClampOnlyTheMessage)
{
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CNetworkRoom room(&list, true);
    CNetworkPlayerProfile profile;
    room.SetLocalProfile(&profile);
    room.Open(CNetworkRoom::kOpenOwner);
    profile.stored.rank = 12;
    profile.stored.subRank = 7;
    profile.cardValues[0] = -3;
    profile.entry.charaIndex = -1;
    profile.stored.kindTotals[0][0] = 9;
    std::memset(profile.name, 'n', sizeof profile.name);  // no terminator
    room.FillLocalMemberProfile();
    const CRoomMemberProfile& p = room.Profile(0);
    EXPECT_EQ(p.rankByte, 12);
    EXPECT_EQ(p.subRank, 7);
    EXPECT_EQ(p.entryCharaMatches, 0);
    EXPECT_EQ(std::strlen(p.name), 63u);

    const std::vector<uint8_t> message = room.BuildLocalMemberProfile(2);
    ASSERT_EQ(message.size(), 146u);
    EXPECT_EQ(message[3], 2);  // subject
    EXPECT_EQ(message[4], 0);  // rank clamped
    EXPECT_EQ(message[12], 0);  // sub-rank clamped (low byte of its word)
    EXPECT_EQ(message[30] << 8 | message[31], 0);  // negative card word
    EXPECT_EQ(message[141], 0);  // name terminated

    CRoomMemberProfile counted;
    counted.gamesPlayed = counted.gamesWon = 999;
    counted.winStreak = 1200;
    CRoomMemberProfile::CountWin(counted);
    EXPECT_EQ(counted.gamesPlayed, 999);
    EXPECT_EQ(counted.gamesWon, 999);
    EXPECT_EQ(counted.winStreak, 1201);
}

// ---- entry pages

std::vector<uint8_t> EntryBytes(int32_t chara)
{
    CNetworkEntryRecord entry;
    entry.valid = 1;
    entry.charaIndex = chara;
    std::vector<uint8_t> bytes(CNetworkEntryRecord::kExtendedBytes);
    bytes::SpanWriter out(bytes);
    entry.Write(out, true);
    return bytes;
}

int32_t SetPage(VsCharaSelectData& pages, uint32_t serial, int32_t slot, int32_t chara)
{
    const std::vector<uint8_t> bytes = EntryBytes(chara);
    bytes::ByteReader in(bytes.data(), bytes.size());
    return pages.SetPage(serial, slot, in);
}

TEST(VsCharaSelectData, PagesFillPerSerialAndEvictTheOldest)
{
    VsCharaSelectData pages;
    SetPage(pages, 50, 0, 1);
    EXPECT_EQ(pages.FindPage(50), nullptr);
    SetPage(pages, 50, 1, 2);
    ASSERT_NE(pages.FindPage(50), nullptr);
    SetPage(pages, 50, 0, 5);  // a later record replaces only its slot
    EXPECT_EQ(pages.FindPage(50)->entries[0].charaIndex, 5);
    EXPECT_EQ(pages.FindPage(50)->entries[1].charaIndex, 2);

    // Each new serial takes the first unused page, behind the used ones.
    for (uint32_t serial = 51; serial < 58; ++serial) EXPECT_EQ(SetPage(pages, serial, 0, 1), int32_t(serial - 50));
    EXPECT_EQ(SetPage(pages, 58, 0, 1), 7);  // the ninth serial takes serial 50's page
    EXPECT_EQ(pages.FindPage(50), nullptr);
    EXPECT_EQ(pages.PageAt(0).serial, 58u);

    // A slot beyond the two players and a cut record are dropped.
    EXPECT_EQ(SetPage(pages, 51, 2, 1), -1);
    const std::vector<uint8_t> cut = EntryBytes(1);
    bytes::ByteReader in(cut.data(), 10);
    EXPECT_EQ(pages.SetPage(51, 1, in), -1);
    EXPECT_EQ(pages.PageAt(0).serial, 58u);
}

// ---- the reader, results, ready time limit and the synchronisation steps

std::vector<uint8_t> Msg(uint16_t code, std::initializer_list<std::pair<int, uint64_t>> fields = {})
{
    // Each field: its size in bytes and its value, big-endian.
    std::vector<uint8_t> out{uint8_t(code >> 8), uint8_t(code)};
    for (const auto& [size, value] : fields)
        for (int i = size; i-- > 0;) out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

// Puts a message into a row's queue as if the row's member had sent it.
void Arrive(CNetworkRoom& room, int32_t row, const std::vector<uint8_t>& message)
{
    ASSERT_TRUE(room.Row(row).Channel().QueueLocal(message.data(), uint16_t(message.size())));
}

TEST_F(RoomTrio, ReaderActsOnEachCodeOnItsSideAndDropsForgedOnes)
{
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    std::strcpy(b_->Profile(1).name, "bee");
    struct Case {
        const char* what;
        CNetworkRoom* room;
        uint16_t from;
        std::vector<uint8_t> message;
        bool applied;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"ready from a player", a_.get(), 1, Msg(5, {{1, 1}}), true, [&] { return a_->Order().SlotReady(1) && a_->Order().AckBits(1) == 1; }},
        {"ready value 3 changes nothing", a_.get(), 2, Msg(5, {{1, 3}}), true, [&] { return a_->Order().AckBits(2) == 0; }},
        {"game result", a_.get(), 1, Msg(125, {{2, 0xFFFF}}), true, [&] { return a_->Flags().gameResult == -1 && a_->Flags().resultReceived; }},
        {"process request", a_.get(), 2, Msg(128), true, [&] { return a_->Flags().resultPending && a_->Flags().resultRequester == 2; }},
        {"owner's code from a member", a_.get(), 1, Msg(131, {{2, 1}}), false, [&] { return a_->Flags().allReady == 0; }},
        {"forged result answer", b_.get(), 2, Msg(129), false, [] { return true; }},
        {"all ready from the owner", b_.get(), 0, Msg(131, {{2, 1}}), true, [&] { return b_->Flags().allReady == 1; }},
        {"statuses", b_.get(), 0, Msg(103, {{1, 0}, {1, 2}, {1, 1}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}), true,
         [&] { return b_->Row(1).statusWord == 2 && b_->Row(2).statusWord == 1; }},
        {"standing", b_.get(), 0, Msg(138, {{2, 3}, {2, 1}}), true, [&] { return b_->Flags().standing[3] == 1; }},
        {"standing of member 9", b_.get(), 0, Msg(138, {{2, 9}, {2, 1}}), true, [&] { return b_->Flags().standing[8] == -1; }},
        {"series result", b_.get(), 0, Msg(137, {{2, 2}}), true, [&] { return b_->Flags().seriesState == 1 && b_->Flags().seriesResult == 1; }},
        {"info about member 9", b_.get(), 0, Msg(142, {{2, 9}}), false, [] { return true; }},
        {"slot value 2", a_.get(), 1, Msg(145, {{4, 2}, {4, 5}}), true, [&] { return a_->Flags().slotValues == std::array<int32_t, 2>{-1, -1}; }},
        {"slot value", a_.get(), 1, Msg(145, {{4, 1}, {4, 5}}), true, [&] { return a_->Flags().slotValues[1] == 5; }},
        {"code 102", a_.get(), 1, Msg(102), false, [] { return true; }},
        {"code 113", b_.get(), 0, Msg(113), false, [] { return true; }},
        {"code 135", a_.get(), 1, Msg(135), false, [] { return true; }},
        {"code 136", b_.get(), 0, Msg(136), false, [] { return true; }},
        {"short ready", a_.get(), 1, Msg(5), false, [] { return true; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.room->ApplyRoomMessage(c.from, c.message.data(), c.message.size()), c.applied) << c.what;
        EXPECT_TRUE(c.check()) << c.what;
    }

    // 12 about the local member keeps the local name; about another member it takes the name.
    CRoomMemberProfile sent;
    std::strcpy(a_->Profile(1).name, "forged");
    a_->Profile(1).gamesPlayed = 4;
    std::vector<uint8_t> update = a_->BuildMemberProfileUpdate(1);
    ASSERT_TRUE(b_->ApplyRoomMessage(0, update.data(), update.size()));
    EXPECT_STREQ(b_->Profile(1).name, "bee");
    EXPECT_EQ(b_->Profile(1).gamesPlayed, 4);
    EXPECT_EQ(b_->Profile(1).infoState, 3);
    ASSERT_TRUE(c_->ApplyRoomMessage(0, update.data(), update.size()));
    EXPECT_STREQ(c_->Profile(1).name, "forged");
}

TEST_F(RoomTrio, MemberListWithTooManyMembersIsRefusedWhole)
{
    a_->AddToPlayOrder(1);
    a_->SendRoomMemberList(false, false);
    std::vector<std::vector<uint8_t>> bodies;
    ASSERT_EQ(Codes(b_->Row(0), &bodies), std::vector<int32_t>{3});
    std::vector<uint8_t> list = bodies[0];
    list[14] = 10;  // order count
    EXPECT_FALSE(b_->ApplyRoomMessage(0, list.data(), list.size()));
    EXPECT_EQ(b_->Order().Count(), 0);
    EXPECT_TRUE(b_->ApplyRoomMessage(0, bodies[0].data(), bodies[0].size()));
    EXPECT_EQ(OrderOf(b_->Order()), (std::vector<uint16_t>{0, 1}));
    // The entry for the member itself is skipped; member 2's row starts connecting.
    EXPECT_EQ(b_->Row(2).State(), CRoomMemberConnection::kConnected);
    EXPECT_EQ(b_->Row(2).AccountId(), kAccounts[2]);
}

TEST_F(RoomTrio, OnePassReadsRowsAnswersAcknowledgementsAndSendsTheList)
{
    // Member 1's hello and ready request arrive through the loopback.
    b_->Row(0).Send(Msg(0, {{1, 1}}), false);
    b_->Row(0).Send(Msg(5, {{1, 1}}), false);
    a_->HandleRoomMessages(false);
    EXPECT_EQ(OrderOf(a_->Order()), (std::vector<uint16_t>{0, 1}));
    EXPECT_TRUE(a_->Order().SlotReady(1));
    EXPECT_EQ(Codes(b_->Row(0)), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(Codes(c_->Row(0)), (std::vector<int32_t>{3}));
}

// The owner's result step after `results` games (0 first player won, -1 draw, 1 second), with the
// codes that went to member 2 (a spectator).
std::vector<int32_t> PlayGames(CNetworkRoom& owner, CRoomMemberConnection& spectatorRow, std::initializer_list<int32_t> results)
{
    std::vector<int32_t> codes;
    for (int32_t result : results) {
        owner.Flags().gameResult = result;
        owner.Flags().resultReceived = 1;
        owner.Flags().resultPending = 1;
        owner.Flags().resultRequester = 1;
        EXPECT_FALSE(owner.UpdateGameResultStep());
        uint8_t buffer[600];
        for (int32_t n; (n = spectatorRow.ReadMessage(buffer, sizeof buffer)) >= 0;) codes.push_back(buffer[0] << 8 | buffer[1]);
    }
    return codes;
}

TEST_F(RoomTrio, ResultsCountSeriesAndMarkWhoLeaves)
{
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    CPlayerMatchRoomSettings& rules = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = rules;
    struct Case {
        int32_t rule11;
        std::initializer_list<int32_t> results;
        int32_t seriesResults;
    };
    for (const Case& c : {Case{0, {0, -1, 0}, 3}, Case{2, {0, 0}, 0}, Case{2, {0, 0, 0}, 1}, Case{10, {0, 0, 0, 0}, 0}}) {
        rules.rules[10] = c.rule11;
        a_->ClearSeriesCounters();
        const std::vector<int32_t> codes = PlayGames(*a_, c_->Row(0), c.results);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 137), c.seriesResults) << "rule 11 = " << c.rule11;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 108), int(c.results.size()));
    }
    // The requester hears that its result is processed.
    EXPECT_EQ(Codes(b_->Row(0)).back(), 129);

    // A draw at the start of a pairing: even standing, 139, and both leave unless rule 10 = 2.
    for (int32_t rule10 : {0, 1, 2, 4}) {
        rules.rules[9] = rule10;
        a_->ClearSeriesCounters();
        const std::vector<int32_t> codes = PlayGames(*a_, c_->Row(0), {-1});
        EXPECT_EQ(a_->Order().SeriesStanding(), CRoomMatchOrder::Standing::kEven);
        EXPECT_EQ(a_->Order().SeriesGameCount(), 0);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 139), 1);
        EXPECT_EQ(a_->Order().LeaveSeat(0) && a_->Order().LeaveSeat(1), rule10 != 2) << "rule 10 = " << rule10;
    }
    // Counters stop at 999; the streak goes on.
    a_->Profile(0).gamesPlayed = a_->Profile(0).gamesWon = 999;
    a_->Profile(0).winStreak = 1500;
    PlayGames(*a_, c_->Row(0), {0});
    EXPECT_EQ(a_->Profile(0).gamesPlayed, 999);
    EXPECT_EQ(a_->Profile(0).gamesWon, 999);
    EXPECT_EQ(a_->Profile(0).winStreak, 1501);
    rules = saved;
}

TEST_F(RoomTrio, ReadyTimeLimitWarnsThenRotatesTheHesitatingPlayer)
{
    CPlayerMatchRoomSettings& rules = GetCurrentRoomSettings();
    const int32_t saved = rules.rules[8];
    rules.rules[8] = 1;
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    // A queue whose members all sit out: no timer runs and nothing is sent.
    a_->Order().ToggleSitOut(2);
    for (int frame = 0; frame < 700; ++frame) EXPECT_TRUE(a_->UpdateReadyTimeLimit());
    EXPECT_EQ(a_->Order().ReadyWait(0), 0);
    EXPECT_TRUE(Codes(b_->Row(0)).empty());
    a_->Order().ToggleSitOut(2);

    // Member 1 is ready, the owner in slot 0 is not: its time runs.
    ASSERT_TRUE(a_->Order().SetPlayerReady(1, true));
    int frames = 1;
    EXPECT_FALSE(a_->UpdateReadyTimeLimit());
    EXPECT_EQ(a_->Row(0).statusWord, 1);
    EXPECT_EQ(Codes(b_->Row(0)), std::vector<int32_t>{103});
    for (; frames < 300; ++frames) a_->UpdateReadyTimeLimit();
    EXPECT_EQ(a_->Row(0).statusWord, 1);
    a_->UpdateReadyTimeLimit();
    ++frames;
    EXPECT_EQ(a_->Row(0).statusWord, 2);
    EXPECT_EQ(a_->Row(1).statusWord, 0);
    for (; frames < 599; ++frames) a_->UpdateReadyTimeLimit();
    EXPECT_EQ(OrderOf(a_->Order()), (std::vector<uint16_t>{0, 1, 2}));
    a_->UpdateReadyTimeLimit();
    EXPECT_EQ(OrderOf(a_->Order()), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(a_->Order().ReadyWait(0), 0);
    EXPECT_EQ(a_->Row(2).statusWord, 0);
    rules.rules[8] = saved;
}

TEST_F(RoomTrio, PhaseBarrierPassesOnlyWhenEveryAdmittedMemberIsThere)
{
    // The owner alone: its report comes back through its own row, then it passes.
    a_->Row(1).admitted = a_->Row(2).admitted = 0;
    EXPECT_FALSE(a_->SyncRoomPhase(4, false));
    a_->HandleRoomMessages(false);
    EXPECT_TRUE(a_->SyncRoomPhase(4, false));

    // With member 1 admitted: the member reports, the owner confirms, the member passes.
    a_->Row(1).admitted = 1;
    EXPECT_FALSE(b_->SyncRoomPhase(5, false));
    EXPECT_FALSE(a_->SyncRoomPhase(5, false));
    a_->HandleRoomMessages(false);
    EXPECT_TRUE(a_->SyncRoomPhase(5, false));
    EXPECT_FALSE(b_->SyncRoomPhase(5, false));
    b_->HandleRoomMessages(false);
    EXPECT_TRUE(b_->SyncRoomPhase(5, false));
    // The next phase closes it until the owner confirms again.
    EXPECT_FALSE(b_->SyncRoomPhase(6, false));
}

TEST_F(RoomTrio, SettingsApplyOncePerRevisionAndRuleChangesResetTheQueue)
{
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = current;
    a_->OwnerDraft().rules[8] = 3;
    a_->OwnerDraft().rules[0] = 5;  // the room size: 2 players and 5 more
    uint8_t delta[1024];
    const size_t length = a_->OwnerDraft().WriteDelta(6, delta, sizeof delta);
    a_->PublishRoomSettings(delta, uint32_t(length));
    std::vector<std::vector<uint8_t>> bodies;
    ASSERT_EQ(Codes(b_->Row(0), &bodies), std::vector<int32_t>{114});
    ASSERT_TRUE(b_->ApplyRoomMessage(0, bodies[0].data(), bodies[0].size()));
    b_->ApplyReceivedRoomSettings();
    EXPECT_EQ(current.rules[8], 3);
    EXPECT_EQ(b_->Capacity(), 7) << "the member's room takes the size the owner's settings give";
    current.rules[8] = 0;
    ASSERT_TRUE(b_->ApplyRoomMessage(0, bodies[0].data(), bodies[0].size()));
    b_->ApplyReceivedRoomSettings();
    EXPECT_EQ(current.rules[8], 0);  // the same revision again is not applied

    // On the owner a changed sit-out rule clears every sit-out mark.
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    a_->Order().ToggleSitOut(2);
    (void)Codes(a_->Row(0));
    a_->SettingsSync().received.CopyFrom(current);
    a_->SettingsSync().received.rules[7] = current.rules[7] + 1;
    a_->SettingsSync().receivedRevision = a_->PublishedRevision() + 5;
    a_->ApplyReceivedRoomSettings();
    EXPECT_EQ(a_->Order().SitOutCount(), 0);
    EXPECT_EQ(a_->Order().SitOutMark(2), 0);
    EXPECT_EQ(Codes(a_->Row(0)), std::vector<int32_t>{130});
    current = saved;
}

// The room view keeps the room's rank-point rule: a changed rule 14 is handed to it when the
// settings are applied, an unchanged one is not.
namespace {
int32_t g_viewRule = 0;
int32_t g_viewRuleSets = 0;
}  // namespace

TEST_F(RoomTrio, AChangedRankPointRuleIsHandedToTheRoomView)
{
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = current;
    const RoomScreenHooks savedHooks = GetRoomScreenHooks();
    GetRoomScreenHooks().roomViewRuleValue = [] { return g_viewRule; };
    GetRoomScreenHooks().setRoomViewRuleValue = [](int32_t value) {
        g_viewRule = value;
        ++g_viewRuleSets;
    };
    g_viewRule = 2;
    g_viewRuleSets = 0;
    for (const int32_t rule : {2, 1, 1, 0}) {
        b_->SettingsSync().received.CopyFrom(current);
        b_->SettingsSync().received.rules[13] = rule;
        b_->SettingsSync().receivedRevision = b_->SettingsSync().appliedRevision + 1;
        b_->ApplyReceivedRoomSettings();
        EXPECT_EQ(g_viewRule, rule);
    }
    EXPECT_EQ(g_viewRuleSets, 2) << "only the two changes reach the view";
    GetRoomScreenHooks() = savedHooks;
    current = saved;
}

// ---- joining

ReceivedPacket Packet(const PacketBuffer& buffer, uint64_t sender)
{
    ReceivedPacket p;
    std::memcpy(p.data, buffer.data, buffer.length);
    p.length = buffer.length;
    p.position = 1;
    p.sender = sender;
    return p;
}

PacketBuffer JoinRequest(uint64_t declared)
{
    PacketBuffer b;
    b.PutU8(kPacketRoomJoinRequest);
    b.PutU64(declared);
    b.PutU64(declared);
    b.PutU32(0);
    return b;
}

PacketBuffer JoinReply(uint8_t reason, uint16_t given)
{
    PacketBuffer b;
    b.PutU8(kPacketRoomJoinReply);
    b.PutU8(reason);
    b.PutU64(kAccounts[0]);
    b.PutU16(0);
    b.PutU16(given);
    return b;
}

TEST_F(RoomTrio, OwnerAnswersJoinRequestsOnlyForTheirSenderAndAFreeRow)
{
    // A resent request gets the row the member already has.
    ReceivedPacket again = Packet(JoinRequest(kAccounts[1]), kAccounts[1]);
    const std::optional<PacketBuffer> reply = a_->AnswerJoinRequest(again);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->length, 14u);
    EXPECT_EQ(reply->data[1], 0);
    EXPECT_EQ(reply->data[12] << 8 | reply->data[13], 1);
    // A request naming someone else than its storefront sender, a cut one, and one for which no
    // row is free get no answer.
    ReceivedPacket forged = Packet(JoinRequest(kAccounts[2]), kAccounts[1]);
    EXPECT_FALSE(a_->AnswerJoinRequest(forged));
    PacketBuffer cut = JoinRequest(kAccounts[1]);
    cut.length = 12;
    ReceivedPacket shortPacket = Packet(cut, kAccounts[1]);
    EXPECT_FALSE(a_->AnswerJoinRequest(shortPacket));
    a_->Row(2).Reset();
    a_->Row(2).JoinLoopback(nullptr);
    ASSERT_TRUE(a_->Row(2).AssignAndConnect(kAccounts[2]));
    ReceivedPacket stranger = Packet(JoinRequest(4004), 4004);
    EXPECT_FALSE(a_->AnswerJoinRequest(stranger));
    // A member's own request names its account with the storefront's platform kind, as the
    // session lists it: an owner refuses an account the session knows with another kind.
    PacketBuffer built;
    ASSERT_TRUE(b_->BuildRoomJoinRequest(built));
    ASSERT_EQ(built.length, 21u);
    EXPECT_EQ(built.data[17] << 24 | built.data[18] << 16 | built.data[19] << 8 | built.data[20], ParsePlatformName("STEAM"));
}

// A joiner's room, opened: the local member is kAccounts[2], the owner it asks for a row kAccounts[0].
struct JoinerRoom {
    JoinerRoom()
    {
        FillSessionMembers(list, kAccounts[2]);
        list.ownerAccountId = kAccounts[0];
        room.SetLocalProfile(&profile);
        room.Open(0);
    }
    CConnectSessionMemberList list;
    CNetworkPlayerProfile profile;
    CNetworkRoom room{&list, true};
};

TEST(RoomJoin, JoinerTakesOnlyItsOwnersReplyForARowOfTheRoom)
{
    const int32_t savedRule = GetCurrentRoomSettings().rules[0];
    GetCurrentRoomSettings().rules[0] = 1;
    struct Case {
        const char* what;
        PacketBuffer reply;
        uint64_t sender;
        RoomState state;
        RoomError error;
        uint16_t local;
    };
    using S = RoomState;
    const Case cases[] = {
        {"accepted", JoinReply(0, 2), kAccounts[0], S::kSayingHello, RoomError::kNone, 2},
        // The joiner knows three rows; the owner's room is larger.
        {"row beyond the known size", JoinReply(0, 4), kAccounts[0], S::kSayingHello, RoomError::kNone, 4},
        {"row 9", JoinReply(0, 9), kAccounts[0], S::kWaitingForJoinReply, RoomError::kNone, kNoRoomMember},
        {"another user's reply", JoinReply(0, 1), kAccounts[2], S::kWaitingForJoinReply, RoomError::kNone, kNoRoomMember},
        {"recently messaged", JoinReply(1, 0xFFFF), kAccounts[0], S::kFailed, RoomError::kRefusedRecent, kNoRoomMember},
        {"other platform", JoinReply(2, 0xFFFF), kAccounts[0], S::kFailed, RoomError::kRefusedPlatform, kNoRoomMember},
    };
    for (const Case& c : cases) {
        JoinerRoom opened;
        CNetworkRoom& joiner = opened.room;
        EXPECT_EQ(joiner.State(), RoomState::kWaitingForOwner);
        joiner.StepRoomState();
        ASSERT_EQ(joiner.State(), RoomState::kWaitingForJoinReply) << c.what;
        ReceivedPacket p = Packet(c.reply, c.sender);
        joiner.OnJoinReply(p);
        EXPECT_EQ(joiner.State(), c.state) << c.what;
        EXPECT_EQ(joiner.ErrorCode(), c.error) << c.what;
        EXPECT_EQ(joiner.LocalIndex(), c.local) << c.what;
        if (c.state != RoomState::kSayingHello) continue;
        // The hello and the joining profile go to the owner; a late reply changes nothing.
        EXPECT_EQ(joiner.Capacity(), std::max<uint16_t>(3, c.local + 1)) << c.what;
        EXPECT_EQ(joiner.Row(0).Channel().UnacknowledgedCount(), 2);
        ReceivedPacket late = Packet(JoinReply(0, 1), kAccounts[0]);
        joiner.OnJoinReply(late);
        EXPECT_EQ(joiner.LocalIndex(), c.local);
    }
    GetCurrentRoomSettings().rules[0] = savedRule;
}

TEST(RoomJoin, WaitsEndInTheirErrors)
{
    struct Case {
        const char* what;
        uint32_t openFlags;
        bool ownerKnown;
        int32_t frames;
        RoomError error;
    };
    // Without notice: one countdown of 600 for the owner. With notice: ten restarts of 3,600 for
    // the owner's notice. With the owner known and no reply: ten resends 30 frames apart.
    const Case cases[] = {
        {"owner never known", 0, false, 601, RoomError::kOwnerWait},
        {"notice never comes", CNetworkRoom::kOpenNotice, false, 3600 + 10 * 3601 + 1, RoomError::kNoticeWait},
        {"no join reply", 0, true, 1 + 30 + 10 * 31 + 1, RoomError::kJoinRetries},
    };
    for (const Case& c : cases) {
        CConnectSessionMemberList list;
        FillSessionMembers(list, kAccounts[1]);
        if (c.ownerKnown) list.ownerAccountId = kAccounts[0];
        CNetworkRoom joiner(&list, true);
        CNetworkPlayerProfile profile;
        joiner.SetLocalProfile(&profile);
        joiner.Open(c.openFlags);
        for (int32_t frame = 1; frame < c.frames; ++frame) {
            joiner.StepRoomState();
            ASSERT_NE(joiner.State(), RoomState::kFailed) << c.what << " failed early at frame " << frame;
        }
        joiner.StepRoomState();
        EXPECT_EQ(joiner.State(), RoomState::kFailed) << c.what;
        EXPECT_EQ(joiner.ErrorCode(), c.error) << c.what;
    }
    CNetworkRoom room;
    room.SetState(static_cast<RoomState>(3));
    room.StepRoomState();
    EXPECT_EQ(room.ErrorCode(), RoomError::kBadState);
}

// The owner answers join requests on the receive thread, under the network mutex, and copies the
// joiner's session record; the game thread's network frame meanwhile writes the same records (the
// member check pings every reachable member and writes its line). Both sides keep to the network
// mutex: a ThreadSanitizer build reports the copy as a race otherwise.
TEST(RoomJoin, TheReceiveThreadsAnswersAndTheNetworkFrameShareTheMemberRecords)
{
    SessionTestWorld world;
    SessionTestUser& owner = world.Add("owner");
    SessionTestUser& joiner = world.Add("joiner");
    const uint64_t joinerId = joiner.Id();
    CConnectSessionMemberList& members = *owner.As([&] {
        CConnectSessionMemberList& list = GetNetwork().Session().Members();
        CSessionAccountEntry self{owner.Id(), 0, 0}, other{joinerId, 0, 0};
        list.SetLocalMember(self, CNpOnlineId{});
        EXPECT_TRUE(list.AddMember(self, CNpOnlineId{}));
        EXPECT_TRUE(list.AddMember(other, CNpOnlineId{}));
        EXPECT_EQ(list.SetMemberSignalingKey(joinerId), 0);
        EXPECT_EQ(list.SetMemberPeerStateByKey(joinerId, 1), 0);
        list.pingAll = 1;
        StartConnectionWatch();
        return &list;
    });
    CNetworkPlayerProfile profile;
    CNetworkRoom room(&members, true);
    room.SetLocalProfile(&profile);
    room.Open(CNetworkRoom::kOpenOwner);

    constexpr int kFrames = 200;
    std::atomic<int> frames{0};
    std::atomic<int> answers{0};
    const uint32_t firstSequence = members.members[members.FindSessionMemberIndex(joinerId)].peerInfo.lineSpec.pingSequence;
    std::thread receiver([&] {
        owner.As([&] {
            // Each pass frees the joiner's row, so that every answer connects it anew and copies
            // its record.
            do {
                std::lock_guard lock(NetworkMutex());
                room.Row(1).Reset();
                ReceivedPacket request = Packet(JoinRequest(joinerId), joinerId);
                if (room.AnswerJoinRequest(request)) ++answers;
            } while (frames.load() < kFrames);
        });
    });
    for (; frames.load() < kFrames; ++frames) {
        owner.As([] {
            // The watch checks the members every 4th frame and latches the first room error (this
            // owner has joined no room): here every frame checks them.
            ConnectionWatch& watch = GetConnectionWatch();
            watch.latchedError = 0;
            watch.frameCounter = 3;
            PerFrameNetworkUpdate();
        });
        joiner.As([] { PumpSignaling(); });
    }
    receiver.join();
    owner.As([] { ClearConnectionWatch(); });
    EXPECT_GT(answers.load(), 0);
    const int index = members.FindSessionMemberIndex(joinerId);
    ASSERT_GE(index, 0);
    EXPECT_NE(members.members[index].peerInfo.lineSpec.pingSequence, firstSequence) << "the member check pinged the joiner";
}

// The receive thread takes the owner's join reply under the room mutex while the screens read the
// room's state on the game thread without it (whether the room is entered, joining or failed): a
// ThreadSanitizer build reports a plain read of the state as a race.
TEST(RoomJoin, TheScreensReadTheStateWhileTheReceiveThreadTakesTheJoinReply)
{
    const int32_t savedRule = GetCurrentRoomSettings().rules[0];
    GetCurrentRoomSettings().rules[0] = 1;
    JoinerRoom opened;
    CNetworkRoom& joiner = opened.room;
    joiner.StepRoomState();
    ASSERT_EQ(joiner.State(), RoomState::kWaitingForJoinReply);

    std::atomic<bool> replied{false};
    std::thread receiver([&] {
        ReceivedPacket reply = Packet(JoinReply(0, 2), kAccounts[0]);
        joiner.OnJoinReply(reply);
        replied = true;
    });
    std::set<RoomState> seen;
    do {
        seen.insert(joiner.State());
    } while (!replied.load());
    receiver.join();
    EXPECT_EQ(joiner.State(), RoomState::kSayingHello);
    EXPECT_EQ(joiner.LocalIndex(), 2);
    for (RoomState state : seen)
        EXPECT_TRUE(state == RoomState::kWaitingForJoinReply || state == RoomState::kSayingHello) << state;
    GetCurrentRoomSettings().rules[0] = savedRule;
}

// ---- help text and player keys

TEST_F(RoomTrio, HelpTextFollowsTheLocalMembersPlaceInTheOrder)
{
    EXPECT_EQ(a_->UpdateRoomHelpText(), 15);  // alone in the order
    for (uint16_t m : {0, 1, 2}) c_->Order().AddToPlayOrder(m);
    EXPECT_EQ(c_->UpdateRoomHelpText(), 29);  // queued
    c_->Order().ToggleSitOut(1);
    EXPECT_EQ(c_->UpdateRoomHelpText(), 33);  // a player sits out
    c_->Order().ToggleSitOut(2);
    EXPECT_EQ(c_->UpdateRoomHelpText(), 33);
    for (uint16_t m : {0, 1, 2}) b_->Order().AddToPlayOrder(m);
    EXPECT_EQ(b_->UpdateRoomHelpText(), 27);  // a player
}

TEST_F(RoomTrio, PlayerKeysAskTheOwnerOnceUntilAcknowledged)
{
    CPlayerMatchRoomSettings& rules = GetCurrentRoomSettings();
    const int32_t savedRule8 = rules.rules[7];
    for (uint16_t m : {0, 1, 2}) {
        a_->Order().AddToPlayOrder(m);
        b_->Order().AddToPlayOrder(m);
    }
    RoomKeyPress sitOut;
    sitOut.sitOut = true;
    rules.rules[7] = 1;
    b_->CheckSitOutKey(sitOut);
    EXPECT_TRUE(Codes(a_->Row(1)).empty()) << "sitting out is locked";
    rules.rules[7] = 0;

    struct Case {
        const char* what;
        bool ready;
        RoomKeyPress press;
        std::vector<int32_t> codes;
    };
    RoomKeyPress confirm, cancel, swap, swapWrongWay;
    confirm.confirm = true;
    cancel.cancel = true;
    swap.confirm = true, swap.direction = {0, 4};
    swapWrongWay.confirm = true, swapWrongWay.direction = {6, 0};
    const Case cases[] = {
        {"ready player confirms", true, confirm, {}},
        {"ready player cancels", true, cancel, {5}},
        {"player confirms", false, confirm, {5}},
        {"second player towards the first", false, swap, {150}},
        {"second player away from the first", false, swapWrongWay, {5}},
        {"sits out", false, sitOut, {6, 5}},
        {"ready and sits out", true, sitOut, {6, 5, 5}},
    };
    for (const Case& c : cases) {
        if (c.ready != b_->Order().SlotReady(1)) {
            b_->Order().SetPlayerReady(0, false);
            ASSERT_TRUE(b_->Order().SetPlayerReady(1, c.ready)) << c.what;
        }
        b_->Flags() = RoomMatchFlags{};
        b_->CheckSitOutKey(c.press);
        b_->CheckPlayerReadyKey(c.press);
        EXPECT_EQ(Codes(a_->Row(1)), c.codes) << c.what;
        // Nothing more until the owner acknowledges.
        b_->CheckSitOutKey(c.press);
        b_->CheckPlayerReadyKey(c.press);
        EXPECT_TRUE(Codes(a_->Row(1)).empty() || c.codes.empty()) << c.what;
    }
    rules.rules[7] = savedRule8;
}

// ---- three rooms over the row loopback, frame by frame

class RoomScenario : public RoomTrio {
protected:
    // One frame on every peer, the owner first: the ready time limit, the reader, the profile
    // exchange and the settings apply. Rows in `silent` (the owner's) hear nothing from their
    // member; every other row is kept alive as the packet layer would.
    void Frame(std::set<int32_t> silent = {})
    {
        for (int32_t r = 1; r < 3; ++r)
            if (!silent.count(r)) a_->Row(r).RefreshTimeout();
        for (CNetworkRoom* room : {b_.get(), c_.get()}) room->Row(0).RefreshTimeout();
        for (CNetworkRoom* room : {a_.get(), b_.get(), c_.get()}) {
            const bool changed = room->IsOwner() && !room->UpdateReadyTimeLimit();
            room->HandleRoomMessages(changed);
            room->UpdateMemberProfiles();
            room->ApplyReceivedRoomSettings();
        }
    }
    static std::vector<uint16_t> Order(CNetworkRoom& room) { return OrderOf(room.Order()); }
};

TEST_F(RoomScenario, HellosProfilesSettingsReadyLimitBarrierResultAndALostMember)
{
    CPlayerMatchRoomSettings& current = GetCurrentRoomSettings();
    const CPlayerMatchRoomSettings saved = current;
    ASSERT_TRUE(b_->Row(1).BindLocal());
    ASSERT_TRUE(c_->Row(2).BindLocal());

    // Two hellos put both members in the order; the member list applies on both.
    b_->SendMemberHello();
    c_->SendMemberHello();
    Frame();
    EXPECT_EQ(Order(*a_), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(Order(*b_), Order(*a_));
    EXPECT_EQ(Order(*c_), Order(*a_));

    // Profiles flow until every member knows every member.
    for (int frame = 0; frame < 6; ++frame) Frame();
    for (CNetworkRoom* room : {a_.get(), b_.get(), c_.get()})
        for (int32_t m = 0; m < 3; ++m) EXPECT_EQ(room->Profile(m).infoState, 3) << "member " << m;

    // The owner publishes a ready time limit of 600 frames; the members apply it once.
    a_->OwnerDraft().rules[8] = 1;
    a_->OwnerDraft().rules[10] = 0;  // every game decides the series
    uint8_t delta[1024];
    const size_t length = a_->OwnerDraft().WriteDelta(6, delta, sizeof delta);
    a_->PublishRoomSettings(delta, uint32_t(length));
    Frame();
    EXPECT_EQ(current.rules[8], 1);
    EXPECT_EQ(b_->SettingsSync().appliedRevision, a_->PublishedRevision());
    EXPECT_EQ(b_->SettingsSync().receivedRevision, -1);

    // The owner is ready, player 1 is not: its status runs out and it loses the seat at 600.
    ASSERT_TRUE(a_->Order().SetPlayerReady(0, true));
    Frame();
    EXPECT_EQ(b_->Row(1).statusWord, 1);
    for (int frame = 1; frame < 301; ++frame) Frame();
    EXPECT_EQ(c_->Row(1).statusWord, 2);
    for (int frame = 301; frame < 600; ++frame) Frame();
    EXPECT_EQ(Order(*a_), (std::vector<uint16_t>{0, 2, 1}));
    Frame();
    EXPECT_EQ(Order(*c_), (std::vector<uint16_t>{0, 2, 1}));

    // Both players confirm: ready, and the barrier to phase 4 opens on all three.
    RoomKeyPress confirm;
    confirm.confirm = true;
    a_->CheckPlayerReadyKey(confirm);
    c_->CheckPlayerReadyKey(confirm);
    Frame();
    EXPECT_TRUE(a_->Order().AllReady());
    Frame();
    EXPECT_TRUE(c_->Order().AllReady());
    std::array<bool, 3> passed{};
    for (int frame = 0; frame < 6 && !(passed[0] && passed[1] && passed[2]); ++frame) {
        Frame();
        int32_t i = 0;
        for (CNetworkRoom* room : {a_.get(), b_.get(), c_.get()}) passed[size_t(i++)] = room->SyncRoomPhase(4, false);
    }
    EXPECT_EQ(passed, (std::array<bool, 3>{true, true, true}));

    // The first player's result and its process request reach the owner: counted, the series
    // decided at once (rule 11 = 0), and the request answered.
    a_->SendGameResult(0);
    a_->SendToOwner(RoomMessageCode::kGameResultProcessRequest);
    Frame();
    EXPECT_FALSE(a_->UpdateGameResultStep());
    Frame();
    EXPECT_EQ(a_->Profile(0).gamesWon, 1);
    EXPECT_EQ(c_->Profile(0).gamesWon, 1);
    EXPECT_EQ(b_->Flags().seriesResult, 1);
    EXPECT_EQ(b_->Flags().seriesState, 0);

    // Member 1 stops its keep-alives: the owner removes it and tells the others.
    for (int frame = 0; frame < 483 && a_->Row(1).InUse(); ++frame) Frame({1});
    EXPECT_FALSE(a_->Row(1).InUse());
    Frame();
    EXPECT_EQ(Order(*c_), (std::vector<uint16_t>{0, 2}));
    current = saved;
}

// A member's log line arrives before its profile: the owner shows it only once the profile is
// there, so that the log names the sender. A member that leaves takes its waiting lines along; a
// later member in its row never shows them.
TEST_F(RoomScenario, ALogLineWaitsForItsMembersProfile)
{
    struct Shown {
        uint16_t member;
        int32_t category, row, profileState;
    };
    static std::vector<Shown> shown;
    shown.clear();
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    hooks.addRoomLogLine = [](const CNetworkRoom& room, uint16_t member, int32_t category, int32_t row) {
        shown.push_back({member, category, row, room.Profile(member).infoState});
    };
    const auto arrive = [&](uint16_t member, int32_t category, int32_t row) {
        const std::vector<uint8_t> line = Msg(101, {{4, uint64_t(category)}, {4, uint64_t(row)}});
        ASSERT_TRUE(a_->ApplyRoomMessage(member, line.data(), line.size()));
    };

    ASSERT_NE(a_->Profile(1).infoState, 3);
    arrive(1, 2, 5);
    a_->StepRelayRings();
    EXPECT_TRUE(shown.empty()) << "no line before the member's profile";
    EXPECT_EQ(a_->RelayRing(1).state, RoomRelayRing::kWaitingForProfile);
    // The hellos start the profile exchange; the line shows in the frame the profile arrives.
    ASSERT_TRUE(b_->Row(1).BindLocal());
    ASSERT_TRUE(c_->Row(2).BindLocal());
    b_->SendMemberHello();
    c_->SendMemberHello();
    for (int frame = 0; frame < 8 && shown.empty(); ++frame) {
        Frame();
        a_->StepRelayRings();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].member, 1);
    EXPECT_EQ(shown[0].category, 2);
    EXPECT_EQ(shown[0].row, 5);
    EXPECT_EQ(shown[0].profileState, 3) << "shown with the profile in place";
    EXPECT_EQ(a_->RelayRing(1).state, RoomRelayRing::kIdle);

    // With the profile known, two lines show one a frame, in order.
    arrive(1, 0, 1);
    arrive(1, 0, 2);
    a_->StepRelayRings();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].row, 1);
    a_->StepRelayRings();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].row, 2);

    // Member 2's profile is asked for again (as after a battle) and the member falls silent with
    // a line waiting: the owner removes it, and the row's next profile shows nothing of it.
    for (int frame = 0; frame < 6; ++frame) Frame();
    a_->Profile(2).infoState = 0;
    arrive(2, 1, 1);
    for (int frame = 0; frame < 483 && a_->Row(2).InUse(); ++frame) {
        Frame({2});
        a_->StepRelayRings();
    }
    ASSERT_FALSE(a_->Row(2).InUse());
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(a_->RelayRing(2).HasWaitingLine()) << "the leaver's line went with it";
    a_->Profile(2).infoState = 3;
    a_->StepRelayRings();
    EXPECT_EQ(shown.size(), 3u);
    hooks = saved;
}

}  // namespace

// ---- after a match and back into the room

TEST(RoomAfterMatch, WaitsAskTheScreensThenHoldAndReturnToTheRoom)
{
    struct Case {
        RoomState state;
        RoomPrompt subState;
        bool answered;  // the screens answer the first question
        RoomState endState;
        RoomPrompt endSubstate;
    };
    // The question's answer starts the 300-frame hold; the second answer returns to the room.
    // A wait without a notice comes with its answer and returns at once; unanswered waits stay.
    using S = RoomState;
    using P = RoomPrompt;
    const Case cases[] = {
        {S::kAfterMatchQuestion, P::kMatchStopped, true, S::kReturnToRoom, P::kNone},
        {S::kAfterMatchQuestion, P::kClosedForWatch, true, S::kReturnToRoom, P::kNone},
        {S::kAfterMatchUnplayed, P::kMatchUnplayed, true, S::kReturnToRoom, P::kNone},
        {S::kAfterWatchedMatch, P::kWatchedBattleOver, true, S::kReturnToRoom, P::kNone},
        {S::kAfterFailedMatch, P::kBattleFailed, true, S::kReturnToRoom, P::kNone},
        {S::kAfterMatchQuestion, P::kNoNotice, false, S::kReturnToRoom, P::kNone},
        {S::kAfterMatchUnplayed, P::kMatchUnplayed, false, S::kAfterMatchUnplayed, P::kMatchUnplayed},
    };
    for (const Case& c : cases) {
        CNetworkRoom room;
        room.StartAfterMatchWait(c.state, c.subState);
        room.StepRoomState();
        if (c.answered) {
            room.SetAfterMatchAnswer(1);
            room.StepRoomState();
            ASSERT_EQ(room.AfterMatchPrompt(), RoomPrompt::kClosingWait) << c.subState;
            for (int32_t f = 1; f < CNetworkRoom::kAfterMatchFrames; ++f) room.StepRoomState();
            EXPECT_EQ(room.AfterMatchPrompt(), RoomPrompt::kClosingWait) << c.subState;
            room.StepRoomState();
            EXPECT_EQ(room.AfterMatchPrompt(), RoomPrompt::kCloseNotice) << c.subState;
            EXPECT_EQ(room.State(), c.state) << c.subState;
            room.SetAfterMatchAnswer(1);
            room.StepRoomState();
        }
        EXPECT_EQ(room.State(), c.endState) << c.subState;
        EXPECT_EQ(room.AfterMatchPrompt(), c.endSubstate) << c.subState;
    }
}

TEST_F(RoomTrio, FinishedMatchEntersTheRoomOrWaitsForTheWatch)
{
    a_->SetMatchKind(2);
    a_->FinishRoomMatch();
    EXPECT_EQ(a_->State(), RoomState::kInRoom);
    EXPECT_EQ(a_->MatchKind(), 0);
    const std::array<uint8_t, 12> owner{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(a_->ViewFlags(), owner);
    b_->FinishRoomMatch();
    const std::array<uint8_t, 12> member{1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0};
    EXPECT_EQ(b_->ViewFlags(), member);

    // The owner closed the room for a watch: its notice after the match.
    c_->Flags().watchRequest = 1;
    c_->Profile(1).infoState = 3;
    c_->FinishRoomMatch();
    EXPECT_EQ(c_->State(), RoomState::kAfterMatchQuestion);
    EXPECT_EQ(c_->AfterMatchPrompt(), RoomPrompt::kClosedForWatch);
    EXPECT_EQ(c_->AfterMatchAnswer(), -1);
    EXPECT_EQ(c_->Flags().watchRequest, 0);
    EXPECT_EQ(c_->Profile(1).infoState, 0);
    EXPECT_EQ(c_->Profile(1).refresh, 1);
}

// Back from another scene to the after-match question of a watched battle: its notice unanswered,
// the room kind cleared and the profiles exchanged again; without the room's match flag the watch
// flags stay as they were.
TEST_F(RoomTrio, ReturningToTheAfterMatchQuestionAsksItAgain)
{
    c_->SetMatchKind(2);
    c_->Flags().watchRequest = 1;
    c_->Flags().watchFlag = 0;
    c_->Profile(1).refresh = 0;
    c_->ReturnToAfterMatchQuestion();
    EXPECT_EQ(c_->State(), RoomState::kAfterWatchedMatch);
    EXPECT_EQ(c_->AfterMatchPrompt(), RoomPrompt::kWatchedBattleOver);
    EXPECT_EQ(c_->AfterMatchAnswer(), -1);
    EXPECT_EQ(c_->MatchKind(), 0);
    EXPECT_EQ(c_->Profile(1).refresh, 1);
    EXPECT_EQ(c_->Flags().watchRequest, 1);
    EXPECT_EQ(c_->Flags().watchFlag, 0);
    c_->SetAfterMatchAnswer(1);
    c_->StepRoomState();
    EXPECT_EQ(c_->AfterMatchPrompt(), RoomPrompt::kClosingWait);
}

TEST_F(RoomTrio, ReturnToTheRoomPassesThreeBarriersTogether)
{
    // The first player asks the owner for the reset and holds its return until it is done.
    for (uint16_t m : {1, 0}) b_->Order().AddToPlayOrder(m);
    b_->SetMatchKind(0);
    EXPECT_EQ(b_->ReturnToRoom(false), 0);
    EXPECT_EQ(b_->Flags().resetWait, 1);
    const std::vector<int32_t> sent = Codes(a_->Row(1));
    EXPECT_NE(std::find(sent.begin(), sent.end(), 126), sent.end());
    b_->StepRoomState();
    EXPECT_EQ(b_->State(), RoomState::kReturnToRoom);
    // A member still marked playing holds step 3.
    b_->Order().SetSlotStatus(0, true, false, false);
    b_->SetState(RoomState::kReturnClearingSeats);
    b_->StepRoomState();
    EXPECT_EQ(b_->State(), RoomState::kReturnClearingSeats);

    // With the order empty, owner and member go through phases 1, 2 and 3 into the room.
    b_->Order() = CRoomMatchOrder{};
    b_->Flags().resetWait = 0;
    for (CNetworkRoom* room : {a_.get(), b_.get()}) room->ReturnToRoom(false);
    a_->Row(2).admitted = 0;
    for (int32_t frame = 0; frame < 20 && (a_->State() != RoomState::kInRoom || b_->State() != RoomState::kInRoom); ++frame) {
        for (CNetworkRoom* room : {a_.get(), b_.get()}) {
            room->HandleRoomMessages(false);
            room->AnswerRoomResetRequest();
            room->StepRoomState();
        }
    }
    EXPECT_EQ(a_->State(), RoomState::kInRoom);
    EXPECT_EQ(b_->State(), RoomState::kInRoom);
}

// A member back from its training (activity C) counts as present again once no member is between
// phases; while one is, or while a room battle's phase barrier runs, it stays away.
TEST_F(RoomTrio, AMemberBackFromTrainingCountsAsPresentOnceNoMemberIsBetweenPhases)
{
    ASSERT_EQ(a_->State(), RoomState::kInRoom);
    a_->Row(1).activityC = 1;
    a_->Row(2).phase = 2;
    a_->StepRoomState();
    EXPECT_EQ(a_->Row(1).activityC, 1) << "member 2 is between phases";
    a_->Row(2).phase = 3;
    a_->Flags().roomBattleMode = 3;
    a_->StepRoomState();
    EXPECT_EQ(a_->Row(1).activityC, 1) << "a room battle's barrier runs";
    a_->Flags().roomBattleMode = 0;
    a_->StepRoomState();
    EXPECT_EQ(a_->Row(1).activityC, 0);
}

TEST_F(RoomTrio, MatchConnectionStartsTheMatchOnceThePlayersAreConnected)
{
    MatchSession& match = GetMatchSession();
    const int32_t savedState = match.state;
    for (uint16_t m : {0, 1, 2}) {
        a_->Order().AddToPlayOrder(m);
        c_->Order().AddToPlayOrder(m);
    }
    // A spectator starts at once; a player waits for its connection.
    match.state = kMatchSetup;
    c_->StartMatchConnection();
    c_->StepRoomState();
    EXPECT_EQ(c_->State(), RoomState::kMatchStarting);
    EXPECT_EQ(c_->MatchKind(), -1);
    const std::array<uint8_t, kRoomRows> marks{0, 0, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(c_->Flags().resultMarks, marks);
    a_->SetMatchKind(2);
    a_->StartMatchConnection();
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kMatchConnection);
    match.state = kMatchRunning;
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kMatchStarted);
    EXPECT_EQ(a_->PreviousMatchKind(), 2);
    EXPECT_EQ(a_->ViewFlags()[10], 1);

    // A match session that ended tells the others the broadcast value and waits after the match.
    match.state = kMatchError;
    Codes(b_->Row(0));
    a_->StartMatchConnection();
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kAfterMatchUnplayed);
    EXPECT_EQ(a_->AfterMatchPrompt(), RoomPrompt::kMatchUnplayed);
    // A member out of battle waits after the match too; one still in battle ends its battle.
    b_->Row(1).admitted = 1;
    b_->HandleRoomMessages(false);
    EXPECT_EQ(b_->State(), RoomState::kAfterMatchUnplayed);
    EXPECT_EQ(b_->AfterMatchPrompt(), RoomPrompt::kMatchUnplayed);
    EXPECT_EQ(b_->Flags().broadcastSeen, 1);
    c_->Row(2).admitted = 1;
    match.stream.networkBattle = 1;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    const int32_t savedCode = status.battleEndCode;
    status.battleEndCode = 0;
    a_->StartMatchConnection();
    match.state = kMatchError;
    a_->StepRoomState();
    c_->HandleRoomMessages(false);
    EXPECT_EQ(c_->State(), RoomState::kMatchStarting);
    EXPECT_EQ(status.battleEndCode, 14);
    status.battleEndCode = savedCode;
    match.stream.networkBattle = 0;
    ResetMatchSession();
    match.state = savedState;
}

// ---- in the room

TEST_F(RoomTrio, ReadyPlayersWaitAtMostTheReadyTimeAndRestartWhenOneUnreadies)
{
    a_->EnterRoom();
    a_->SetMatchKind(5);  // no match set-up for this kind: the players stay ready
    for (uint16_t m : {0, 1}) a_->Order().AddToPlayOrder(m);
    for (uint16_t m : {0, 1}) ASSERT_TRUE(a_->Order().SetPlayerReady(m, true));
    // The first ready frame prepares the set-up, which starts the count again.
    for (int32_t f = 0; f < 100; ++f) a_->StepRoomState();
    EXPECT_EQ(a_->ReadyWaitCounter(), 99);
    a_->Order() = CRoomMatchOrder{};
    for (uint16_t m : {0, 1}) a_->Order().AddToPlayOrder(m);
    a_->StepRoomState();
    EXPECT_EQ(a_->ReadyWaitCounter(), 0);
    for (uint16_t m : {0, 1}) ASSERT_TRUE(a_->Order().SetPlayerReady(m, true));
    for (int32_t f = 0; f < CNetworkRoom::kReadyWaitFrames; ++f) a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kInRoom);
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kFailed);
    EXPECT_EQ(a_->ErrorCode(), RoomError::kReadyWait);
}

TEST_F(RoomTrio, EveryEntryStartsTheMatchWithTheFirstPlayersRequestAndTheOwnersAcceptance)
{
    MatchSession& match = GetMatchSession();
    const int32_t savedState = match.state;
    // Member 1 plays first against the owner; the member learns the order from the owner.
    for (uint16_t m : {1, 0}) a_->Order().AddToPlayOrder(m);
    for (uint16_t m : {0, 1}) ASSERT_TRUE(a_->Order().SetPlayerReady(m, true));
    for (CNetworkRoom* room : {a_.get(), b_.get()}) room->SetMatchKind(0);
    a_->Row(2).Reset();
    b_->Row(1).admitted = 1;
    a_->MemberEntry(0).valid = 1, a_->MemberEntry(0).charaIndex = 3;
    a_->MemberEntry(1).valid = 1, a_->MemberEntry(1).charaIndex = 4;
    a_->SendRoomMemberList(false, false);
    b_->HandleRoomMessages(false);
    ASSERT_EQ(b_->Order().Serial(), a_->Order().Serial());
    ASSERT_TRUE(b_->Order().AllReady());
    std::vector<int32_t> toOwner;
    for (int32_t round = 0; round < 2; ++round) {
        // The owner sets up its room's first match straight from opening it; after a match every
        // member enters the room again.
        for (CNetworkRoom* room : {a_.get(), b_.get()})
            if (round > 0 || room != a_.get()) room->EnterRoom();
        for (int32_t frame = 0; frame < 60 && (a_->State() != RoomState::kMatchConnection || b_->State() != RoomState::kMatchConnection); ++frame) {
            for (CNetworkRoom* room : {a_.get(), b_.get()}) {
                room->HandleRoomMessages(false);
                room->StepRoomState();
            }
        }
        EXPECT_EQ(a_->State(), RoomState::kMatchConnection) << round;
        EXPECT_EQ(b_->State(), RoomState::kMatchConnection) << round;
        EXPECT_EQ(b_->Flags().startFlag, 0) << round;
        EXPECT_EQ(a_->Flags().startPending, 1) << round;
    }
    ResetMatchSession();
    match.state = savedState;
}

// The room's windows above are stepped inside the in-room step; the match set-up waits while a
// training wait runs; the players-present sounds play once per pairing.
TEST_F(RoomTrio, InRoomStepRunsTheWindowsAndPlaysThePlayersPresentSoundOnce)
{
    static std::vector<int32_t> sounds;
    static int32_t windowSteps = 0;
    static bool trainingWait = false;
    sounds.clear();
    windowSteps = 0;
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    hooks.playMenuSound = [](int32_t id) { sounds.push_back(id); };
    hooks.stepInRoomWindows = [](CNetworkRoom&) { ++windowSteps; };
    hooks.trainingWaitActive = [] { return trainingWait; };
    a_->EnterRoom();
    a_->SetMatchKind(0);
    for (uint16_t m : {0, 1}) a_->Order().AddToPlayOrder(m);
    for (int32_t f = 0; f < 3; ++f) a_->StepRoomState();
    EXPECT_EQ(windowSteps, 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 153), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 275), 1);
    // Both ready while a training wait runs: the set-up is prepared but goes no further.
    trainingWait = true;
    a_->SettingsSync().pending = 0;
    for (uint16_t m : {0, 1}) ASSERT_TRUE(a_->Order().SetPlayerReady(m, true));
    for (int32_t f = 0; f < 5; ++f) a_->StepRoomState();
    EXPECT_EQ(a_->SetupStep(), RoomSetupStep::kFirstPlayerStep);
    trainingWait = false;
    for (int32_t f = 0; f < 3; ++f) a_->StepRoomState();
    EXPECT_GE(a_->SetupStep(), RoomSetupStep::kAwaitingFirstPlayer);
    hooks = saved;
}

namespace {

// ---- into the battle

// From the match's start the room reaches its battle start barrier; once every member reported
// phase 5 the battle sides are set: a player takes the match's local side, a spectator side 0.
TEST_F(RoomTrio, BattleStartBarrierSetsTheSidesForPlayersAndSpectators)
{
    static std::vector<int32_t> sides;
    sides.clear();
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    hooks.setBattleSides = [](int32_t own) { sides.push_back(own); };
    MatchStream& stream = GetMatchStream();
    const int32_t savedSide = stream.localSide;
    for (uint16_t m : {0, 1, 2}) {
        a_->Order().AddToPlayOrder(m);
        b_->Order().AddToPlayOrder(m);
        c_->Order().AddToPlayOrder(m);
    }
    for (CNetworkRoom* room : {a_.get(), b_.get(), c_.get()}) {
        room->SetRoomBattleBarrier();
        EXPECT_NE(room->State(), RoomState::kBattleBarrier) << "the barrier comes only after the start";
        room->SetState(RoomState::kMatchStarting);
        room->SetRoomMatchStarted();
        EXPECT_EQ(room->State(), RoomState::kMatchStarted);
        room->SetRoomBattleBarrier();
        EXPECT_EQ(room->State(), RoomState::kBattleBarrier);
    }
    // The first player (the owner here) tells itself that the start is under way.
    a_->HandleRoomMessages(false);
    b_->StepRoomState();
    c_->StepRoomState();
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kBattleBarrier) << "the members' phase reports are not read yet";
    a_->HandleRoomMessages(false);
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kInBattle);
    stream.localSide = 1;
    b_->StepRoomState();
    EXPECT_EQ(b_->State(), RoomState::kBattleBarrier) << "the owner's pass is not read yet";
    b_->HandleRoomMessages(false);
    c_->HandleRoomMessages(false);
    b_->StepRoomState();
    c_->StepRoomState();
    EXPECT_EQ(b_->State(), RoomState::kInBattle);
    EXPECT_EQ(c_->State(), RoomState::kInBattle);
    EXPECT_EQ(stream.closing, 1);
    EXPECT_EQ(stream.closingWord, 0);
    // Owner (player 0, local side 0 then), member 1 on side 1, the spectator on side 0.
    EXPECT_EQ(sides.size(), 3u);
    if (sides.size() == 3) EXPECT_EQ(sides[1], 1);
    if (sides.size() == 3) EXPECT_EQ(sides[2], 0);
    stream.localSide = savedSide;
    stream.closing = 0;
    hooks = saved;
}

// The owner publishes each row's character in its session's description once every used row's
// entry is known; a row without its entry holds the update back.
TEST_F(RoomTrio, OwnerPublishesTheMembersCharactersOnceEveryEntryIsKnown)
{
    CPlayerMatchRoomSettings& settings = GetCurrentRoomSettings();
    int16_t savedWords[CPlayerMatchRoomSettings::kMembers];
    std::copy(std::begin(settings.memberWords), std::end(settings.memberWords), savedWords);
    ASSERT_EQ(a_->MemberListDirty(), 1) << "opening the room marks its member list";
    a_->MemberEntry(0).valid = 1;
    a_->MemberEntry(0).charaIndex = 3;
    a_->MemberEntry(1).valid = 1;
    a_->MemberEntry(1).charaIndex = 5;
    a_->StepSessionAttributes();
    EXPECT_EQ(a_->MemberListDirty(), 1) << "member 2's entry has not arrived";
    EXPECT_EQ(a_->AttributeJob(), 0);
    a_->MemberEntry(2).valid = 1;
    a_->MemberEntry(2).charaIndex = 7;
    a_->MemberEntry(2).colourSlot = 4;
    a_->StepSessionAttributes();
    EXPECT_EQ(a_->MemberListDirty(), 0);
    const std::vector<int16_t> words(std::begin(settings.memberWords), std::end(settings.memberWords));
    EXPECT_EQ(words, (std::vector<int16_t>{3, 5, 7, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(settings.memberColours[2].colourSlot, 4);
    EXPECT_EQ(settings.memberColours[3].valid, 0);
    // This process has no joined session of its own: the update ends failed and the job is over.
    a_->StepSessionAttributes();
    EXPECT_EQ(a_->AttributeJob(), 0);
    // A member publishes nothing.
    b_->StepSessionAttributes();
    EXPECT_EQ(b_->AttributeJob(), 0);
    std::copy(std::begin(savedWords), std::end(savedWords), settings.memberWords);
}

// An owner in notice mode waits for its session's description (kPublishingDescription) and fails
// when it cannot be written; once in the room it fails when the asking member left.
TEST(RoomNoticeOwner, WaitsForItsDescriptionAndEndsWhenItsPeerLeaves)
{
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CNetworkPlayerProfile profile;
    CNetworkRoom room(&list, true);
    room.SetLocalProfile(&profile);
    room.Open(CNetworkRoom::kOpenOwner | CNetworkRoom::kOpenNotice);
    EXPECT_EQ(room.State(), RoomState::kPublishingDescription);
    EXPECT_EQ(room.NoticeOwner(), 1);
    room.StepRoomState();
    EXPECT_EQ(room.State(), RoomState::kFailed) << "no joined session of this process to describe";
    EXPECT_EQ(room.ErrorCode(), RoomError::kAttributeUpdate);

    room.Open(CNetworkRoom::kOpenOwner | CNetworkRoom::kOpenNotice);
    SessionClient().attributes.SetDone();
    SessionClient().attributes.result = 0;
    room.StepRoomState();
    EXPECT_EQ(room.State(), RoomState::kInRoom);
    room.StepRoomState();
    EXPECT_EQ(room.State(), RoomState::kInRoom) << "three session members";
    CSessionAccountEntry gone;
    gone.accountId = kAccounts[1];
    ASSERT_TRUE(list.RemoveMember(gone));
    gone.accountId = kAccounts[2];
    ASSERT_TRUE(list.RemoveMember(gone));
    room.StepRoomState();
    EXPECT_EQ(room.State(), RoomState::kFailed);
    EXPECT_EQ(room.ErrorCode(), RoomError::kNoticePeerLost);
    EXPECT_EQ(room.NoticeOwner(), 0);
    SessionClient().attributes.Reset();
}

}  // namespace

namespace {

// The shared selection starts with the second player one value on; a member's update reaches the
// owner, whose record goes back to everyone, and the match's start hands it to the battle.
TEST_F(RoomTrio, SharedSelectionTravelsThroughTheOwnerAndStartsTheBattle)
{
    static RoomBattleChoices copied;
    static int32_t copies = 0;
    copies = 0;
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    hooks.copySelectToBattle = [](const RoomBattleChoices& choices) {
        copied = choices;
        ++copies;
    };
    EXPECT_EQ(a_->SharedSelect().PlayerSlot(1).value1, 1);
    EXPECT_EQ(a_->SharedSelect().PlayerSlot(0).value1, 0);
    // Member 1 decides slot 1 (character 9, colour 4); the stage is still a preview.
    const auto apply = [&](const std::vector<uint8_t>& m) { return a_->ApplyRoomMessage(1, m.data(), m.size()); };
    EXPECT_TRUE(apply(Msg(9, {{1, 0}, {1, 1}, {1, 9}, {1, 4}, {1, 1}})));
    EXPECT_TRUE(apply(Msg(9, {{1, 1}, {1, 12}, {1, 3}, {1, 0}})));
    EXPECT_FALSE(apply(Msg(9, {{1, 2}, {1, 0}, {1, 0}, {1, 0}}))) << "an update of another kind";
    EXPECT_FALSE(apply(Msg(9, {{1, 0}, {1, 1}}))) << "cut short";
    Codes(b_->Row(0));
    a_->SendSelectState(true);
    b_->HandleRoomMessages(false);
    const CRoomSelectState& seen = b_->SharedSelect();
    EXPECT_EQ(seen.PlayerSlot(1).value1, 9);
    EXPECT_EQ(seen.PlayerSlot(1).value2, 4);
    EXPECT_EQ(seen.PlayerSlot(1).decided, 1);
    EXPECT_EQ(seen.SharedA(), 12);
    EXPECT_EQ(seen.SharedB(), 3);
    // The match starting (kMatchStarting) copies the selection into the battle's choices.
    b_->SetState(RoomState::kMatchStarting);
    b_->StepRoomState();
    ASSERT_EQ(copies, 1);
    EXPECT_EQ(copied.players[1].chara, 9);
    EXPECT_EQ(copied.players[1].colour, 4);
    EXPECT_EQ(copied.players[1].decided, 1);
    EXPECT_EQ(copied.players[0].decided, 0);
    EXPECT_EQ(copied.stageA, 12);
    EXPECT_EQ(copied.stageB, 3);
    EXPECT_EQ(copied.stageDecided, 0);
    hooks = saved;
}

}  // namespace

namespace {

// The room's entry (taken when it opened) and its valid character records stand in the profile
// while its match is uploaded; the profile's own come back once, afterwards.
TEST(RoomEntrySwap, TheRoomsEntryStandsInTheProfileAndGoesBackOnce)
{
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CNetworkPlayerProfile profile;
    const int32_t ownValues[6] = {1, 1, 1, 1, 1, 1}, roomValues[6] = {2, 2, 2, 2, 2, 2};
    profile.charaRecords[3].Set(5, ownValues);
    for (bool withEntry : {true, false}) {
        profile.entry.Reset();
        if (withEntry) {
            profile.entry.valid = 1;
            profile.entry.charaIndex = 4;
        }
        CNetworkRoom room(&list, true);
        room.SetLocalProfile(&profile);
        room.Open(CNetworkRoom::kOpenOwner);
        // The player changes its entry after the room opened; the room has its own record of 3.
        profile.entry.charaIndex = 6;
        room.CharaRecord(3).Set(7, roomValues);
        room.RestoreSavedMatchEntry();
        EXPECT_TRUE(room.EntrySwapMark());
        EXPECT_EQ(profile.entry.charaIndex, withEntry ? 4 : 6) << "the room's entry only when it has one";
        EXPECT_EQ(profile.charaRecords[3].colourSlot, 7) << "the records are swapped either way";
        EXPECT_EQ(profile.charaRecords[3].colourValues[0], 2);
        EXPECT_EQ(profile.charaRecords[2].valid, 0) << "a record the room does not hold stays";
        room.PutBackSavedMatchEntry();
        EXPECT_FALSE(room.EntrySwapMark());
        EXPECT_EQ(profile.entry.charaIndex, 6);
        EXPECT_EQ(profile.charaRecords[3].colourSlot, 5);
        // A second put-back changes nothing the player did since.
        profile.entry.charaIndex = 8;
        room.PutBackSavedMatchEntry();
        EXPECT_EQ(profile.entry.charaIndex, 8);
    }
}

}  // namespace

namespace {

// The refresh sound plays once per refresh, and only while the room is in its lobby phase.
TEST_F(RoomTrio, TheRefreshSoundWaitsForTheLobbyPhaseAndPlaysOnce)
{
    static std::vector<int32_t> sounds;
    sounds.clear();
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    hooks.playMenuSound = [](int32_t id) { sounds.push_back(id); };
    ASSERT_EQ(a_->FirstRefresh(), 1) << "the owner's opening asks for a refresh";
    a_->SetState(RoomState::kInBattle);
    a_->StepRefreshSound();
    EXPECT_TRUE(sounds.empty()) << "in battle";
    EXPECT_EQ(a_->FirstRefresh(), 1);
    a_->SetState(RoomState::kInRoom);
    a_->StepRefreshSound();
    a_->StepRefreshSound();
    EXPECT_EQ(sounds, (std::vector<int32_t>{156}));
    EXPECT_EQ(a_->FirstRefresh(), 0);
    hooks = saved;
}

}  // namespace

namespace {

// In the online menus' watch mode an admitted member's room closes (26); the owner's closing
// message reaches the other members.
TEST_F(RoomTrio, InWatchModeTheRoomClosesAndTheOwnerTellsTheMembers)
{
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    static int32_t mode = 0;
    mode = 0;
    hooks.onlineMenuMode = [] { return mode; };
    a_->EnterRoom();
    a_->SetMatchKind(2);
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kInRoom) << "not in watch mode";
    mode = 1;
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kInRoom) << "a kind 2 match without a watch goes on";
    Codes(b_->Row(0));
    a_->SetMatchKind(0);
    a_->StepRoomState();
    EXPECT_EQ(a_->State(), RoomState::kClosedForWatch);
    const std::vector<int32_t> codes = Codes(b_->Row(0));
    EXPECT_NE(std::find(codes.begin(), codes.end(), 106), codes.end());
    hooks = saved;
}

}  // namespace

namespace {

// While a match runs the room turns the network's failures into the battle end code: the first
// problem wins, a lost rollback peer of a player match also ends the online session, and the
// lobby phase, a room without an owner and the online menus after the battle are left alone.
TEST_F(RoomTrio, NetworkCheckSetsTheBattleEndCodeOnlyWhileAMatchRuns)
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    ROLLBACK_GLUE_STATE& glue = GetRollbackGlueState();
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    const RoomScreenHooks saved = hooks;
    static bool onlineMenuScene = false;
    onlineMenuScene = false;
    hooks.inOnlineMenuScene = [] { return onlineMenuScene; };
    struct Case {
        RoomState state;
        bool stopRequest, rollbackTimedOut, menuScene;
        NetworkProblem endCode;
    };
    using S = RoomState;
    using P = NetworkProblem;
    const Case cases[] = {
        {S::kInBattle, true, false, false, P::kMatchStopped},
        {S::kInBattle, false, true, false, P::kRollbackTimedOut},
        {S::kBattleBarrier, true, true, false, P::kMatchStopped},  // the stop request comes first
        {S::kInRoom, true, false, false, P::kNone},                // lobby phase: the room's own error codes
        {S::kMatchConnection, true, false, false, P::kNone},
        {S::kBattleOver, true, false, false, P::kMatchStopped},    // battle over, still on the battle screens
        {S::kBattleOver, true, false, true, P::kNone},             // ... or back in the online menus
        {S::kInBattle, false, false, false, P::kNone},
    };
    for (const Case& c : cases) {
        status.battleEndCode = 0;
        a_->SetState(c.state);
        a_->Flags().matchStopRequest = c.stopRequest ? 1 : 0;
        glue.connectionFailed = c.rollbackTimedOut;
        onlineMenuScene = c.menuScene;
        a_->CheckRoomNetwork();
        EXPECT_EQ(status.battleEndCode, ProblemCode(c.endCode)) << "state " << c.state;
    }
    // A code already set stays; a timed-out connection is reported once.
    status.battleEndCode = 9;
    a_->Flags().matchStopRequest = 0;
    glue.connectionFailed = true;
    a_->CheckRoomNetwork();
    EXPECT_EQ(status.battleEndCode, 9);
    EXPECT_FALSE(glue.connectionFailed);
    status.battleEndCode = 0;
    a_->CheckRoomNetwork();
    EXPECT_EQ(status.battleEndCode, 0);
    // A match whose end code the online menus took is finished: the room waits out of its battle
    // (kAfterMatchIdle, no stop request), so the check does not write the code again.
    status.battleEndCode = 0;
    a_->SetState(RoomState::kInBattle);
    a_->Flags().matchStopRequest = 1;
    a_->EnterAfterMatchIdle();
    EXPECT_EQ(a_->State(), RoomState::kAfterMatchIdle);
    EXPECT_FALSE(a_->MatchStopRequested());
    EXPECT_EQ(a_->AfterMatchAnswer(), -1);
    a_->CheckRoomNetwork();
    EXPECT_EQ(status.battleEndCode, 0);
    // A joiner that has no owner yet has nothing to end.
    b_->SetMemberIndexes(kNoRoomMember, kNoRoomMember);
    b_->SetState(RoomState::kInBattle);
    b_->Flags().matchStopRequest = 1;
    b_->CheckRoomNetwork();
    EXPECT_EQ(status.battleEndCode, 0);
    hooks = saved;
}

TEST_F(RoomTrio, LostPlayerMatchRollbackPeerGivesCode16)
{
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    MatchSession& session = GetMatchSession();
    MatchStream& stream = GetMatchStream();
    const int32_t savedMode = session.onlineMode;
    const uint8_t savedBattle = stream.networkBattle;
    RollbackPeerTable& table = GetRollbackPeerTable();
    const RollbackPeerTable savedTable = table;
    SetBattleSceneQuery([] { return true; });
    session.onlineMode = 2;
    stream.networkBattle = 1;
    table.localHandle = 1;
    table.entries[0].inUse = 1;
    table.entries[0].handle = 2;
    table.entries[0].kind = 1;
    table.entries[0].state = kPeerDisconnected;
    EXPECT_EQ(GetRoomNetworkErrorKind(*a_), 19);
    status.battleEndCode = 0;
    a_->SetState(RoomState::kInBattle);
    a_->CheckRoomNetwork();
    EXPECT_EQ(status.battleEndCode, 16);
    status.battleEndCode = 0;
    table = savedTable;
    SetBattleSceneQuery(nullptr);
    session.onlineMode = savedMode;
    stream.networkBattle = savedBattle;
}

// An owner away from the room that only watches still sends the players' entries when the first
// player's set-up asks for them, and takes part in the phase barrier the first player reported.
TEST_F(RoomTrio, AwayOwnerBroadcastsThePlayersEntriesAndPassesTheReportedBarrier)
{
    CRoomMatchOrder& order = a_->Order();
    order.RemoveFromPlayOrder(0);
    for (uint16_t m : {1, 2, 0}) order.AddToPlayOrder(m);
    a_->Row(0).activityA = 1;  // the owner is at its entry screen
    a_->SetState(RoomState::kInRoom);
    Codes(b_->Row(0));
    a_->Flags().setupFlag = 1;
    a_->StepLobbyPhase();
    EXPECT_EQ(a_->Flags().setupFlag, 0);
    EXPECT_EQ(a_->EntryBroadcastWait(), 2);
    a_->StepLobbyPhase();
    EXPECT_EQ(a_->EntryBroadcastWait(), 2) << "the players' entries are not known yet";
    for (int32_t m : {1, 2}) {
        a_->MemberEntry(m).valid = 1;
        a_->MemberEntry(m).charaIndex = m;
    }
    a_->StepLobbyPhase();
    EXPECT_EQ(a_->EntryBroadcastWait(), 1);
    const std::vector<int32_t> codes = Codes(b_->Row(0));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 143), 2) << "both players' entries";

    // A seated owner runs its own set-up instead.
    order.RemoveFromPlayOrder(0);
    order.RemoveFromPlayOrder(2);
    order.AddToPlayOrder(0);
    a_->Flags().setupFlag = 1;
    a_->StepLobbyPhase();
    EXPECT_EQ(a_->Flags().setupFlag, 1);
    EXPECT_EQ(a_->EntryBroadcastWait(), 1);

    // The first player reported phase 2: the away owner runs that barrier; outside the lobby
    // phase nothing of this runs.
    a_->Flags().roomBattleMode = 2;
    a_->SetState(RoomState::kInBattle);
    Codes(a_->Row(0));
    a_->StepLobbyPhase();
    EXPECT_TRUE(Codes(a_->Row(0)).empty());
    a_->SetState(RoomState::kInRoom);
    a_->StepLobbyPhase();
    const std::vector<int32_t> own = Codes(a_->Row(0));
    EXPECT_NE(std::find(own.begin(), own.end(), 1), own.end()) << "the owner's own phase report";
}

}  // namespace
