/*
 * Loads the online menus' CSV texts and serves them by row and cell. Each table or menu-info file
 * owns the buffer of its whole file, and its slots or records point into that buffer instead of
 * copying the text. A returned text therefore lasts only until its owner is released or loaded
 * again. The set at the end builds all owners once, loads them together and can release them fully
 * or in part, choosing by their position in the lists.
 */
#include "code/scene/networkmenucs/resources/tables/netmenutexttables.h"

#include <optional>

#include "code/toolfunc/csvrowlist.h"

// ---- whole-file buffer ------------------------------------------------------------------------

bool CNetworkCsvBuffer::Read(const char* path)
{
    // Freed first, so a failed read leaves an empty buffer and not the previous file.
    Free();
    std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return false;
    // The file layer leaves NUL bytes after the data, which the row list needs at text[size].
    data_ = std::move(file->data);
    size_ = file->size;
    return true;
}

void CNetworkCsvBuffer::Free()
{
    data_.reset();
    size_ = 0;
}

// ---- text tables ------------------------------------------------------------------------------

CNetworkTextTable::CNetworkTextTable(const char* path, int32_t rows, int32_t cellsPerRow)
    : path_(path), rows_(rows), cellsPerRow_(cellsPerRow), slots_(size_t(rows * cellsPerRow), nullptr)
{
}

void CNetworkTextTable::Load()
{
    CNetworkCsvBuffer fresh;
    // Reading into a separate buffer means a failed reload keeps the earlier texts and their
    // slots. CMenuInfoFile::Load differs: it releases before it reads.
    if (!fresh.Read(path_)) return;
    // The cells of the old buffer go with it: every slot is refilled from the new one.
    buffer_ = std::move(fresh);
    std::fill(slots_.begin(), slots_.end(), nullptr);
    CCsvRowList rows(buffer_.Text(), buffer_.Size());
    // Slots are stored row after row: with 16 cells per row, row 2 cell 3 is slot 35. A cell the
    // file lacks stays null.
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < cellsPerRow_; ++c)
            if (const char* cell = rows.GetCell(size_t(c), size_t(r))) slots_[size_t(r * cellsPerRow_ + c)] = cell;
}

void CNetworkTextTable::Release()
{
    buffer_.Free();
    // The slots pointed into the freed buffer, so they must be cleared with it.
    std::fill(slots_.begin(), slots_.end(), nullptr);
}

const char* CNetworkTextTable::Cell(int32_t row, int32_t cell) const
{
    if (row < 0 || row >= rows_ || cell < 0 || cell >= cellsPerRow_) return nullptr;
    return slots_[size_t(row * cellsPerRow_ + cell)];
}

const char* CNetworkTextTable::Text(int32_t row, int32_t cell) const
{
    // A missing cell and a position outside the table both come back as an empty string; Cell is
    // the one to call when the difference from an empty cell matters.
    const char* text = Cell(row, cell);
    return text != nullptr ? text : "";
}

// ---- menu-info records ------------------------------------------------------------------------

void FillMenuInfoRecord(MenuInfoRecord& record, const CCsvRowList& rows, int32_t row, int32_t count)
{
    // The reset clears texts past count, so none of an earlier, longer row remain.
    record = MenuInfoRecord{};
    for (int32_t i = 0; i < count && i < kMenuInfoTextCount; ++i) record.texts[size_t(i)] = rows.GetCell(size_t(i), size_t(row));
}

// Reads downwards: text i is the first cell of row i, where FillMenuInfoRecord takes its texts
// from the cells of one row.
void FillMenuInfoColumn(MenuInfoRecord& record, const CCsvRowList& rows, int32_t count)
{
    record = MenuInfoRecord{};
    for (int32_t i = 0; i < count && i < kMenuInfoTextCount; ++i) record.texts[size_t(i)] = rows.GetCell(0, size_t(i));
}

// The record count uses the member rows_, because the parameter has been moved from by then. This
// needs rows_ to be declared before records_. The extra records come after the row records and are
// not filled by Load.
CMenuInfoFile::CMenuInfoFile(const char* path, std::vector<RowSpec> rows, int32_t extraRecords)
    : path_(path), rows_(std::move(rows)), records_(rows_.size() + size_t(extraRecords))
{
}

// Column form: one record takes its texts from the first cells of columnRows rows, and rows_ stays
// empty.
CMenuInfoFile::CMenuInfoFile(const char* path, int32_t columnRows) : path_(path), columnRows_(columnRows), records_(1) {}

void CMenuInfoFile::Load()
{
    // Released before reading, so a missing file leaves every record empty.
    Release();
    if (!buffer_.Read(path_)) return;
    CCsvRowList rows(buffer_.Text(), buffer_.Size());
    if (columnRows_ > 0) {
        FillMenuInfoColumn(records_[0], rows, columnRows_);
        return;
    }
    // Record i follows its spec and not its own position. In the rank match setting file the
    // eighth spec is {8, 3}, so record 7 holds three cells of row 8 and row 7 is skipped.
    for (size_t i = 0; i < rows_.size(); ++i) FillMenuInfoRecord(records_[i], rows, rows_[i].row, rows_[i].count);
}

void CMenuInfoFile::Release()
{
    // This also clears the extra records. Load passes through here, so a record written from
    // outside has to be written again after each load.
    std::fill(records_.begin(), records_.end(), MenuInfoRecord{});
    buffer_.Free();
}

const char* CMenuInfoFile::Text(int32_t item, int32_t text) const
{
    if (item < 0 || item >= RecordCount() || text < 0 || text >= kMenuInfoTextCount) return "";
    const char* cell = records_[size_t(item)].texts[size_t(text)];
    return cell != nullptr ? cell : "";
}

