// A room loopback for tests: the program's room (`GetNetworkRoom`) is entered as one member of a
// room whose other members are played by the test. Each other member's row is joined to a row of a
// far room, so what the program's room sends to member n waits on far row n; what member n
// "sends" is put into the program room's row n, where the next update reads it. The session's
// member list is filled with one account per member so that the rows connect and stay connected.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "network/match/matchsession.h"
#include "network/room/roombattle.h"

// A room message: the code, then each field (size in bytes, value) big-endian.
inline std::vector<uint8_t> RoomTestMessage(uint16_t code, std::initializer_list<std::pair<int, uint64_t>> fields = {})
{
    std::vector<uint8_t> out{uint8_t(code >> 8), uint8_t(code)};
    for (const auto& [size, value] : fields)
        for (int i = size; i-- > 0;) out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

class RoomLoopback {
public:
    static constexpr uint64_t kFirstAccount = 5001;

    // Enters the program's room as `local` (-1: none) of a room owned by `owner`, with the play
    // order `order` (-1 entries end nothing, they are skipped).
    static void Install(int32_t owner, int32_t local, const std::array<int32_t, kRoomRows>& order)
    {
        ResetRoom();
        FillSessionMembers(local);
        Far() = std::make_unique<CNetworkRoom>(&FarMembers(), true);
        CNetworkRoom& room = GetNetworkRoom();
        std::lock_guard lock(room.Mutex());
        // A room just entered knows none of its members' profiles yet, whatever a room entered
        // before it learnt (a room's reset keeps them for its returns).
        for (int32_t member = 0; member < kRoomRows; ++member) room.Profile(member).Clear();
        room.SetMemberIndexes(local >= 0 ? uint16_t(local) : kNoRoomMember, uint16_t(owner));
        room.SetCapacity(kRoomRows);
        room.SetState(RoomState::kInRoom);
        for (int32_t member : order) {
            if (member < 0 || member >= kRoomRows) continue;
            room.AddToPlayOrder(uint16_t(member));
            CRoomMemberConnection& row = room.Row(member);
            if (member == local) {
                if (member == owner) (void)row.BindLocal();
            } else {
                (void)row.AssignAndConnect(kFirstAccount + uint64_t(member));
                row.JoinLoopback(&Far()->Row(member));
            }
            row.phase = 3;
            row.admitted = 1;
        }
        // Every member reached the room: the owner has told them so already.
        room.Flags().allReadySent = 1;
    }
    // Leaves the room and empties the session's member list.
    static void Uninstall()
    {
        ResetRoom();
        MatchMembers().Clear();
        Far().reset();
    }
    // A message from `member` for the program's room.
    static void Deliver(int32_t member, const std::vector<uint8_t>& message)
    {
        (void)GetNetworkRoom().Row(member).Channel().QueueLocal(message.data(), uint16_t(message.size()));
    }
    // What went to `member` since the last call, oldest first.
    static std::vector<std::vector<uint8_t>> TakeSent(int32_t member)
    {
        std::vector<std::vector<uint8_t>> out;
        if (!Far()) return out;
        uint8_t buffer[600];
        for (int32_t n; (n = Far()->Row(member).ReadMessage(buffer, sizeof buffer)) >= 0;) out.emplace_back(buffer, buffer + n);
        return out;
    }
    // As TakeSent, without the profile exchange's messages (code 11), which a member sends on its
    // own whenever it has forgotten the profiles it knew.
    static std::vector<std::vector<uint8_t>> TakeSentWithoutProfiles(int32_t member)
    {
        std::vector<std::vector<uint8_t>> sent = TakeSent(member);
        std::erase_if(sent, [](const std::vector<uint8_t>& m) { return m[0] == 0 && m[1] == 11; });
        return sent;
    }
    // The message codes of what went to `member` since the last call.
    static std::vector<int32_t> TakeSentNumbers(int32_t member)
    {
        std::vector<int32_t> codes;
        for (const std::vector<uint8_t>& m : TakeSent(member)) codes.push_back(m[0] << 8 | m[1]);
        return codes;
    }
    // Leaves `count` unacknowledged messages on the channel towards `member` (17 of 64 is more
    // than a quarter full).
    static void Clog(int32_t member, int32_t count)
    {
        const uint8_t message[2] = {0, 113};
        for (int32_t i = 0; i < count; ++i) (void)GetNetworkRoom().Row(member).Channel().Send(message, 2);
    }

private:
    static std::unique_ptr<CNetworkRoom>& Far()
    {
        static std::unique_ptr<CNetworkRoom> far;
        return far;
    }
    static CConnectSessionMemberList& FarMembers()
    {
        static CConnectSessionMemberList members;
        return members;
    }
    static void FillSessionMembers(int32_t local)
    {
        CConnectSessionMemberList& list = MatchMembers();
        list.Clear();
        for (int32_t m = 0; m < kRoomRows; ++m) {
            CSessionAccountEntry entry;
            entry.accountId = kFirstAccount + uint64_t(m);
            if (!list.AddMember(entry, CNpOnlineId{})) continue;
            CConnectSessionMember& member = list.members[list.FindSessionMemberIndex(entry.accountId)];
            member.peerInfo.peerState = 1;
            member.peerInfo.lineSpec.hasPing = 1;
            if (m == local) list.SetLocalMember(entry, CNpOnlineId{});
        }
        if (local >= 0) list.local.accountId = kFirstAccount + uint64_t(local);
    }
};
