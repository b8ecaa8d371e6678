/*
 * Checks the account id wire form, the cutting of long online ids, the member record's lifetime
 * and the member list with its handles and pings. Most tests work on plain records and need no
 * session around them. The ping test runs inside a test world with two users, because a member
 * that becomes reachable starts a real probe, and it counts the running probes to see when they
 * start and end.
 */
#include "platform/sessions/sessionmember.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bytestream.h"
#include "platform/sessions/sessionlayer.h"
#include "platform/sessions/sessionusers_test.h"
#include "platform/sessions/signaling.h"

namespace {

// The platform kind is fixed at 4; the tests here differ only in id and join time.
CSessionAccountEntry Entry(uint64_t id, uint64_t joinTime = 0)
{
    return {id, 4, joinTime};
}

CNpOnlineId Name(const char* text)
{
    CNpOnlineId id;
    id.Set(text);
    return id;
}

}  // namespace

TEST(AccountIdWire, TwelveBytesBigEndianAndBack)
{
    CNpAccountId id;
    id.SetFromText("76561198000000001", 4);
    EXPECT_EQ(id.valid, 1);
    EXPECT_STREQ(id.text, "76561198000000001");
    bytes::ByteWriter out;
    ASSERT_TRUE(id.Write(out));
    // The id is 0x01100001025E4C01 in hex, so its high byte comes first; the last four bytes are
    // the kind, 4.
    const std::vector<uint8_t> expected = {0x01, 0x10, 0x00, 0x01, 0x02, 0x5E, 0x4C, 0x01, 0, 0, 0, 4};
    EXPECT_EQ(out.take(), expected);

    CNpAccountId back;
    bytes::ByteReader in(expected.data(), expected.size());
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.id, 76561198000000001ull);
    EXPECT_EQ(back.word, 4);
    EXPECT_EQ(back.valid, 0);  // only the id and the kind travel
    // The two compare as the same account although their valid flags differ.
    EXPECT_TRUE(CompareAccountId(id, back));

    // One byte short of a full record: nothing may be taken over, not even the id, for which there
    // would be enough bytes.
    bytes::ByteReader shortInput(expected.data(), 11);
    CNpAccountId untouched;
    EXPECT_FALSE(untouched.Read(shortInput));
    EXPECT_EQ(untouched.id, 0u);
}

TEST(OnlineIdText, FortyCharactersKeptLongerCut)
{
    const std::string forty(40, 'a');
    const std::string fortyOne(41, 'b');
    CNpOnlineId id;
    id.Set(forty.c_str());
    EXPECT_EQ(id.Text(), forty);
    // Set over the 40 characters from before, so leftovers of the first text would show up as
    // well.
    id.Set(fortyOne.c_str());
    EXPECT_EQ(id.Text(), std::string(40, 'b'));
    for (int i = 40; i < 44; ++i) EXPECT_EQ(id.data[i], 0);
}

TEST(SessionMember, ClearKeepsGenerationAndFillNeverGivesSerialZero)
{
    CConnectSessionMember m;
    m.Clear();
    m.Fill(Entry(7, 1234), Name("seven"));
    EXPECT_EQ(m.serial, 1);
    EXPECT_EQ(m.spareIndex, -1);
    EXPECT_EQ(m.joinTime, 1234u);
    EXPECT_STREQ(m.account.text, "7");
    m.signalingKey = 7;
    // A state other than 1 starts no ping, so this test can do without a test world.
    m.SetPeerState(2);
    m.Clear();
    EXPECT_EQ(m.serial, 0);
    EXPECT_EQ(m.generation, 1);
    EXPECT_EQ(m.signalingKey, 32u);
    EXPECT_EQ(m.joinTime, 1234u);  // kept, as the spare index is
    EXPECT_EQ(m.spareIndex, -1);
    EXPECT_EQ(m.peerInfo.peerState, 0);

    // 65,535 further fills wrap the serial past 0 to 1.
    for (int i = 0; i < 65535; ++i) m.Fill(Entry(7), Name("seven"));
    // The first fill left the generation at 1. Another 65,534 fills bring it to 65,535, and the
    // last one would give 0, which is skipped because it marks a cleared record.
    EXPECT_EQ(m.serial, 1);

    CConnectSessionMember copy;
    copy = m;
    EXPECT_EQ(copy.serial, m.serial);
    EXPECT_EQ(copy.onlineId, m.onlineId);
    EXPECT_EQ(copy.account, m.account);
}

