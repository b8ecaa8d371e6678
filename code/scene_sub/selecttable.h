// Selection on a free two-dimensional grid: every entry has a position and an enabled flag, and a
// direction press moves to the nearest enabled entry that way on the same row or column, wrapping
// round to the far end. The table also keeps the extent of the positions added.
#pragma once

#include <cstdint>
#include <memory>

struct CSelectEntry {
    int32_t x = 0;
    int32_t y = 0;  // grows downwards
    uint8_t enabled = 0;
    int32_t value = -1;
};

class CSelectTable {
public:
    static constexpr int32_t kExtentStartMin = 99999999;
    static constexpr int32_t kExtentStartMax = -99999999;
    enum Direction : int32_t { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

    void Resize(int32_t capacity);
    void Clear();
    // Appends an enabled entry and widens the extent; -1 when there are no entries or the table
    // is full.
    int32_t Add(int32_t x, int32_t y, int32_t value);
    void SelectFirstFlagged();
    void MoveSelection(int32_t direction);

    CSelectEntry* GetEntry(int32_t index);
    CSelectEntry* GetSelected();
    int32_t GetCount() const { return entries_ ? count_ : 0; }
    int32_t GetSelection() const { return selection_; }
    void SetSelection(int32_t index);
    int32_t GetHeight() const { return maxY_ - minY_; }
    int32_t GetMinX() const { return minX_; }
    int32_t GetMaxX() const { return maxX_; }
    int32_t GetMinY() const { return minY_; }
    int32_t GetMaxY() const { return maxY_; }
    bool IsInitialised() const { return initialised_ != 0; }

private:
    uint8_t initialised_ = 0;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    std::unique_ptr<CSelectEntry[]> entries_;
    int32_t selection_ = 0;
    int32_t minX_ = kExtentStartMin, minY_ = kExtentStartMin;
    int32_t maxX_ = kExtentStartMax, maxY_ = kExtentStartMax;
};
