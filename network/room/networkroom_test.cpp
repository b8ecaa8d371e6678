#include "network/room/networkroom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "network/match/matchrecords.h"
#include "network/room/roomutility.h"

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
    CRoomMatchOrder order = OrderWith({0, 1, 2});
    order.SetWinCounter(0, 2);
    order.SetOutcome(1);
    EXPECT_TRUE(order.RotatePlayers(-1, 2));
    EXPECT_EQ(OrderOf(order), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(order.WinCounter(0), 0);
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
        savedRule_ = GetCurrentRoomSettings().rules[1];
        GetCurrentRoomSettings().rules[1] = 1;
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
    void TearDown() override { GetCurrentRoomSettings().rules[1] = savedRule_; }

    void JoinMember(CNetworkRoom& member, uint16_t index)
    {
        member.Open(0);
        ASSERT_TRUE(member.Row(0).AssignAndConnect(kAccounts[0]));
        member.SetMemberIndexes(index, 0);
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
    EXPECT_EQ(a_->State(), 19);
    EXPECT_EQ(a_->Capacity(), 3);
    EXPECT_EQ(b_->State(), 2);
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
    EXPECT_EQ(a_->SetupStep(), 3);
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

    // Member 2 falls silent: after 480 frames its keep-alive runs out and the next poll loses it.
    for (int frame = 0; frame < 481; ++frame) {
        a_->Row(1).RefreshTimeout();  // member 1 keeps talking
        a_->PollMembers();
    }
    EXPECT_EQ(a_->Row(2).State(), CRoomMemberConnection::kConnected);
    a_->Row(1).RefreshTimeout();
    a_->PollMembers();
    EXPECT_EQ(a_->Row(2).State(), CRoomMemberConnection::kLost);
    EXPECT_EQ(a_->Row(1).State(), CRoomMemberConnection::kConnected);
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
        {"O on the owner goes to its queue", [&] { a_->SendToOwner(116); }, {116}, {}, {}},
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
    b_->SendToOwner(116);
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
    a_->Order().SetPlayerValue(1, 4);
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
    EXPECT_EQ(b_->SetupStep(), 4);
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

    // Connecting members are met; the report at the period's end empties what it held.
    for (int frame = 0; frame < CNetworkRoom::kMetReportFrames - 1; ++frame) a_->UpdateMetMembers();
    EXPECT_EQ(a_->MetMemberCount(), 16);
    a_->UpdateMetMembers();
    EXPECT_EQ(a_->MetMemberCount(), 0);
}

TEST_F(RoomTrio, SpectatorAndLobbyQueries)
{
    a_->AddToPlayOrder(1);
    a_->AddToPlayOrder(2);
    c_->Order() = a_->Order();
    b_->Order() = a_->Order();
    for (CNetworkRoom* room : {a_.get(), b_.get(), c_.get()}) room->SetState(24);
    EXPECT_FALSE(IsWatchingAsSpectator(*a_));
    EXPECT_FALSE(IsWatchingAsSpectator(*b_));
    EXPECT_TRUE(IsWatchingAsSpectator(*c_));
    c_->Order().RemoveFromPlayOrder(2);
    EXPECT_FALSE(IsWatchingAsSpectator(*c_));
    for (auto [state, lobby] : std::initializer_list<std::pair<int32_t, bool>>{{5, false}, {6, true}, {20, true}, {21, false}, {25, false}, {26, true}, {27, true}, {28, false}}) {
        a_->SetState(state);
        EXPECT_EQ(IsRoomInLobbyPhase(*a_), lobby) << state;
    }
}

TEST(NetworkRoom, CapacityIsBoundedByTheTable)
{
    const int32_t saved = GetCurrentRoomSettings().rules[1];
    CConnectSessionMemberList list;
    FillSessionMembers(list, kAccounts[0]);
    CNetworkRoom room(&list, true);
    for (auto [rule, capacity] : std::initializer_list<std::pair<int32_t, int32_t>>{{0, 2}, {1, 3}, {7, 9}, {20, 9}, {-4, 2}}) {
        GetCurrentRoomSettings().rules[1] = rule;
        room.Open(CNetworkRoom::kOpenOwner);
        EXPECT_EQ(room.Capacity(), capacity) << rule;
    }
    GetCurrentRoomSettings().rules[1] = saved;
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

TEST(RoomUtility, MenuResourceListLeavesOutOneGroup)
{
    std::vector<int32_t> groups{99};
    BuildMenuResourceList(true, groups);
    EXPECT_EQ(groups.size(), 30u);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 21), 0);
    BuildMenuResourceList(false, groups);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 22), 0);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 21), 1);
}

}  // namespace
