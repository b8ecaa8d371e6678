// The character table: every character the game knows, with its names, the rules that decide
// whether it can be chosen, picked at random or shown, its display order, fixed stage and music,
// and tag pairs; plus the character-select grid and each side's default choice. Read from the
// script file "./System/BtlCharaTbl.txt" (root slot Chara_Table); display names come from
// "./System/BtlCharaTbl_str.ini". Screens and the battle ask the global table by character number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ITableSource;

// The table holds at most this many characters; Status records beyond it are refused.
constexpr int32_t kBtlCharaMax = 2048;

struct BTL_CHARA_ENTRY {
    int32_t valid = 0;
    int32_t number = 0;
    std::string name_short;  // lower case
    std::string name_long;
    std::string name_master;
    std::string name_str;
    int32_t isAlive = 1;
    int32_t unselect = 0;
    int32_t norandom = 0;
    int32_t SecretFlag = 0;
    int32_t drawtype = 0;
    int32_t order = 9999;
    int32_t stage = 0;
    int32_t bgm = 0;
    int32_t hide = -1;
    int32_t release = -1;
    int32_t release2 = -1;
    int32_t release3 = -1;
    int32_t hideScenario = -1;
    int32_t releaseScenario = -1;
    int32_t releaseScenario2 = -1;
    int32_t tag = 0;
    int32_t tag_chara_no0 = 0;
    int32_t tag_chara_no1 = 0;
    int32_t releaseColor = -1;
    int32_t releaseColor2 = -1;
    int32_t init = 0;
    int32_t CPartFlag = 0;
};

class CBtlCharaTable {
public:
    CBtlCharaTable();

    // 1 when the table is loaded; 0 when the file fails to run (the table is then empty and not
    // loaded). Without a source it only releases the table.
    int Load(ITableSource* vm);
    void Release();
    // Number of the first living entry whose short name equals `name` byte for byte; -1 for none
    // and for a null or empty name.
    [[nodiscard]] int32_t FindByShortName(const char* name) const;

    // The entry at n when it is valid (not a gap), else null.
    [[nodiscard]] const BTL_CHARA_ENTRY* GetValid(uint32_t n) const;
    [[nodiscard]] const BTL_CHARA_ENTRY* GetLiving(uint32_t n) const;
    [[nodiscard]] size_t GetEntryCount() const { return entries_.size(); }
    BTL_CHARA_ENTRY* MutableEntry(uint32_t n) { return n < entries_.size() ? &entries_[n] : nullptr; }

    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    [[nodiscard]] int32_t GetRowCount() const { return rows_; }
    [[nodiscard]] int32_t GetColumnCount() const { return columns_; }
    // -1 for an empty cell and outside the grid.
    [[nodiscard]] int32_t GetSelectCell(int32_t row, int32_t column) const;
    [[nodiscard]] const std::vector<int32_t>& GetDefaults() const { return defaults_; }
    [[nodiscard]] int32_t GetFileType() const { return fileType_; }
    // Message texts 0-2 of the match-waiting panel ("" outside).
    [[nodiscard]] const std::string& GetMessage(int d) const;

    // The display order as this table gives it: valid entries by ascending order, ties in table
    // order.
    [[nodiscard]] std::vector<int32_t> BuildDisplayOrder() const;

private:
    bool loaded_ = false;
    std::vector<BTL_CHARA_ENTRY> entries_;
    int32_t rows_ = 0;
    int32_t columns_ = 0;
    std::vector<std::vector<int32_t>> grid_;
    std::vector<int32_t> defaults_;
    int32_t fileType_ = 0;
    std::string messages_[3];
};

// What the table asks of the save data and the player profile: the unlocked-secret mask, the
// unlock flags indexed by `hide`, the counted flag of the character-result save block, and the
// availability of a character for random opponents. Until those subsystems install theirs, the
// defaults answer: mask 0, no unlock flag set, counted flags kept here, every character available.
struct BtlCharaTableServices {
    uint32_t (*unlockedSecretMask)() = nullptr;
    bool (*isUnlockFlagSet)(int32_t index) = nullptr;
    void (*setCharaResultCounted)(int32_t chara, int32_t counted) = nullptr;
    bool (*isCharaIndexAvailable)(int32_t chara) = nullptr;
};
void SetBtlCharaTableServices(const BtlCharaTableServices& services);
const BtlCharaTableServices& GetBtlCharaTableServices();
// The counted flag the default service keeps for characters 0-63 (0 outside).
int32_t GetDefaultCharaResultCounted(int32_t chara);
// Availability of a character for random opponents, through the installed service.
bool IsCharaAvailableForRandom(int32_t chara);

CBtlCharaTable& GetBtlCharaTable();

// Loads the global table from the file in a temporary script VM, applies the display names and
// marks the characters counted in the character-result records.
bool LoadBtlCharaTable();
// The same with the caller's source (tests, tools).
bool LoadBtlCharaTable(ITableSource& vm);
// Replaces the display names from "./System/BtlCharaTbl_str.ini"; true when it gave a name.
bool ApplyCharaTableDisplayNames();
bool ApplyCharaTableDisplayNames(const char* path);

bool IsCharaEntryValid(uint32_t n);
const char* GetCharaShortName(uint32_t n);
// The buffer must hold the longest short name; "" and null for an entry that is not living.
char* CopyCharaShortName(uint32_t n, char* buffer);
const char* GetCharaDisplayName(uint32_t n);
const char* GetCharaMasterName(uint32_t n);
// A character's fixed stage music (the table's "bgm"), 0 for no entry.
int32_t GetCharaStageBgm(int32_t chara);
// name_long of a valid entry, else "[CharaNo.%u]".
const char* FormatCharaLongName(std::string& text, uint32_t n);
bool IsCharaEntryAllowed(uint32_t n);
bool IsCharaUnhidden(uint32_t n);
bool IsCharaAvailable(uint32_t n);
bool IsCharaSelectable(uint32_t n);
bool IsCharaSelectableNow(uint32_t n);
bool IsCharaRandomPickable(uint32_t n);
bool IsCharaListable(uint32_t n);
bool IsTagChara(uint32_t n);
int32_t GetTagCharaNo(uint32_t n, int k);
int32_t FindCharaByShortName(const char* name);

int32_t GetCharaOrderCount();
int32_t GetCharaAtOrderPos(int32_t pos);
int32_t GetCharaOrderPos(int32_t n);
