// The event queues that carry traffic between the player-match menus, the requested-value records
// of the online menu (background number, illustration character) and the custom colour record.
// Producers (room message handlers, menus) post an event; the consumer (the player-match
// controller, the create and search menus) picks it up on its next frame. Everything here runs on
// the game thread's frame, so nothing is locked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "code/scene_sub/netwidgets/netrequestedvalue.h"

class CNetworkMenuModeSwitch {
public:
    // One queue of two-word entries (an event code and an argument, or a pointer and a second
    // word), delivered in posting order.
    class CSwitchData {
    public:
        CSwitchData();
        virtual ~CSwitchData() = default;
        CSwitchData(const CSwitchData&) = delete;
        CSwitchData& operator=(const CSwitchData&) = delete;

        void Push(intptr_t first, int32_t second);
        // False on an empty queue (the outputs untouched); otherwise the front entry goes to the
        // outputs that are given and leaves the queue.
        bool Pop(intptr_t* first, int32_t* second);
        // Empties the queue; its storage is kept for the next posts.
        void Clear();
        [[nodiscard]] size_t Size() const { return entries_.size(); }

    private:
        struct Entry {
            intptr_t first;
            int32_t second;
        };
        std::vector<Entry> entries_;
    };

    CNetworkMenuModeSwitch() = default;
    virtual ~CNetworkMenuModeSwitch() = default;
    CNetworkMenuModeSwitch(const CNetworkMenuModeSwitch&) = delete;
    CNetworkMenuModeSwitch& operator=(const CNetworkMenuModeSwitch&) = delete;

    void PushQueue1(intptr_t pointer) { queue1_.Push(pointer, 0); }
    void PushQueue2(intptr_t pointer, int32_t word) { queue2_.Push(pointer, word); }
    void PushQueue3(intptr_t pointer, int32_t word) { queue3_.Push(pointer, word); }
    void PushQueue4(intptr_t pointer) { queue4_.Push(pointer, 0); }
    bool PopQueue1(intptr_t* first, int32_t* second) { return queue1_.Pop(first, second); }
    bool PopQueue2(intptr_t* first, int32_t* second) { return queue2_.Pop(first, second); }
    bool PopQueue3(intptr_t* first, int32_t* second) { return queue3_.Pop(first, second); }
    bool PopQueue4(intptr_t* first, int32_t* second) { return queue4_.Pop(first, second); }
    void ClearAll();

private:
    // Destroyed in reverse order: 4, 3, 2, then 1.
    CSwitchData queue1_;
    CSwitchData queue2_;
    CSwitchData queue3_;
    CSwitchData queue4_;
};

// The one switch the player-match menus share.
CNetworkMenuModeSwitch& GetNetworkMenuModeSwitch();

// Six custom colour values with a valid word (14 bytes as stored).
struct CCustomColorWords {
    static constexpr size_t kValueCount = 6;
    // Where another record keeps its six values: behind its 32-byte head.
    static constexpr size_t kRecordHeadSize = 32;

    uint16_t valid = 0;
    std::array<uint16_t, kValueCount> values{};

    void Clear();
    // Takes the six little-endian values behind a record's head; a record too short for them
    // clears this one and returns false.
    bool SetFromRecord(std::span<const uint8_t> record);
    void CopyFrom(const CCustomColorWords& other);
    void Set(const std::array<uint16_t, kValueCount>& colours);
};
static_assert(sizeof(CCustomColorWords) == 14);
