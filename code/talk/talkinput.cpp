/*
 * Turns the frame's pair bits into flags and hold counts.
 */
#include "code/talk/talkinput.h"

void CTalkInput::Read(uint32_t flags)
{
    for (int32_t i = 0; i < kPairs; ++i) {
        Entry& entry = pairs_[size_t(i)];
        entry.flag = int32_t((flags >> i) & 1u);
        entry.hold = entry.flag != 0 ? entry.hold + 1 : 0;
    }
}

bool CTalkInput::Take(int32_t pair)
{
    Entry& entry = pairs_[size_t(pair)];
    if (entry.flag != 1) return false;
    // The top bit makes the flag unequal to 1 until the next Read.
    entry.flag = int32_t(uint32_t(entry.flag) | 0x80000000u);
    return true;
}
