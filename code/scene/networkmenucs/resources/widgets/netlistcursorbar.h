// The row cursor bar of the online list screens: a dark band under the highlighted row, on the
// lists' 60-pixel row pitch, whose strength follows the owning screen's opacity.
#pragma once

#include <cstdint>

// The bar's alpha for the owner's opacity 0..255: truncate(opacity x 0.26), so at most 66.
[[nodiscard]] int32_t ListCursorBarAlpha(int32_t ownerValue);
// Queues the 830 x 56 black bar centred on row i's slot (top at 104 + 60 (i + 1)) on layer 106;
// nothing while the online menu icon sheet is not loaded.
void DrawListCursorBar(int32_t ownerValue, int32_t row);
