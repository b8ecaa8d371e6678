// Character table queries of the front end: the tag-character split, the table entry, the local
// side's selected character and the grid cell lookups.
#pragma once

#include <cstdint>

struct BTL_CHARA_ENTRY;

// A living tag character gives its two members and true; any other gives itself and false.
bool SplitTagCharacter(int32_t chara, int32_t out[2]);

// The valid character table entry, or null.
const BTL_CHARA_ENTRY* GetCharaEntry(int32_t index);
// The local side's character in the selection table, and its part flag: 2 for kind 1, else 1 when
// that character's table entry has its part flag set, else 0 (also for no valid entry).
int32_t GetSelectedCharaNo();
int32_t GetSelectedCharaPartFlag(int32_t kind);

// The grid cell word of a linear cell index; -1 without columns or below the grid.
int32_t GetGridCell(int32_t cell);
