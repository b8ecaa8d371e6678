// Pieces every room step uses to build a message and to ask for a room sound.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytestream.h"
#include "network/transport/messagecatalogue.h"

// A room message under construction: its code, big-endian, comes first.
inline bytes::ByteWriter RoomMessage(RoomMessageCode code)
{
    bytes::ByteWriter out;
    out.u16be(WireCode(code));
    return out;
}
// A message that is only its code.
inline std::vector<uint8_t> RoomCodeOnly(RoomMessageCode code) { return RoomMessage(code).take(); }

// Sounds of the menu sound bank that the room plays.
constexpr int32_t kRoomSoundLogLine = 150;
constexpr int32_t kRoomSoundNotice = 156;
// Plays one through the screens' hook (nothing when the room runs without screens).
void PlayRoomSound(int32_t id);
