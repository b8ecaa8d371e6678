// The finish list of a character: finishing moves and patterns with a type, a category and a
// no-announce value, read from the character's "_finish_list.txt" script (root slot
// "FinishList_Table"). A knock-out by a move or pattern whose entry has no-announce set is silent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry: name (a move name for type 0, a pattern name for type 1), category (at least 1).
struct FINISH_ENTRY {
    std::string name;
    int32_t type = 0;
    int32_t category = 1;
    int32_t noAnnounce = 0;
};

class CBtlFinishList {
public:
    CBtlFinishList() = default;
    virtual ~CBtlFinishList() = default;

    // Runs the script in a VM of its own and appends its entries; 1 when the script ran and
    // defines "FinishList_Table" (also when no element was usable), else 0 (the list unchanged).
    int Load(const char* path);
    // A copy of the first entry of that type whose name matches exactly; the default entry (empty
    // name, type 0, category 1, no-announce 0) when none or without a name.
    [[nodiscard]] FINISH_ENTRY Find(const char* name, int32_t type) const;

    std::vector<FINISH_ENTRY> entries;
};
