// Fixed texts of the room and battle windows: one row of an online menu CSV table each, in the
// colour, size and layer that row is always shown with. The tables belong to the online menu
// resources, which live above this layer and install the reader; with none installed, or for an
// absent row, nothing is drawn and widths are 0.
#pragma once

#include <cstdint>

enum class NetworkFixedTextTable : int32_t { PlayerMatch, Battle };
using NetworkFixedTextReader = const char* (*)(NetworkFixedTextTable table, int32_t row);
void SetNetworkFixedTextReader(NetworkFixedTextReader reader);

// The room member window's closed slot (row 30) and free slot (row 31) in grey, layer 561.
void DrawPlayerMatchGreyText30(int x, int y);
void DrawPlayerMatchGreyText31(int x, int y);
// A member's status text: kinds 1-7 are rows 40-46 in the yellow caption style, layer 560; any
// other kind draws nothing.
void DrawPlayerMatchStatusText(int x, int y, int32_t kind);

// The searching banner's label pairs of "battle.csv": the first row while the search runs (the
// flag set), the next one while it stands still.
enum class BattleCsvTextPair : int32_t { KindOneSearch = 3, RoomWait = 5, KindTwoSearch = 7 };
[[nodiscard]] int GetBattleCsvTextWidth(bool flag, BattleCsvTextPair pair = BattleCsvTextPair::RoomWait);
// At (x, 16), layer 1200, in opaque yellow; the text colour is white again afterwards.
void DrawBattleCsvText(int x, bool flag, BattleCsvTextPair pair = BattleCsvTextPair::RoomWait);