// Follows two members through adding, removal and return, then overfills a second list.
TEST(SessionMemberList, AddRemoveHandlesAndCodes)
{
    CConnectSessionMemberList list;
    EXPECT_EQ(list.FindMemberBySignalingKey(0), -1);  // a cleared member's key is 32, not 0
    ASSERT_TRUE(list.AddMember(Entry(100), Name("a")));
    ASSERT_TRUE(list.AddMember(Entry(200), Name("b")));
    EXPECT_EQ(list.count, 2);
    list.ownerAccountId = 200;
    ASSERT_NE(list.GetOwnerMember(), nullptr);
    EXPECT_EQ(list.GetOwnerMember()->accountId, 200u);

    CConnectSessionMemberHandle handle = CConnectSessionMemberList::MakeHandle(0, list.members[0]);
    EXPECT_TRUE(list.IsHandleCurrent(handle));
    // The handle is current, but the member's peer state is still 0.
    EXPECT_FALSE(list.IsHandleConnected(handle));
    EXPECT_EQ(list.SetMemberSignalingKey(999), CConnectSessionMemberList::kNoAccount);
    // Account 100 is a member, yet its signaling key was never set, so the search by key fails.
    EXPECT_EQ(list.SetMemberPeerStateByKey(100, 1), CConnectSessionMemberList::kNoSignalingKey);

    // A re-filled slot has a new serial: the old handle stops resolving though the id matches.
    CSessionAccountEntry gone = Entry(100);
    EXPECT_EQ(list.RemoveMembers(&gone, 1), 0);
    // The second removal of the same account finds nothing, since the first one emptied the slot.
    EXPECT_EQ(list.RemoveMembers(&gone, 1), CConnectSessionMemberList::kNotFound);
    ASSERT_TRUE(list.AddMember(Entry(100), Name("a again")));
    // Account 100 is back in slot 0, the first free one, but with serial 2 where the handle has 1.
    EXPECT_FALSE(list.IsHandleCurrent(handle));
    // Looking the member up by account id brings the new serial into the handle.
    EXPECT_TRUE(list.FindHandle(&handle));
    EXPECT_TRUE(list.IsHandleCurrent(handle));

    list.SetLocalMember(Entry(200), Name("b"));
    CConnectSessionMemberHandle local;
    ASSERT_TRUE(list.GetLocalHandle(&local));
    // Account 200 was added second, so the handle names list slot 1, not the separate local
    // record.
    EXPECT_EQ(local.index, 1);

    CConnectSessionMemberList full;
    std::vector<CSessionAccountEntry> entries;
    std::vector<CNpOnlineId> names(65, Name("x"));
    for (uint64_t i = 1; i <= 65; ++i) entries.push_back(Entry(i));
    EXPECT_EQ(full.AddMembers(entries.data(), names.data(), 65), CConnectSessionMemberList::kNoFreeSlot);
    // The entries before the failing one stay in the list.
    EXPECT_EQ(full.count, 64);
}

// Pings go over a hub: a member that turns reachable gets its peer address and a ping; without a
// measurement or an estimate the ping is 0 with the has-ping flag set; one probe per peer at once.
TEST(SessionMemberList, PingsUseTheMeasurementElseTheEstimate)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    a.As([&] {
        CConnectSessionMemberList list;
        ASSERT_TRUE(list.AddMember(Entry(b.Id()), Name("b")));
        // The order matters: the key has to be set before the peer state can be reported under it.
        ASSERT_EQ(list.SetMemberSignalingKey(b.Id()), 0);
        ASSERT_EQ(list.SetMemberPeerStateByKey(b.Id(), 1), 0);
        // A reference into the list, so the checks below see each later change to the slot.
        const CConnectSessionMember& m = list.members[0];
        EXPECT_EQ(bytes::LoadU32LE(m.peerInfo.peerAddress), uint32_t(b.Id()));
        EXPECT_EQ(m.peerInfo.lineSpec.hasPing, 1);
        EXPECT_EQ(m.peerInfo.lineSpec.ping, 0);
        EXPECT_EQ(PingTestCount(), 1u);
        const uint32_t firstSequence = m.peerInfo.lineSpec.pingSequence;
        EXPECT_TRUE(list.PingMember(0));
        EXPECT_EQ(PingTestCount(), 1u);  // still one probe in flight
        // The sequence number moves on although no second probe was started.
        EXPECT_EQ(m.peerInfo.lineSpec.pingSequence, (firstSequence + 1) & 0xFFFF);

        CConnectSessionMemberHandle handle = CConnectSessionMemberList::MakeHandle(0, m);
        EXPECT_TRUE(list.IsHandleConnected(handle));

        // A measured delay blends 3/10 old + 7/10 new.
        bytes::StoreU32LE(list.members[0].measuredDelay, 10000);
        // Together with the delay written above, this sets both inputs of the blend by hand, so
        // the result doesn't depend on when a probe completes.
        list.members[0].peerInfo.lineSpec.ping = 20000;
        EXPECT_TRUE(list.PingMember(0));
        EXPECT_EQ(m.peerInfo.lineSpec.ping, 6000 + 7000);

        // Round robin: 64 calls visit each index once, free slots included.
        list.roundRobin = 0;
        // Only slot 0 holds a member, so 63 of these calls visit nobody and still return true.
        for (int i = 0; i < 64; ++i) ASSERT_TRUE(list.UpdatePings());
        EXPECT_EQ(list.roundRobin, 0);
        // With the error word set, a round is refused before any slot is looked at.
        list.error = 1;
        EXPECT_FALSE(list.UpdatePings());
    });
    // The list was destroyed at the end of the block above, and its destructor cancels the probe
    // still running.
    a.As([] { EXPECT_EQ(PingTestCount(), 0u); });  // the list's tests went with it
}
