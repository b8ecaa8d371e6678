// The event queues that carry traffic between the player-match menus, the requested-value records
// of the online menu (background number, illustration character) and the custom colour record.
// The one switch is a member of the player-match search-result switch. Producers (room message
// handlers, menus) post an event; the consumer (the player-match controller, the create and search
// menus) picks it up on its next frame. Everything here runs on the game thread's frame, so
// nothing is locked.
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

    // The queue of an index 0-3.
    CSwitchData& Queue(size_t index) { return queues_[index]; }
    [[nodiscard]] const CSwitchData& Queue(size_t index) const { return queues_[index]; }
    void ClearAll();

private:
    // An array is destroyed from its last element: queue 3, 2, 1, then 0.
    std::array<CSwitchData, 4> queues_;
};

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
