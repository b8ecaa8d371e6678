/*
 * Loads the title list into a single table and sorts its words into groups. A load empties the
 * slots, stores the file's text in the table, then walks the rows, giving each a slot and deriving
 * a word's group from its keyword. The words point into the stored text, so a pointer taken before
 * a reload must not be used after it.
 */
#include "code/scene_sub/playercard/titlewords.h"

#include <cstdlib>
#include <cstring>

#include "code/savedata/systemsavedata.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

TitleWordTableData& TitleWordTableStore()
{
    static auto* table = new TitleWordTableData();
    return *table;
}

// The position in this array is the group number, so the order must not change.
constexpr const char* kTitleKanaRows[10] = {"aa", "ka", "sa", "ta", "na", "ha", "ma", "ya", "ra", "wa"};
constexpr const char* kTitleOtherWords[5] = {"number", "symbol", "other", "medal", "special"};

// The owned flag at an index of the 8,192 flags, unchecked against the title list.
uint8_t TitleOwnedFlagAt(uint32_t index)
{
    return GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, index);
}

}  // namespace

TitleWordTableData& TitleWordTable() { return TitleWordTableStore(); }

int32_t TitleGroupFromKeyword(const char* keyword)
{
    // Two matching letters are enough and capitals do not match: "sakura" gives 2, while "Sakura"
    // goes on to its initial and gives 10 + 18 = 28.
    for (int32_t group = 0; group < 10; ++group)
        if (std::strncmp(keyword, kTitleKanaRows[group], 2) == 0) return group;
    // The comparison takes six characters whatever the word's length, so "other" and "medal" match
    // only when the keyword ends with them and any keyword beginning "specia" counts.
    for (const char* word : kTitleOtherWords)
        if (std::strncmp(keyword, word, 6) == 0) return kTitleGroupOther;
    const char first = keyword[0];
    if (first >= 'a' && first <= 'z') return 10 + (first - 'a');
    if (first >= 'A' && first <= 'Z') return 10 + (first - 'A');
    LogDataError(__func__, __LINE__, "TitleList.csv: group keyword \"%s\" of no group, listed with the others", keyword);
    return kTitleGroupOther;
}

uint32_t LoadTitleWordTable()
{
    TitleWordTableData& table = TitleWordTableStore();
    table.count = 0;
    // Cleared before the old text is replaced, because the old entries point into it. A missing or
    // empty file then leaves no words behind.
    table.slots.fill(TitleWordEntry{});
    table.text = ReadWholeFile("System/str_jp/TitleList.csv");
    if (!table.text || table.text->size == 0) return 0;
    CCsvRowList rows(reinterpret_cast<char*>(table.text->data.get()), table.text->size);
    for (uint32_t slot = 0; slot < kTitleWordSlots; ++slot) {
        const size_t row = slot + 1;
        const char* word = rows.GetCell(1, row);
        const char* kind = rows.GetCell(3, row);
        const char* keyword = rows.GetCell(4, row);
        if (word == nullptr || kind == nullptr || keyword == nullptr) break;
        const char* idCell = rows.GetCell(0, row);
        const char* plateCell = rows.GetCell(17, row);
        // A missing cell counts as 0, which means a plate row, so a word needs a negative number
        // in column 17.
        const int32_t plateId = plateCell != nullptr ? std::atoi(plateCell) : 0;
        TitleWordEntry& entry = table.slots[slot];
        entry.slot = int32_t(slot);
        // Counted before the checks below, so a skipped row still takes its slot and the slot
        // stays row - 1.
        table.count = slot + 1;
        // A special word stays hidden until owned; its flag is read at the slot number.
        if (std::strcmp(kind, "special") == 0 && TitleOwnedFlagAt(slot) == 0) continue;
        if (plateId >= 0) continue;
        const int32_t titleId = idCell != nullptr ? std::atoi(idCell) : 0;
        if (titleId < 0 || uint32_t(titleId) >= kTitleWordSlots) {
            LogDataError(__func__, __LINE__, "TitleList.csv row %u: title id %d outside the owned flags, no word", unsigned(row), int(titleId));
            continue;
        }
        // Skipped rows keep title id 0, which is also a valid id, so only a null text tells that a
        // slot is empty.
        entry.titleId = titleId;
        entry.text = word;
        entry.group = TitleGroupFromKeyword(keyword);
    }
    return table.count;
}
