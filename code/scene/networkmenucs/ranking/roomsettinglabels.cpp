/*
 * Turns a setting's row and value into a label from the network text tables and draws it.
 * Room-list rows go through value maps, create and search rows through small range rules, and in
 * both a cell of -1 means that the value has no label of its own. The drawing functions build on
 * these lookups, and the line classes place the room-list captions and values down a cursor they
 * are given. Cell 0 of a row is its caption.
 */
#include "code/scene/networkmenucs/ranking/roomsettinglabels.h"

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netlayoutcursor.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

constexpr int32_t kSettingLayer = 110;
constexpr int32_t kCreateCaptionX = 365;
constexpr int32_t kValueRightX = 915;
constexpr int32_t kIconGap = 40;
constexpr uint32_t kSettingWhite = 0xFFFFFFFFu;

// A value map: either a table of cells by value from `first`, or (count 0) none.
struct SettingValueMap {
    // The value that belongs to cells[0]; smaller values are outside the map.
    int32_t first = 0;
    int32_t count = 0;
    const int32_t* cells = nullptr;
    int32_t outside = 0;  // the fixed cell of the cell index operation
};

// Value 0 keeps cell 1 and the rest run backwards: value 1 gives cell 5 and value 4 gives cell 2.
constexpr int32_t kReverse[] = {1, 5, 4, 3, 2};
constexpr int32_t kPlusOne[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr int32_t kSame[] = {1, 2, 3};

// The value maps of rows 1-10 of the room-list file and of the unloaded table (11); row 0 has none.
constexpr SettingValueMap kRoomListMaps[kRoomListUnloadedRow + 1] = {
    {},
    {0, 5, kReverse, 1},
    {0, 2, kPlusOne, 0},
    {0, 11, kPlusOne, 1},
    {0, 11, kPlusOne, 1},
    {0, 2, kPlusOne, 0},
    {0, 9, kPlusOne, 1},
    {0, 5, kPlusOne, 1},
    {1, 3, kSame, 0},
    {0, 4, kPlusOne, 1},
    {1, 3, kSame, 0},
    {1, 2, kPlusOne + 1, 1},
};

SettingValueMap RoomListMap(int32_t row)
{
    // A row outside the table gets an empty map, which has no cell for any value.
    return row >= 0 && row <= kRoomListUnloadedRow ? kRoomListMaps[row] : SettingValueMap{};
}

// Returns -1 for a value outside the map. For row 11, which starts at value 1 and at the second
// entry of kPlusOne, value 2 has index 1 and gives cell 3.
int32_t MappedCell(const SettingValueMap& map, int32_t value)
{
    const int32_t index = value - map.first;
    if (map.cells == nullptr || index < 0 || index >= map.count) return -1;
    return map.cells[index];
}

const CMenuInfoFile& RoomListFile()
{
    return GetNetworkMenuResourceData().texts.MenuInfo(MenuInfoFileId::PlayerMatchRoomListSetting);
}

const CNetworkTextTable& SettingTable(NetworkTextTableId id)
{
    return GetNetworkMenuResourceData().Table(id);
}

// How a create-menu row's values pick their label cells: none; values 1 to `last` cells 2 up
// (anything else cell 1, the row's "none"); or values 0 to `last` cells 1 up (anything else no
// label).
enum class CreateCells { kNone, kFromOneElseNone, kFromZero };
struct CreateRowCells {
    CreateCells kind = CreateCells::kNone;
    int32_t last = 0;
};
constexpr int32_t kCreateRows = 14;
// The position in this list is the row number, so an empty entry has to stay to keep the later
// rows in place.
constexpr CreateRowCells kCreateRowCells[kCreateRows] = {
    {}, {}, {},
    {CreateCells::kFromOneElseNone, 7},
    {},
    {CreateCells::kFromZero, 4},
    {CreateCells::kFromZero, 1},
    {CreateCells::kFromZero, 10},
    {CreateCells::kFromZero, 10},
    {CreateCells::kFromZero, 1},
    {CreateCells::kFromZero, 8},
    {CreateCells::kFromOneElseNone, 4},
    {},
    {CreateCells::kFromZero, 3},
};

// A create-menu row's label cell, -1 when the row has none for the value.
int32_t CreateCell(int32_t row, int32_t value)
{
    if (row < 0 || row >= kCreateRows) return -1;
    const CreateRowCells& cells = kCreateRowCells[row];
    switch (cells.kind) {
    // With last = 7, value 7 gives cell 8, while 0 and 8 both give cell 1.
    case CreateCells::kFromOneElseNone: return value >= 1 && value <= cells.last ? value + 1 : 1;
    // With last = 4, value 4 gives cell 5, while 5 and -1 give no cell.
    case CreateCells::kFromZero: return value >= 0 && value <= cells.last ? value + 1 : -1;
    case CreateCells::kNone: break;
    }
    return -1;
}

int32_t SearchCell(int32_t row, int32_t value)
{
    // Only these two rows have search labels; both map values 0 to 3 to cells 1 to 4.
    if (row != 5 && row != kPlatformSearchRow) return -1;
    return value >= 0 && value <= 3 ? value + 1 : -1;
}

const char* CellText(NetworkTextTableId id, int32_t row, int32_t cell)
{
    // A missing cell becomes an empty text, so callers can measure or draw the label without a
    // check.
    return cell < 0 ? "" : SettingTable(id).Text(row, cell);
}

// Draws one text under a preset style and puts the style's items back.
template <typename Preset>
void DrawInStyle(Preset preset, int32_t x, int32_t y, const char* text)
{
    CNetworkTextStyle style;
    (style.*preset)();
    ApplyNetworkTextStyle(style);
    DrawNetworkMenuText(x, y, text, kSettingLayer);
    ResetNetworkTextStyle(style);
}

// The value label, or for the platform row its icon and label.
void DrawValueAt(int32_t row, int32_t x, int32_t y, int32_t value)
{
    if (row == kRoomListPlatformRow) {
        // The platform drawer puts its label 9 pixels above the y it gets, so adding 9 brings the
        // label back to y, level with the other rows' values. For y = 100 it gets 109, with the
        // label at 100 and the icon at 93.
        DrawPlatformSettingValue(x, y + 9, value);
        return;
    }
    DrawRoomListSettingValue(row, x, y, value);
}

}  // namespace

