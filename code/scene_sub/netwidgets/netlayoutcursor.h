// The pen of the stacked online pages and rows: lines advance y by the height kept pending from
// the line before, columns advance x by the width kept pending from the column before, so that
// each item names its own size and the next item moves past it.
#pragma once

#include <cstdint>

class CNetworkLayoutCursor {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t pendingWidth = 0;
    int32_t pendingHeight = 0;

    void NextLine(int32_t height)
    {
        y += pendingHeight;
        pendingHeight = height;
    }
    void NextColumn(int32_t width)
    {
        x += pendingWidth;
        pendingWidth = width;
    }
    // A negative pending width extends the cell to the left of x.
    [[nodiscard]] int32_t CellX() const { return pendingWidth < 0 ? x + pendingWidth : x; }
};
