// The character-select cursors of a player match: for each side the peer's last reported choice
// (character, colour, decided), written from the peer's cursor messages on the match channel, and
// the sender of a local side's cursor. The select screen follows the peer side's record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct CSelPeerCursor {
    int32_t chara = -1;  // -1 none reported yet
    int32_t colour = 0;
    int32_t decided = 0;
    int32_t confirmed = 0;  // the decision the colour clash rule has already seen
    int32_t remote = 0;     // set by the select screen while it follows the record
};

// Both sides' records, the match session context's.
std::array<CSelPeerCursor, 2>& SelPeerCursors();
CSelPeerCursor& GetSelPeerCursor(int32_t side);
// Both records back to none (the select screen does it when it opens).
void ClearSelPeerCursors();

// Keeps the two sides of a player match from wearing the same character in the same colour. A side
// that decided after the other confirmed its choice gives way: with the same character and colour
// its colour becomes 1 when the other's is 0, else 0. Each side's confirmed flag then takes its
// decided flag. The result has bit N set for side N when its colour was settled on this call
// (`settled`) and when it changed (`changed`, to be sent to the peer).
struct PeerColourClashResult {
    uint8_t settled = 0;
    uint8_t changed = 0;
};
PeerColourClashResult ResolvePeerColourClash();

// The cursor message: {code, 0, side, character (255 none), colour, decided}.
constexpr uint8_t kMsgMatchSelectCursor = 9;
constexpr int32_t kSelectCursorMessageLength = 6;
std::vector<uint8_t> EncodeSelectCursor(int32_t side, int32_t chara, int32_t colour, int32_t decided);
// Writes the side's record from a received cursor message. A message that is short or names a side
// other than 0 and 1 changes nothing (false); a colour outside 0-46 is taken as 0.
bool ReadSelectCursorMessage(const uint8_t* message, int32_t length);
// Sends a local side's cursor to the player-match peer on the match channel.
void SendSelectCursor(int32_t side, int32_t chara, int32_t colour, int32_t decided);
