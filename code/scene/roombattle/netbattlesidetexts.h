// The texts network battles show beside the players: the win rate with two decimals, a room
// member's counters and the name-and-record line, laid out in columns that both fighters share.
#pragma once

#include <cstdint>
#include <string>

// "%lu.%02lu" of wins x 10,000 / matches: the percentage with two decimals, 0.00 without matches.
[[nodiscard]] std::string FormatWinRateText(uint32_t wins, uint32_t matches);

// A fighter's counters in the room (its room member record): none outside a room match, for a
// place nobody holds or for a member that has not joined (row state other than 3).
struct RoomMemberCounters {
    uint32_t matches = 0;
    uint32_t wins = 0;
};
[[nodiscard]] RoomMemberCounters RoomFighterCounters(int32_t side);

// The widths of the match, win and rate columns at a scale: the widest of both fighters' values,
// so both sides' lines align.
struct WinRateColumns {
    int32_t matches = 0, wins = 0, rate = 0;
};
[[nodiscard]] WinRateColumns RoomFightersWinRateColumns(int32_t scale);

// The name at (x, y) and to its right the match count, the win count and the win rate, in this
// order, the rate ending at x + width; each column is right-aligned in the fighters' shared width.
void DrawNameAndWinRate(int32_t x, int32_t y, int32_t scale, int32_t width, const char* name, uint32_t matches,
                        uint32_t wins, uint32_t colour, int32_t layer);
