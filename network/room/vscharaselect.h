// The players' entry records before a room battle. The owner sends both players' records to every
// member (the player entry message); a member keeps them in pages keyed by the room match serial, because they
// may arrive before its own set-up looks for them.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytestream.h"
#include "network/profile/networkprofile.h"

class CNetworkRoom;

class VsCharaSelectData {
public:
    static constexpr int32_t kPages = 8;

    struct Page {
        uint8_t used = 0;
        uint32_t serial = 0;
        std::array<CNetworkEntryRecord, 2> entries{};

        void Reset();
        [[nodiscard]] bool Complete() const { return used && entries[0].valid && entries[1].valid; }
    };

    VsCharaSelectData() { Reset(); }
    void Reset();
    // Stores one received record (slot 0 or 1) in the serial's page, the most recently set
    // first; a ninth serial takes the page set longest ago. Returns the page's position before
    // it moved to the front (7 for an eviction).
    int32_t SetPage(uint32_t serial, int32_t slot, bytes::ByteReader& reader);
    // The serial's complete page, or null.
    [[nodiscard]] const Page* FindPage(uint32_t serial) const;
    // Copies the serial's complete page into the two entries; false when there is none.
    bool FindPage(uint32_t serial, std::array<CNetworkEntryRecord, 2>& out) const;
    [[nodiscard]] const Page& PageAt(int32_t position) const { return *order_[size_t(position)]; }

private:
    void MoveToFront(int32_t position);
    static void LogPageLines(const char* what, int32_t position);

    std::array<Page, kPages> pages_{};
    std::array<Page*, kPages> order_{};
};

// The owner's sending of both players' entry records to every member that is not busy.
class CPlayerEntryBroadcast {
public:
    enum : int32_t { kIdle = 0, kWaiting = 1, kSending = 2, kDone = 3 };

    explicit CPlayerEntryBroadcast(CNetworkRoom& room) : room_(room) {}
    // On the owner only: remember the two players and wait for their entries.
    void Start(int32_t member0, int32_t member1);
    // False once done (or idle), true while it still waits or sends.
    bool Update();
    void Reset();

    [[nodiscard]] int32_t State() const { return state_; }
    [[nodiscard]] int32_t Started() const { return started_; }

private:
    CNetworkRoom& room_;
    int32_t state_ = kIdle;
    int32_t started_ = 0;
    std::array<int32_t, 2> members_{-1, -1};
};
