// What the room screens draw of the room's members, refreshed once a drawn frame from the room:
// one entry per member row (who sits there, their line grade, seat state and character), the two
// fighters with their ready state and blinking highlight, and the local fighter's line to the
// opponent. The room's own data comes in as a snapshot, so that the tables are built from plain
// values; the snapshot's numbers come from peers and are range-checked before they index anything.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "network/room/roomstate.h"

inline constexpr int32_t kRoomMemberRows = 9;
inline constexpr uint16_t kEmptySeat = 0xFFFF;

// The room as the member tables read it.
struct RoomMemberSnapshot {
    struct Member {
        bool inUse = false;
        // The member's session record is current: its account and line can be read.
        bool sessionCurrent = false;
        bool lineUp = false;
        int32_t lineValue = 0;
        uint64_t accountId = 0;
        uint8_t flagByte = 0;
        int32_t value = 0;
        uint8_t highlight = 0;
        int32_t rankValue = 0;
        // The member's room record: valid, its two words and the character's seven words.
        bool recordValid = false;
        std::array<int32_t, 2> words{};
        std::array<int32_t, 7> chara{};
        // The character number (-1 the random choice).
        int32_t charaNo = -1;
        // Waiting-list position (-1 not waiting).
        int32_t waiting = -1;
        // The row's alert value: 0 none, 1 slow blink, 2 fast blink.
        int32_t alert = 0;
        std::array<uint16_t, 6> joinTime{};
        std::string name;
    };
    struct Seat {
        uint16_t member = kEmptySeat;
        uint8_t marker = 0;
        // The slot's status in the room's play order (CRoomMatchOrder::kStatus...).
        uint8_t state = 0;
    };

    RoomState roomState = RoomState::kIdle;
    uint16_t localIndex = kEmptySeat;
    uint16_t ownerIndex = kEmptySeat;
    int32_t memberLimit = 0;
    int32_t seatCount = 0;
    std::array<Member, kRoomMemberRows> members;
    std::array<Seat, kRoomMemberRows> seats;
    std::array<bool, 2> ready{};
    uint8_t sharedFlag = 0;
    // The opponent's session serial and the three round-trip values (-1 none) of the probe ring.
    uint16_t opponentSerial = 0;
    std::array<int32_t, 3> roundTrips{-1, -1, -1};

    [[nodiscard]] static bool ValidMember(uint16_t index) { return index < kRoomMemberRows; }
    [[nodiscard]] bool IsFighterSeat(int32_t seat) const { return seat == 0 || seat == 1; }
};

// One row of the member table.
struct RoomMemberEntry {
    enum : int32_t { kNone = 0, kMember = 1, kFree = 2, kBeyondLimit = 4, kEmptySeat = 5 };

    int32_t memberIndex = -1;
    int32_t kind = kNone;
    uint8_t flagByte = 0;
    int32_t value = 0;
    uint64_t accountId = 0;
    uint8_t highlight = 0;
    uint8_t local = 0;
    int32_t seatCode = 0;
    int32_t grade = 0;
    int32_t lineValue = -1;
    uint8_t marker = 0;
    int32_t secondWord = 0;
    bool charaValid = false;
    std::array<int32_t, 7> chara{};
    // The character number (-1 the random choice).
    int32_t charaNo = -1;
    int32_t secondGrade = 0;
    uint8_t sharedFlag = 0;
    std::array<uint16_t, 6> joinTime{};
    std::string name;
};

// One fighter seat.
struct RoomFighterEntry {
    enum : int32_t { kFights = 1, kAbsent = 2 };

    int32_t memberIndex = -1;
    int32_t presence = kAbsent;
    uint8_t flagByte = 0;
    int32_t value = 0;
    uint64_t accountId = 0;
    uint8_t highlight = 0;
    // 1 ready, 0 not, 2 while the room is still settling (states 6-18).
    int32_t ready = 0;
    int32_t blink = 0;
    uint8_t local = 0;
};

struct RoomBlinkEntry {
    uint8_t valid = 0;
    int32_t mode = 0;
    int32_t value = 0;
    // The value's direction: rising until 255, then falling until 0.
    bool rising = true;
};

struct RoomOpponentLine {
    uint8_t valid = 0;
    int32_t grade = 0;
    std::array<int32_t, 3> roundTrips{-1, -1, -1};
    uint8_t ownSeatFirst = 0;
    int32_t rankValue = 0;
};

// The snapshot the room screens draw: the player match's session record.
struct CPlayerMatchSessionRecord {
    std::array<RoomMemberEntry, kRoomMemberRows> members;
    int32_t entryCount = 0;
    int32_t seatCount = 0;
    std::array<RoomFighterEntry, 2> fighters;
    std::array<RoomBlinkEntry, 2> blinks;
    uint8_t blinksSet = 0;
    RoomOpponentLine opponent;
    // The local player, named on the room screen.
    std::string chosenName;
    uint8_t chosenValid = 0;
    uint64_t chosenAccount = 0;
    uint8_t chosenOwner = 0;

    void Reset() { *this = CPlayerMatchSessionRecord(); }
};
CPlayerMatchSessionRecord& GetPlayerMatchSessionRecord();

// The seat's state code from its state and marker bytes.
[[nodiscard]] int32_t GetSeatStateCode(const RoomMemberSnapshot::Seat& seat);
// The line grade of a line value: 0 for none, then 5 (best) to 1.
[[nodiscard]] int32_t RoomLineGrade(int32_t lineValue);

// The nine member rows.
void BuildRoomMemberConnectionTable(const RoomMemberSnapshot& room, CPlayerMatchSessionRecord& record);

// Remembers the last opponent's session serial: a new opponent restarts the round-trip probes.
struct RoomOpponentTracker {
    uint16_t serial = 0;
};
// What the fighter block asks of the network around the opponent's round-trip probes.
struct RoomProbeLink {
    virtual ~RoomProbeLink() = default;
    // Resets the probe ring (under the network mutex) and sends a probe to the opponent.
    virtual void ResetProbes() = 0;
    virtual void SendProbe(uint16_t member) = 0;
    // The three round-trip values, read under the network mutex (-1 none).
    virtual std::array<int32_t, 3> ReadRoundTrips() = 0;
};
// The two fighters, their blink entries and the opponent line record.
void BuildFighterConnectionInfo(const RoomMemberSnapshot& room, RoomOpponentTracker& tracker, RoomProbeLink& probes,
                                CPlayerMatchSessionRecord& record);
// One blink step: mode 1 moves 5 a frame, mode 2 20; other modes rest at 0, rising.
void StepFighterBlink(RoomBlinkEntry& blink, int32_t mode);
