// The choices the two players and the room share on the select screens of a room match: per
// player slot a decided flag and two values (character and colour), and the shared stage values
// with their decided flag. Members send their updates to the owner (message 9); the owner sends the
// whole record back to everyone (message 10). When the match starts it is copied into the battle's
// select choices.
#pragma once

#include <array>
#include <cstdint>

#include "base/bytestream.h"

class CRoomSelectState {
public:
    struct Slot {
        uint8_t decided = 0, value1 = 0, value2 = 0;
    };

    CRoomSelectState() { Reset(); }
    // Everything clear, except that the second player's first value starts at 1 (the two players
    // do not open on the same choice).
    void Reset();

    // An update of message 9: kind 0 one player slot (slot, value 1, value 2, decided), kind 1 the
    // shared values (A, B, decided). False when the update is cut short or of another kind; `decided`
    // says whether it carried a decision.
    bool ReadUpdate(bytes::ByteReader& in, bool* decided);
    // The whole record as message 10 carries it: each slot (decided, value 1, value 2), then the
    // shared decided flag, B and A.
    void Read(bytes::ByteReader& in);
    void Write(bytes::ByteWriter& out) const;

    [[nodiscard]] const Slot& PlayerSlot(int32_t slot) const { return slots_[size_t(slot & 1)]; }
    [[nodiscard]] uint8_t SharedDecided() const { return sharedDecided_; }
    [[nodiscard]] uint8_t SharedA() const { return sharedA_; }
    [[nodiscard]] uint8_t SharedB() const { return sharedB_; }

private:
    std::array<Slot, 2> slots_{};
    uint8_t sharedDecided_ = 0, sharedB_ = 0, sharedA_ = 0;
};

// The battle's select choices as the room hands them over when its match starts: per player the
// character, the colour (the low byte of the slot's second value) and whether it was decided, and
// the two stage values with their decided flag.
struct RoomBattleChoices {
    struct Player {
        int32_t chara = 0, colour = 0, decided = 0;
    };
    std::array<Player, 2> players{};
    int32_t stageB = 0, stageA = 0, stageDecided = 0;
};
[[nodiscard]] RoomBattleChoices ChoicesOfSelectState(const CRoomSelectState& state);
