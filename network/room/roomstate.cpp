/*
 * Writes the room's state, prompt and error to a stream as plain signed numbers, so a failed state
 * appears as -2.
 */
#include "network/room/roomstate.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, RoomState state) { return out << static_cast<int32_t>(state); }

std::ostream& operator<<(std::ostream& out, RoomPrompt prompt) { return out << static_cast<int32_t>(prompt); }

std::ostream& operator<<(std::ostream& out, RoomError error) { return out << static_cast<int32_t>(error); }
