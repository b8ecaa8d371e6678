// The online menus' texts read from "grpdat/Network/csv": text tables (a whole file kept in one
// buffer with a fixed grid of cell pointers into it) and menu-info records (32 texts taken from
// one row or one column of a file). A missing or short file leaves its table or records empty;
// readers get the empty text for an absent cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"

class CCsvRowList;

// A whole CSV file as one owned buffer, used only when the bytes read equal the file size. The
// row list splits it in place, so a buffer is never shared between two readers.
class CNetworkCsvBuffer {
public:
    // Frees the old buffer, then reads the file; true when the new buffer was taken.
    bool Read(const char* path);
    void Free();
    [[nodiscard]] bool IsLoaded() const { return data_ != nullptr; }
    [[nodiscard]] char* Text() { return reinterpret_cast<char*>(data_.get()); }
    [[nodiscard]] uint32_t Size() const { return size_; }

private:
    FileBytes data_;
    uint32_t size_ = 0;
};

// One text table: a file's buffer and its slots (one per row, or 16 per row).
class CNetworkTextTable {
public:
    CNetworkTextTable(const char* path, int32_t rows, int32_t cellsPerRow);

    // Reads the file; a missing or short file keeps the table's previous contents.
    void Load();
    // Frees the buffer and empties every slot (harmless when already released).
    void Release();

    // Slot row * cellsPerRow + cell; null when absent or out of the grid.
    [[nodiscard]] const char* Cell(int32_t row, int32_t cell = 0) const;
    // The cell or "".
    [[nodiscard]] const char* Text(int32_t row, int32_t cell = 0) const;
    [[nodiscard]] bool IsLoaded() const { return buffer_.IsLoaded(); }
    [[nodiscard]] const char* Path() const { return path_; }
    [[nodiscard]] const char* BufferText() { return buffer_.Text(); }

private:
    const char* path_;
    int32_t rows_;
    int32_t cellsPerRow_;
    CNetworkCsvBuffer buffer_;
    std::vector<const char*> slots_;
};

// The 18 text tables, in load order.
enum class NetworkTextTableId : int32_t {
    RootMenu, RootMenuInfo, RankMatch, RankMatchSettingMenu, PlayerMatch, PlayerMatchRootMenu,
    PlayerMatchSearchSetting, PlayerMatchCreateSetting, Tournament, Ranking, PlayerList, Key, Number,
    PlayerName, TrainingWait, Ime, Platform, IdMapper, Count
};
constexpr size_t kNetworkTextTableCount = size_t(NetworkTextTableId::Count);

// A menu-info record: 32 texts, null when absent.
struct MenuInfoRecord {
    std::array<const char*, 32> texts{};
};
constexpr int32_t kMenuInfoTextCount = 32;

// Record = cells 0..count-1 of the row (absent cells null).
void FillMenuInfoRecord(MenuInfoRecord& record, const CCsvRowList& rows, int32_t row, int32_t count);
// Record = cell 0 of rows 0..count-1.
void FillMenuInfoColumn(MenuInfoRecord& record, const CCsvRowList& rows, int32_t count);

// One menu-info file: its buffer and its records.
class CMenuInfoFile {
public:
    // `rowCounts`: for each record, the file row and the texts it takes; a column file has one
    // record from column 0 (`columnRows` rows). `extraRecords` are records no row fills.
    struct RowSpec {
        int32_t row, count;
    };
    CMenuInfoFile(const char* path, std::vector<RowSpec> rows, int32_t extraRecords = 0);
    CMenuInfoFile(const char* path, int32_t columnRows);

    // Clears the records, frees the old buffer, reads the file and fills the records.
    void Load();
    // Zeroes every record and frees the buffer.
    void Release();
    // Text k of record `item`; "" when the item is outside the records or the text absent.
    [[nodiscard]] const char* Text(int32_t item, int32_t text) const;
    [[nodiscard]] int32_t RecordCount() const { return int32_t(records_.size()); }
    [[nodiscard]] bool IsLoaded() const { return buffer_.IsLoaded(); }

private:
    const char* path_;
    std::vector<RowSpec> rows_;
    int32_t columnRows_ = 0;
    CNetworkCsvBuffer buffer_;
    std::vector<MenuInfoRecord> records_;
};

enum class MenuInfoFileId : int32_t {
    Battle, RankMatchSettingMenuInfo, RankMatchSearchModeInfo, PlayerMatchRootMenuInfo,
    PlayerMatchSearchMenuInfo, PlayerMatchCreateMenuInfo, PlayerMatchRoomListSetting, Count
};
constexpr size_t kMenuInfoFileCount = size_t(MenuInfoFileId::Count);

// The online menus' text tables (inside the resource holder) and menu-info records (globals).
class CNetworkMenuTexts {
public:
    CNetworkMenuTexts();

    // The holder's texts group: the 18 tables, then the 7 menu-info files.
    void Load();
    // Frees all tables (except "player_match.csv" when `keepPlayerMatch`) and all menu-info files.
    void ReleaseAll(bool keepPlayerMatch);
    // Modes 1 and 2: the nine tables the online menu scene re-reads, and every menu-info file but
    // "battle.csv".
    void ReleaseSceneTables();

    [[nodiscard]] CNetworkTextTable& Table(NetworkTextTableId id) { return tables_[size_t(id)]; }
    [[nodiscard]] const CNetworkTextTable& Table(NetworkTextTableId id) const { return tables_[size_t(id)]; }
    [[nodiscard]] CMenuInfoFile& MenuInfo(MenuInfoFileId id) { return menuInfo_[size_t(id)]; }
    [[nodiscard]] const CMenuInfoFile& MenuInfo(MenuInfoFileId id) const { return menuInfo_[size_t(id)]; }

private:
    std::vector<CNetworkTextTable> tables_;
    std::vector<CMenuInfoFile> menuInfo_;
};
