// The L1 and R1 button icons of the current device that the paged lists draw either side of their
// page name, on the header line y 88.
#pragma once

#include <cstdint>

void DrawL1KeyIcon(int32_t x, uint32_t colour, int32_t layer);
void DrawR1KeyIcon(int32_t x, uint32_t colour, int32_t layer);
