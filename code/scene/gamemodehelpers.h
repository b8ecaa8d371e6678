// Small shared queries about the current game mode: the mode table index that talk scripts and
// records are keyed by, the per-mode talk-file prefixes, the tag-character split, the character
// table entry and grid cell lookups, the win-demo status record, and a pair of fixed-size state
// buffers that keep the current and the previous copy of a 6,144-byte block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct BTL_CHARA_ENTRY;

// Mode table index: 0 arcade, 1 score attack, 2 time attack, 4 survival, 5 story, 6 boss rush,
// 7 special arcade; -1 for any other combination (training with arcade rules among them).
int32_t GetModeTableIndex(int32_t battleMode, int32_t playKind);
int32_t GetCurrentModeTableIndex();
// The flag word of the mode's talk table entry (1 for indexes 0 and 6) and, when asked, its file
// prefix ("cs_st_" for story, "br_" for the boss rush, else empty); 0 and "" outside 0..7.
int32_t GetModeTalkInfo(int32_t index, const char** prefix);
const char* GetSpecialVariantPrefix();
bool IsStoryPlay();
// The value the mode was started with.
int32_t GetStartModeValue();
// A living tag character gives its two members and true; any other gives itself and false.
bool SplitTagCharacter(int32_t chara, int32_t out[2]);
// Route queries on the local side's battle information: the stage number (stage index + 1), the
// current opponent (-1 without a route or past its end), and whether a stage before the current one
// had the opponent.
int32_t GetRouteStageNumber();
int32_t GetCurrentRouteEnemy();
bool IsEnemyInRouteSoFar(int32_t chara);

// The valid character table entry, or null.
const BTL_CHARA_ENTRY* GetCharaEntry(int32_t index);
// The local side's character in the selection table, and its part flag: 2 for kind 1, else 1 when
// that character's table entry has its part flag set, else 0 (also for no valid entry).
int32_t GetSelectedCharaNo();
int32_t GetSelectedCharaPartFlag(int32_t kind);

// The grid cell word of a linear cell index; -1 without columns or below the grid.
int32_t GetGridCell(int32_t cell);

// The preset selections the character select starts from: per side a character and a colour, the
// preset flag, a stage and a BGM value. Word indexes of the accessors: 0-1 characters, 2-3 colours,
// 4 stage, 5 BGM.
struct PresetSelections {
    int32_t chara[2] = {-1, -1};
    int32_t color[2] = {0, 0};
    uint8_t autoDecided = 0;
    int32_t stage = -1;
    int32_t bgm = -1;
};
PresetSelections& GetPresetSelections();
// Sets the preset flag; a side without a preset character takes the table's default character of
// its side (0 when the list is too short) with colour 0.
void PresetDefaultSelections();
void ClearPresetActive();
[[nodiscard]] bool IsPresetActive();
// 0 for an index outside 0..5; a write there changes nothing.
[[nodiscard]] int32_t GetPresetWord(int32_t index);
void SetPresetWord(int32_t index, int32_t value);

// A 6,144-byte state block with its valid byte.
struct STATE_BUFFER {
    static constexpr size_t kSize = 6144;

    std::array<uint8_t, kSize> block{};
    uint8_t valid = 0;

    // Clears, then keeps the first min(length, 6144) bytes; valid.
    void Set(const uint8_t* src, size_t length);
    void CopyFrom(const STATE_BUFFER& other);
    void Clear();
    // False when not valid; else copies min(length, 6144) bytes.
    bool Get(uint8_t* dst, size_t length) const;
};

struct STATE_BUFFER_PAIR {
    STATE_BUFFER current;
    STATE_BUFFER previous;

    // The current block becomes the previous one; the new one is set.
    void Push(const uint8_t* src, size_t length);
    bool GetPrevious(uint8_t* dst, size_t length) const { return previous.Get(dst, length); }
    void ClearBoth();
};
