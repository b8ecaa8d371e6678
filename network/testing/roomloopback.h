// A room link for tests: what this member sends is kept per receiving member, and what the other
// members "send" is queued by the test and read by the room's next update. It lets a test play the
// other members of a room from a script.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "network/match/room.h"

struct RoomLoopback {
    std::array<std::vector<std::vector<uint8_t>>, kRoomMembers> sent{};
    std::array<std::deque<std::vector<uint8_t>>, kRoomMembers> incoming{};
    std::array<int32_t, kRoomMembers> queuePercent{};

    static RoomLoopback& Get()
    {
        static RoomLoopback loopback;
        return loopback;
    }
    // Installs the link with empty queues.
    static void Install()
    {
        Get() = RoomLoopback{};
        SetRoomLink(ROOM_LINK{&Send, &Receive, &Percent});
    }
    // A message from `member` for this room member.
    static void Deliver(int32_t member, const std::vector<uint8_t>& message)
    {
        Get().incoming[size_t(member)].push_back(message);
    }
    // What went to `member` since the last call, oldest first.
    static std::vector<std::vector<uint8_t>> TakeSent(int32_t member)
    {
        std::vector<std::vector<uint8_t>> out;
        out.swap(Get().sent[size_t(member)]);
        return out;
    }
    // The message numbers of what went to `member` since the last call.
    static std::vector<int32_t> TakeSentNumbers(int32_t member)
    {
        std::vector<int32_t> numbers;
        for (const std::vector<uint8_t>& m : TakeSent(member)) numbers.push_back(m.size() >= 2 ? m[0] << 8 | m[1] : -1);
        return numbers;
    }

private:
    static bool Send(int32_t member, const uint8_t* data, size_t length)
    {
        Get().sent[size_t(member)].emplace_back(data, data + length);
        return true;
    }
    static int32_t Receive(int32_t member, uint8_t* out, size_t capacity)
    {
        auto& queue = Get().incoming[size_t(member)];
        if (queue.empty() || queue.front().size() > capacity) return -1;
        const std::vector<uint8_t> m = queue.front();
        queue.pop_front();
        for (size_t i = 0; i < m.size(); ++i) out[i] = m[i];
        return int32_t(m.size());
    }
    static int32_t Percent(int32_t member) { return Get().queuePercent[size_t(member)]; }
};
