// The network dialog tables: "grpdat/Network/csv/dialog.csv" (194 numbered rows: start choice,
// dialog type, key-guide kind, two message lines) and "dialog_key.csv" (25 key-guide texts).
#pragma once

#include "tools/sampledata.h"

void AddNetworkDialogSampleData(CSampleDataBuilder& data);

// The battle's rank-series overlays: "grpdat/Network/new/network00.pat" (the opponent-left window,
// patterns "network_matchwin000" and "network_matchwin001"), the quit prompt and the match notice's
// texts (rows of "grpdat/Network/csv/key.csv") and the opponent-left text (row 48 of
// "grpdat/Network/csv/player_match.csv"); the other rows of both tables are numbered placeholders.
// Also the room spectator overlay's texts ("grpdat/Network/csv/watch_mode.csv").
void AddMatchOverlaySampleData(CSampleDataBuilder& data);
