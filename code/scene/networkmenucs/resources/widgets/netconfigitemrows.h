// Draws a setting list's visible rows through the list visual: each row's label, its shown option
// with the arrows and colour its state asks for, the highlight on the cursor row, then the scroll
// bar when not every row fits and the list's key guide. Rows fade with `fade` (0-255) on top of
// their own slide-in alpha.
#pragma once

#include <cstdint>

class CNetworkConfigItemList;
class CNetworkConfigMenuList;

// The item a screen row shows: the list's fixed top rows stay on the first screen rows, the rest
// scroll below them.
[[nodiscard]] int32_t NetworkConfigItemOnScreenRow(const CNetworkConfigItemList& list, int32_t screenRow);
void DrawNetworkConfigItemRows(CNetworkConfigItemList& list, CNetworkConfigMenuList& visual, int32_t fade);
