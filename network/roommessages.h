// The room protocol's messages of the versus screen and the after-battle screens, and their
// receiver. Every room message starts with its 16-bit big-endian number; the words after it are
// big-endian too. A message for the room owner is queued locally when this member is the owner,
// else sent to the owner; a message for the room goes to every other present member. The room's
// member rows and owner come from the room layer through `ROOM_MESSAGE_ROUTE`; without a room
// nothing is sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint16_t {
    kRoomMsgEndMenuChoice = 104,     // a member's end-menu choice for the owner
    kRoomMsgSeries = 109,            // the owner's series record and decision kind
    kRoomMsgBattleWinner = 125,      // the first listed member reports the winner side
    kRoomMsgAfterBattle = 128,       // the owner's after-battle notice
    kRoomMsgEndMenuDecision = 145,   // a member's end-menu decision with its side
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
[[nodiscard]] RoomMessage EncodeEndMenuDecision(int32_t memberSide, int32_t id);
[[nodiscard]] RoomMessage EncodeLoadedMark(uint16_t number);
// The series kind for an end-menu decision: 1 (go on) gives 2, 2 gives 3, anything else 1.
[[nodiscard]] int32_t SeriesKindForDecision(int32_t decision);

// How a room message travels; unset functions send nothing.
struct ROOM_MESSAGE_ROUTE {
    bool (*isOwner)() = nullptr;
    void (*sendToOwner)(const uint8_t* data, size_t length) = nullptr;
    void (*sendToRoom)(const uint8_t* data, size_t length) = nullptr;
};
void SetRoomMessageRoute(const ROOM_MESSAGE_ROUTE& route);
// To the owner: queued locally (and read by the owner's next receive) when this member owns the room.
void SendRoomMessageToOwner(const RoomMessage& message);
void SendRoomMessageToRoom(const RoomMessage& message);
// The owner's local queue, oldest first; taking empties it.
[[nodiscard]] std::vector<RoomMessage> TakeLocalRoomMessages();

// What received room messages leave for the after-battle screens and the versus screen.
struct ROOM_MESSAGE_STATE {
    uint8_t loadedMarkA = 0, loadedMarkB = 0;
    // Member-choice table by member side (-1: none yet).
    std::array<int32_t, 8> memberChoice{-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t seriesKind = 0;
    std::array<int32_t, 6> series{};
    int32_t winnerSide = -1;
    uint8_t afterBattle = 0;
};
ROOM_MESSAGE_STATE& GetRoomMessageState();
void ResetRoomMessageState();
// One received message: false when it is too short for its number or not one of these (nothing
// changes then). 104 records the choice for `senderSide`.
bool HandleRoomMessages(const uint8_t* data, size_t length, int32_t senderSide);
