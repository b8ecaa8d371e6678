/*
 * Drives the peer-to-peer ping manager by handing it connection events directly and counting
 * ticks, then reads its public fields. The manager is fetched inside As for the test user it
 * belongs to. Bind gives it plain pointers to a signaling manager and a joined room, so the tests
 * that bind a room call ClearAll before destroying that room.
 */
#include "platform/sessions/pingmanager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/sessions/joinedroom.h"
#include "platform/sessions/sessionusers_test.h"

namespace {

// Puts the user id in the first 8 bytes, in the machine's byte order, and zeroes the other 8.
// Taking the array by reference keeps its size, so sizeof gives 16 and not a pointer's size.
void AddressOf(uint64_t user, uint8_t (&address)[16])
{
    std::memset(address, 0, sizeof address);
    std::memcpy(address, &user, 8);
}

}  // namespace

TEST(PingManager, MeasurementOutcomes)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    a.As([&] {
        CSignalingP2PPingManager& m = GetSignalingP2PPingManager();
        uint8_t address[16];
        AddressOf(b.Id(), address);

        // The connection never comes up: 300 ticks of waiting, then the failure.
        m.StartMeasurement(address);
        EXPECT_EQ(m.generation, 1);
        // The limit is exclusive: tick 300 still waits and tick 301 settles with the failure.
        for (int i = 0; i < 300; ++i) m.Tick();
        EXPECT_FALSE(m.IsMeasurementSettled());
        m.Tick();
        EXPECT_TRUE(m.IsMeasurementSettled());
        EXPECT_EQ(m.measurementError, -1000);
        EXPECT_EQ(m.phaseError, 0);  // cleared by the failure reset

        // Established with a signaling manager bound but no estimate: a valid delay of 0.
        CSessionSignalingManager signaling;
        m.Bind(&signaling, nullptr);
        m.StartMeasurement(address);
        m.OnConnectionActivated(1, b.Id(), 77);
        EXPECT_EQ(m.target.state, CSignalingPeerRecord::kActivated);
        m.OnConnectionEstablished(1, b.Id());
        m.Tick();
        EXPECT_EQ(m.measurementState, 2);
        EXPECT_EQ(m.measurementError, 0);
        EXPECT_EQ(m.resultValid, 1);
        // Both start at -1, a value neither check expects, so the checks prove that GetMeasurement
        // wrote them.
        int32_t delay = -1, quality = -1;
        m.GetMeasurement(&delay, &quality);
        EXPECT_EQ(delay, 0);
        EXPECT_EQ(quality, 100);

        // Without a binding: -1000 and no valid result.
        m.ClearAll();
        m.StartMeasurement(address);
        m.OnConnectionEstablished(1, b.Id());
        // One tick is enough here: once the connection is established the 300-tick wait no longer
        // applies, and the missing signaling manager decides the result.
        m.Tick();
        EXPECT_EQ(m.measurementError, -1000);
        EXPECT_EQ(m.resultValid, 0);

        // A dead connection fails the measurement on the next tick.
        m.StartMeasurement(address);
        m.OnConnectionDead(1, b.Id());
        m.Tick();
        EXPECT_EQ(m.measurementError, -1000);
    });
}

TEST(PingManager, ConnectionRequestsOnlyForTheCreatorAndAtMost32)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    SessionTestUser& b = world.Add("b");
    std::unique_ptr<CGameSessionJoinedRoomManager> room;
    a.As([&] { room = std::make_unique<CGameSessionJoinedRoomManager>(); });
    room->SetUser(1);
    CSessionSignalingManager signaling;
    a.As([&] { GetSignalingP2PPingManager().Bind(&signaling, room.get()); });
    uint8_t address[16];
    AddressOf(b.Id(), address);

    // Not in a session yet: ignored.
    a.As([&] { GetSignalingP2PPingManager().OnConnectionRequested(1, b.Id(), address); });
    // State 0 marks a free slot, so the request left no trace in the table.
    EXPECT_EQ(a.As([] { return GetSignalingP2PPingManager().peers[0].state; }), 0);

    ASSERT_TRUE(a.As([&] { return room->PrepareCreate(); }));
    room->GetCreateRequest()->SetLocalUser(1);
    room->GetCreateRequest()->SetPlatform();
    room->GetCreateRequest()->SetMaxPlayers(2);
    room->GetCreateRequest()->SetRoomType("RANK_MATCH");
    ASSERT_TRUE(a.As([&] { return room->StartCreate(); }));
    // Polls for 2500 rounds of at least 2 ms, about 5 seconds. Running out of rounds is not an
    // error here; the state check after the loop reports it.
    for (int i = 0; i < 2500 && room->State() != CGameSessionJoinedRoomManager::kInSession; ++i) {
        a.As([&] { room->Poll(); });
        world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(room->State(), CGameSessionJoinedRoomManager::kInSession);

    a.As([&] {
        CSignalingP2PPingManager& m = GetSignalingP2PPingManager();
        for (int i = 0; i < 33; ++i) {
            uint8_t peer[16];
            AddressOf(host::store::MakeUserId(9000 + i), peer);
            // The second argument is 0, so the id later found in the slot can only have come from
            // the address bytes.
            m.OnConnectionRequested(1, 0, peer);
        }
        int pending = 0;
        for (const auto& p : m.peers) pending += p.state == CSignalingPeerRecord::kPending;
        EXPECT_EQ(pending, 32);
        // Slots fill in order of arrival: ids 9000 to 9031 take slots 0 to 31, and 9032 finds none
        // left.
        EXPECT_EQ(m.peers[31].peerId, host::store::MakeUserId(9031));  // the 33rd was dropped

        // A dead peer is freed on the very next tick; the rest after 300 ticks.
        m.OnConnectionDead(1, host::store::MakeUserId(9000));
        m.Tick();
        EXPECT_EQ(m.peers[0].state, 0);
        EXPECT_EQ(m.peers[1].state, CSignalingPeerRecord::kPending);
        // With the tick above, slot 1 has now seen 301 ticks, the same count at which a waiting
        // measurement fails.
        for (int i = 0; i < 300; ++i) m.Tick();
        EXPECT_EQ(m.peers[1].state, 0);
        m.ClearAll();
    });
    // The room is destroyed in the same user context it was created in, after ClearAll has run.
    a.As([&] { room.reset(); });
}

// A joiner's request kind is 2: connection requests are ignored.
TEST(PingManager, JoinerIgnoresConnectionRequests)
{
    SessionTestWorld world;
    SessionTestUser& a = world.Add("a");
    std::unique_ptr<CGameSessionJoinedRoomManager> room;
    a.As([&] { room = std::make_unique<CGameSessionJoinedRoomManager>(); });
    room->SetUser(1);
    ASSERT_TRUE(a.As([&] { return room->PrepareJoin(); }));
    EXPECT_EQ(room->RequestKind(), 2);
    a.As([&] {
        CSignalingP2PPingManager& m = GetSignalingP2PPingManager();
        m.Bind(nullptr, room.get());
        uint8_t peer[16];
        AddressOf(host::store::MakeUserId(5), peer);
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_TRUE(room->StartJoin());  // state 1: preparing, kind 2
        m.OnConnectionRequested(1, 0, peer);
        EXPECT_EQ(m.peers[0].state, 0);
        // Must precede the reset below, because Bind was given the room's raw pointer.
        m.ClearAll();
        room.reset();
    });
}
