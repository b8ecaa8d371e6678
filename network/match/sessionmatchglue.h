// The match layer's side of the session match record: it sets the record's limits and two player
// slots, chooses the activity for the online mode, names both players with their account ids,
// reports the ranks after the battle and ends the record. Only side 0 of a match does this; the
// other peer leaves its record alone.
#pragma once

#include <cstdint>

class CSessionMatch;

// Activity of row 3, the two limits (rows 6 and 7, each taken only within its maximum), the
// record reset and built for two players.
void InitSessionMatchRecord();
// Online mode 1 (rank match, sub-modes 2 and 1) or 2 (player match): players from the two side
// profiles, then the create request.
void StartSessionMatchRecord(int32_t onlineMode, int32_t subMode);
// Winner 0 or 1, anything else a draw: ranks 1/2, 2/1 or 1/1.
void ReportSessionMatchResult(int32_t winner);
void EndSessionMatchRecord();
[[nodiscard]] bool IsSessionMatchRecordBusy();
// The record the glue works on (the hub's).
CSessionMatch& SessionMatchRecord();
