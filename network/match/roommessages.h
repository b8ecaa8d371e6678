// The room protocol's messages of the versus screen and the after-battle screens, and their
// receiver. Every room message starts with its 16-bit big-endian number; the words after it are
// big-endian too. The room (network/match/room.h) sends them and feeds what arrives to the receiver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint16_t {
    kRoomMsgEndMenuChoice = 104,     // a member's end-menu choice for the owner
    kRoomMsgChoiceTable = 105,       // the owner's member-choice table for the members
    kRoomMsgVersusEntered = 134,     // the first fighter has entered the versus screen
    kRoomMsgSeriesCount = 108,       // the owner's series count after counting a battle
    kRoomMsgSeries = 109,            // the owner's series record and decision kind
    kRoomMsgBattleWinner = 125,      // the first listed member reports the winner side
    kRoomMsgAfterBattle = 128,       // the first fighter asks the owner to count the battle
    kRoomMsgResultProcessed = 129,   // the owner's answer: the battle is counted
    kRoomMsgEndMenuDecision = 145,   // a member's end-menu decision with its side
    kRoomMsgReady1 = 147,            // a fighter's versus-screen phase-1 notice with its position
    kRoomMsgReady2 = 148,            // a fighter's versus-screen phase-2 notice with its position
    kRoomMsgLoadedB = 151,           // end-of-load agreement, mark B
    kRoomMsgLoadedA = 152,           // end-of-load agreement, mark A
};

using RoomMessage = std::vector<uint8_t>;

// The encoders (lengths 8, 30, 4, 2, 10 and 2).
[[nodiscard]] RoomMessage EncodeEndMenuChoice(int32_t id);
// Kind 2 (decision 1), 3 (decision 2) or 1; the series words in the record's order 0..5 are
// written in the order 0, 2, 1, 3, 4, 5.
[[nodiscard]] RoomMessage EncodeSeriesRecord(int32_t kind, const std::array<int32_t, 6>& series);
[[nodiscard]] RoomMessage EncodeBattleWinner(int32_t winnerSide);
[[nodiscard]] RoomMessage EncodeAfterBattle();
[[nodiscard]] RoomMessage EncodeVersusEntered();
[[nodiscard]] RoomMessage EncodeEndMenuDecision(int32_t memberSide, int32_t id);
[[nodiscard]] RoomMessage EncodeLoadedMark(uint16_t number);
// 10 bytes: 105 and the two fighters' choices; 6 bytes: 108 and the count; 2 bytes: 129.
[[nodiscard]] RoomMessage EncodeChoiceTable(const std::array<int32_t, 2>& choices);
[[nodiscard]] RoomMessage EncodeSeriesCount(uint32_t count);
[[nodiscard]] RoomMessage EncodeResultProcessed();
// The series kind for an end-menu decision: 1 (go on) gives 2, 2 gives 3, anything else 1.
[[nodiscard]] int32_t SeriesKindForDecision(int32_t decision);

// One received message from member `sender` into the room's state (network/match/room.h): false when it
// is too short for its number, names a fighter position or member outside the room, comes from a
// member that may not send it, or is not one of these (nothing changes then).
bool HandleRoomMessages(const uint8_t* data, size_t length, int32_t sender);
