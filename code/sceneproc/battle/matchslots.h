// The twelve match slots: what each player slot of the battle keeps beside its player record while
// a match is loaded. The versus screen's loaders fill them; the battle's set-up reads the data sets
// from them. Even slots belong to side 0, odd ones to side 1; slots 0 and 1 are the fighters, 2 and
// 3 their tag partners.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "code/loadcharaset/charadataset.h"

constexpr int32_t kMatchSlots = 12;

// A slot's data set, the "loaded" mark, the sound list's result word and the computer-opponent file
// chosen for it (loaded by the opponent's controller).
struct MATCH_SLOT {
    CCharaDataSet set;
    std::atomic<int32_t> loaded{0};
    int32_t seListResult = -1;
    std::string comFile;
    std::string comTable;
    int32_t nameChara = -1;  // the character whose name plate and training list the slot uses
    int32_t computer = 0;    // the computer plays the slot
};
// A slot number outside 0..11 is clamped into that range.
MATCH_SLOT& GetMatchSlot(int32_t slot);