// ---- room-list labels ----

const char* GetRoomListSettingCaption(int32_t row)
{
    return RoomListFile().Text(row, 0);
}

const char* GetRoomListSettingText(int32_t row, int32_t value)
{
    const int32_t cell = MappedCell(RoomListMap(row), value);
    if (cell >= 0) return RoomListFile().Text(row, cell);
    // A value without a cell shows the row's caption, except in the unloaded row, which shows cell
    // 1. Row 0 has no map and so gives its caption for every value.
    return RoomListFile().Text(row, row == kRoomListUnloadedRow ? 1 : 0);
}

int32_t GetRoomListSettingCell(int32_t row, int32_t value)
{
    const SettingValueMap map = RoomListMap(row);
    const int32_t cell = MappedCell(map, value);
    // Outside the map this gives the map's own fixed cell, which need not be the one
    // GetRoomListSettingText shows: row 1 with value 9 gives 1 here, while the text comes from
    // cell 0.
    return cell >= 0 ? cell : map.outside;
}

void DrawRoomListSettingCaption(int32_t row, int32_t x, int32_t y)
{
    // The preset is passed as a member function pointer, so one helper can apply, draw and reset
    // for any single style.
    DrawInStyle(&CNetworkTextStyle::SetYellowCaption, x, y, GetRoomListSettingCaption(row));
}

void DrawRoomListSettingValue(int32_t row, int32_t x, int32_t y, int32_t value)
{
    DrawInStyle(&CNetworkTextStyle::SetDefaultSize, x, y, GetRoomListSettingText(row, value));
}

void DrawPlatformSettingValue(int32_t x, int32_t y, int32_t value)
{
    // The icon rows of the list-state icons: 1 is icon 53, 2 icon 52, 3 icon 54.
    const int32_t iconRow = value == 2 || value == 3 ? value : 1;
    DrawListStateIcon(x, y - 16, iconRow, kSettingWhite, kSettingLayer);
    DrawInStyle(&CNetworkTextStyle::SetDefaultSize, x + kIconGap, y - 9,
                GetRoomListSettingText(kRoomListPlatformRow, value));
}

// ---- create and search rows ----