// ---- the set ----------------------------------------------------------------------------------

namespace {

struct NetTextTableSpec {
    const char* path;
    int32_t rows, cells;
};

// In load order (NetworkTextTableId).
constexpr NetTextTableSpec kNetTextTables[kNetworkTextTableCount] = {
    {"grpdat/Network/csv/root_menu.csv", 14, 1},
    {"grpdat/Network/csv/root_menu_info.csv", 8, 1},
    {"grpdat/Network/csv/rank_match.csv", 45, 1},
    {"grpdat/Network/csv/rank_match_setting_menu.csv", 10, 16},
    {"grpdat/Network/csv/player_match.csv", 65, 1},
    {"grpdat/Network/csv/player_match_root_menu.csv", 6, 1},
    {"grpdat/Network/csv/player_match_search_setting.csv", 14, 16},
    {"grpdat/Network/csv/player_match_create_setting.csv", 20, 16},
    {"grpdat/Network/csv/tournament.csv", 1, 1},
    {"grpdat/Network/csv/ranking.csv", 104, 1},
    {"grpdat/Network/csv/player_list.csv", 15, 1},
    {"grpdat/Network/csv/key.csv", 91, 1},
    {"grpdat/Network/csv/number.csv", 12, 1},
    {"grpdat/Network/csv/player_name.csv", 64, 1},
    {"grpdat/Network/csv/training_wait.csv", 6, 1},
    {"grpdat/Network/csv/ime.csv", 4, 1},
    {"grpdat/Network/csv/platform.csv", 5, 1},
    {"grpdat/Network/csv/id_mapper.csv", 2, 1},
};

// The tables the online menu scene's partial release keeps.
bool TableKeptBySceneRelease(NetworkTextTableId id)
{
    using T = NetworkTextTableId;
    switch (id) {
    case T::RankMatch: case T::PlayerMatch: case T::Ranking: case T::Key: case T::Number:
    case T::PlayerName: case T::TrainingWait: case T::Platform: case T::IdMapper: return true;
    default: return false;
    }
}

}  // namespace

// Builds the owners without reading any file. The order of both lists matters, because the release
// methods turn a position into a NetworkTextTableId or MenuInfoFileId.
CNetworkMenuTexts::CNetworkMenuTexts()
{
    for (const NetTextTableSpec& spec : kNetTextTables) tables_.emplace_back(spec.path, spec.rows, spec.cells);
    using R = CMenuInfoFile::RowSpec;
    // A plain number picks the column form, here nine rows into one record, while a list of specs
    // picks the row form.
    menuInfo_.emplace_back("grpdat/Network/csv/battle.csv", 9);
    menuInfo_.emplace_back("grpdat/Network/csv/rank_match_setting_menu_info.csv",
                           std::vector<R>{{0, 2}, {1, 4}, {2, 3}, {3, 8}, {4, 8}, {5, 6}, {6, 3}, {8, 3}});
    menuInfo_.emplace_back("grpdat/Network/csv/rank_match_search_mode_info.csv", 3);
    menuInfo_.emplace_back("grpdat/Network/csv/player_match_root_menu_info.csv", 3);
    menuInfo_.emplace_back("grpdat/Network/csv/player_match_search_menu_info.csv",
                           std::vector<R>{{0, 2}, {1, 3}, {2, 2}, {3, 5}, {4, 6}, {5, 6}, {6, 3}, {7, 5}, {9, 5}});
    menuInfo_.emplace_back("grpdat/Network/csv/player_match_create_menu_info.csv",
                           std::vector<R>{{0, 2}, {1, 2}, {2, 2}, {3, 8}, {4, 9}, {5, 6}, {6, 3}, {7, 6}, {8, 12},
                                          {9, 4}, {10, 12}, {11, 4}, {12, 5}, {13, 3}, {14, 10}});
    // The twelfth record of the room-list setting is written by the online menus, not by a row.
    menuInfo_.emplace_back("grpdat/Network/csv/player_match_room_list_setting.csv",
                           std::vector<R>{{0, 9}, {1, 6}, {2, 3}, {3, 12}, {4, 12}, {5, 3}, {6, 10}, {7, 6}, {8, 4},
                                          {9, 5}, {10, 4}},
                           1);
}

void CNetworkMenuTexts::Load()
{
    for (CNetworkTextTable& table : tables_) table.Load();
    for (CMenuInfoFile& file : menuInfo_) file.Load();
}

void CNetworkMenuTexts::ReleaseAll(bool keepPlayerMatch)
{
    for (size_t i = 0; i < tables_.size(); ++i) {
        // Only the PlayerMatch text table is spared; the menu-info files below are released in
        // either case.
        if (keepPlayerMatch && NetworkTextTableId(i) == NetworkTextTableId::PlayerMatch) continue;
        tables_[i].Release();
    }
    for (CMenuInfoFile& file : menuInfo_) file.Release();
}

void CNetworkMenuTexts::ReleaseSceneTables()
{
    // Tables not named by TableKeptBySceneRelease lose their texts here, and pointers taken from
    // them earlier must not be used any more.
    for (size_t i = 0; i < tables_.size(); ++i)
        if (!TableKeptBySceneRelease(NetworkTextTableId(i))) tables_[i].Release();
    // The battle texts are the only menu-info file that stays loaded.
    for (size_t i = 0; i < menuInfo_.size(); ++i)
        if (MenuInfoFileId(i) != MenuInfoFileId::Battle) menuInfo_[i].Release();
}
