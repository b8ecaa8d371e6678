// The win-count text of a ranked match: how often a side has won with the character it plays, as
// its online profile counts it, with the system table's "win"/"wins" word. The battle cockpit's
// player lines and the character plates show it.
#pragma once

#include <cstdint>
#include <string>

// "%d%s" ("%d %s" when spaced) of the count capped at 999, with the singular word for a count of 1
// and the plural above; empty for a count of 0 (or below).
[[nodiscard]] std::string FormatWinCountWords(int32_t count, const char* singular, const char* plural, bool spaced);

// The side's wins with the character its active fighter plays, from the side's online profile:
// only in a ranked match, else 0; 0 for a side without a fighter or with no profile row.
[[nodiscard]] int32_t RankedWinCountOfSide(int32_t side);

// The run of wins the room counts for the member who fights on `side` (its member record's
// streak): only in a player match in a room, for a member slot of the room's rows, else 0.
[[nodiscard]] int32_t RoomMemberStreakOfSide(int32_t side);

// The side's ranked win count with system strings 99/100 (short form) or 129/130 (long form);
// empty outside a ranked match and for a count of 0.
[[nodiscard]] std::string FormatWinCountText(int32_t side, bool shortForm, bool spaced);
