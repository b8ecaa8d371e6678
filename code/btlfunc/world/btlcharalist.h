// The battle's character list: the objects a frame walks, in the order it walks them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "code/btlfunc/objects/btlobject.h"

constexpr int kCharaListCapacity = 2048;

// Character list entry flags.
constexpr uint8_t kCharaListAdded = 1;
constexpr uint8_t kCharaListRemoved = 4;

class CBattleWorld;

struct CHARA_LIST_ENTRY {
    ObjectId object = 0;
    uint8_t flags = 0;
};

// The battle's character list: fighters on stage, standby fighters, effects in slot order, then the
// objects created during the frame. Fixed capacity: nothing is allocated in a frame.
class CHARA_LIST {
public:
    std::array<CHARA_LIST_ENTRY, kCharaListCapacity> entries{};
    int32_t count = 0;

    void Build();
    void Compact();
    // Appends an object created during the frame (flag 1). False when the list is full.
    bool Append(ObjectId object, uint8_t flags);
    // Appends an object with the added-this-frame flag, emptying its earlier entries first when
    // asked; the change serial counts up (1 after the largest value). False when the list is full.
    bool Add(ObjectId object, bool removeFirst);
    int32_t changeSerial = 0;
    // The object of a valid entry (exists, active, not removed), else null.
    CHARA_DATA* Valid(int index) const;
    // The same for the walks that hold the running battle already (`world` is Battle()): the walks
    // over every listed object ask it once per entry.
    CHARA_DATA* Valid(int index, CBattleWorld& world) const;
    int32_t Capacity() const { return kCharaListCapacity; }

    // The list indices, in list order, of the entries that hold a fighter-slot object or an
    // object that was a fighter when it was listed: the walks that only look at fighters use it
    // instead of the whole list. Build, Compact and Append keep it; a loaded list re-indexes.
    std::span<const int16_t> FighterEntries() const { return {fighterEntries_.data(), size_t(fighterCount_)}; }
    void IndexFighters(CBattleWorld& world);

private:
    void NoteEntry(int index, CBattleWorld& world);
    // Ends a compaction whose first `fighters` entries are in place and whose `others` wait in the
    // scratch: places them after the fighters, counts the list and notes its fighter entries. Only
    // the first `othersToIndex` of the others are looked at for a fighter-slot object.
    void PlaceAfterFighters(int fighters, int others, int othersToIndex);
    std::array<int16_t, kCharaListCapacity> fighterEntries_{};
    int32_t fighterCount_ = 0;
    // Where Build and Compact keep the entries that follow the fighters while the fighters are placed.
    std::array<CHARA_LIST_ENTRY, kCharaListCapacity> compactScratch_{};
};