void DrawCreateSettingCaption(int32_t row, int32_t y, int32_t layer)
{
    DrawNetworkMenuText(kCreateCaptionX, y, SettingTable(NetworkTextTableId::PlayerMatchCreateSetting).Text(row, 0), layer);
}

const char* GetCreateSettingText(int32_t row, int32_t value)
{
    return CellText(NetworkTextTableId::PlayerMatchCreateSetting, row, CreateCell(row, value));
}

const char* GetSearchSettingText(int32_t row, int32_t value)
{
    return CellText(NetworkTextTableId::PlayerMatchSearchSetting, row, SearchCell(row, value));
}

void DrawCreateSettingValue(int32_t row, int32_t y, int32_t value, int32_t layer)
{
    DrawNetworkMenuTextRight(kValueRightX, y, GetCreateSettingText(row, value), layer);
}

void DrawSearchSettingValue(int32_t row, int32_t y, int32_t value, int32_t layer)
{
    DrawNetworkMenuTextRight(kValueRightX, y, GetSearchSettingText(row, value), layer);
}

int32_t GetPlatformSearchValueWidth(int32_t value)
{
    // The icon's 40 pixels are counted for every value, also for value 0, to match where
    // DrawPlatformSearchValue puts the label.
    return GetNetworkMenuTextWidth(GetSearchSettingText(kPlatformSearchRow, value)) + kIconGap;
}

int32_t DrawPlatformSearchValue(int32_t x, int32_t y, int32_t value, int32_t layer)
{
    // Value 0 (any platform) has no icon.
    DrawListStateIcon(x, y - 7, value, kSettingWhite, layer);
    const char* label = GetSearchSettingText(kPlatformSearchRow, value);
    DrawNetworkMenuText(x + kIconGap, y, label, layer);
    // The return value is the label's right edge as an x position, not a width.
    return x + kIconGap + GetNetworkMenuTextWidth(label);
}

void DrawPlatformSearchValueRight(int32_t y, int32_t value, int32_t layer)
{
    // Works back from the right edge: a label 100 wide makes the value 140 wide, so the icon
    // stands at 775 and the label runs from 815 to 915.
    DrawPlatformSearchValue(kValueRightX - GetPlatformSearchValueWidth(value), y, value, layer);
}

// ---- setting lines ----

void CNetworkSettingLines::CaptionLine(int32_t row)
{
    // Without a cursor the line is skipped as a whole, as in the other line methods.
    if (cursor_ == nullptr) return;
    // The cursor moves before the drawing, so the position has to be read after this call.
    cursor_->NextLine(24);
    DrawRoomListSettingCaption(row, cursor_->CellX(), cursor_->y);
}

void CNetworkSettingLines::ValueLine(int32_t row, int32_t value)
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(24);
    // Values stand 30 pixels to the right of the captions.
    DrawValueAt(row, cursor_->CellX() + 30, cursor_->y, value);
}

void CNetworkSettingLines::NoteLine()
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(18);
    DrawInStyle(&CNetworkTextStyle::SetDefaultSize, cursor_->CellX(), cursor_->y,
                SettingTable(NetworkTextTableId::PlayerMatch).Text(54));
}

void CNetworkSettingLines::NoteLineFontThree()
{
    if (cursor_ == nullptr) return;
    cursor_->NextLine(18);
    // Written out instead of using DrawInStyle, which takes one preset, while this text needs the
    // default size and then font three.
    CNetworkTextStyle style;
    style.SetDefaultSize();
    style.SetFontThree();
    ApplyNetworkTextStyle(style);
    DrawNetworkMenuText(cursor_->CellX(), cursor_->y, SettingTable(NetworkTextTableId::PlayerMatch).Text(55), kSettingLayer);
    ResetNetworkTextStyle(style);
}

void CNetworkSettingPairLines::PairLine(int32_t row, int32_t value)
{
    // Taken from cursor_ on every call, so a cursor that has been replaced or set to null takes
    // effect with the next pair.
    drawing_ = cursor_;
    if (drawing_ == nullptr) return;
    drawing_->NextLine(24);
    DrawRoomListSettingCaption(row, drawing_->CellX(), drawing_->y);
    // Ends the caption's column before the second line step, so the value goes on a line of its
    // own and a pair makes two steps of 24.
    drawing_->NextColumn(2);
    drawing_->NextLine(24);
    DrawValueAt(row, drawing_->CellX() + 30, drawing_->y, value);
}
