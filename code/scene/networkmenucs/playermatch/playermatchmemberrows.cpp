/*
 * Turns an entry of the room's member table into the record a member row is drawn from, and
 * supplies the functions that draw such rows. MakeRoomMemberRow only fills in data, while
 * InstallRoomMemberRowDrawers puts the drawing functions into a shared table. The two meet in the
 * avatar drawer, which reads the look and colours from the finished record. The avatars sit in one
 * static array indexed by slot, so they persist from frame to frame.
 */
#include "code/scene/networkmenucs/playermatch/playermatchmemberrows.h"

#include <algorithm>
#include <array>

#include "code/scene/networkmenucs/playermatch/playermatchroommembers.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr int32_t kMemberRowCell = 48;
constexpr uint32_t kMemberRowWhite = 0xFFFFFFFFu;
// The 48 x 48 cells of the room icon sheet: the avatar frame and the icon of an icon look or an
// empty slot.
constexpr int32_t kMemberFrameCellX = 464, kMemberFrameCellY = 0, kMemberIconCellX = 416, kMemberIconCellY = 48;

// Source and target share the 48-pixel size, so a cell is never scaled: the frame cell at 464, 0
// covers x 464 to 511 and y 0 to 47 of the sheet. Without the sheet's texture nothing is drawn.
void DrawMemberRowCell(int32_t x, int32_t y, int32_t cellX, int32_t cellY, int32_t layer)
{
    D3DTEX_ST* sheet = GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kRoomIcons);
    if (sheet == nullptr) return;
    DrawTextureRect(nullptr, sheet, x, y, kMemberRowCell, kMemberRowCell, cellX, cellY, kMemberRowCell, kMemberRowCell, kMemberRowWhite, 0, layer,
                    true);
}

// One avatar per slot: a slot keeps its picture while its member's look stays the same.
std::array<CNetworkAvatar, CNetworkRoomVisual::kRows>& MemberRowAvatars()
{
    // Built on the first call rather than at program start.
    static std::array<CNetworkAvatar, CNetworkRoomVisual::kRows> avatars;
    return avatars;
}

// A free slot and an empty seat look the same in the window, so both become an empty row. An entry
// kind not listed here gives kNone.
int32_t MemberRowKind(int32_t entryKind)
{
    switch (entryKind) {
    case RoomMemberEntry::kMember: return RoomMemberRowRecord::kMember;
    case RoomMemberEntry::kFree:
    case RoomMemberEntry::kEmptySeat: return RoomMemberRowRecord::kEmpty;
    case RoomMemberEntry::kBeyondLimit: return RoomMemberRowRecord::kClosed;
    default: return RoomMemberRowRecord::kNone;
    }
}

}  // namespace

RoomMemberRowRecord MakeRoomMemberRow(const RoomMemberEntry& entry)
{
    RoomMemberRowRecord row;
    row.kind = MemberRowKind(entry.kind);
    // For any other kind the remaining fields keep the record's defaults, and the entry's seat,
    // look and name are not read.
    if (row.kind != RoomMemberRowRecord::kMember) return row;
    // The seat's state picks the first icon, the member's line grade the second; the rank grade is
    // the member's own.
    row.status = entry.seatCode;
    row.statusIcon = entry.grade;
    if (entry.charaValid) {
        row.look = entry.charaNo;
        row.colours.valid = 1;
        // The first value is the colour slot and the rest move down by one, so chara[1] lands in
        // colourValues[0]. The copy has no bounds check: colourValues must hold at least one value
        // fewer than chara.
        row.colours.colourSlot = entry.chara[0];
        std::copy(entry.chara.begin() + 1, entry.chara.end(), row.colours.colourValues);
    }
    row.rankValid = true;
    row.grade = entry.secondGrade;
    row.name.valid = true;
    row.name.userId = entry.accountId;
    row.name.highlight = entry.highlight != 0;
    // A first element of zero means there is no join time. The date is copied either way, so
    // dateValid has to be checked before it is used.
    row.dateValid = entry.joinTime[0] != 0;
    row.date = entry.joinTime;
    return row;
}

void InstallRoomMemberRowDrawers()
{
    // The reference reaches the shared table itself. The functions capture nothing, so they stay
    // usable after this returns, and installing them again only overwrites them with the same
    // ones.
    RoomMemberRowDrawers& d = GetRoomMemberRowDrawers();
    d.statusIcons = [](int32_t x, int32_t y, int32_t status, int32_t icon, int32_t layer) {
        DrawStatusIconPair(x, y, icon, kMemberRowWhite, layer, status, false);
    };
    d.avatarFrame = [](int32_t x, int32_t y, int32_t layer) { DrawMemberRowCell(x, y, kMemberFrameCellX, kMemberFrameCellY, layer); };
    d.slotIcon = [](int32_t x, int32_t y, int32_t layer) { DrawMemberRowCell(x, y, kMemberIconCellX, kMemberIconCellY, layer); };
    d.avatar = [](int32_t slot, const RoomMemberRowRecord& row, int32_t x, int32_t y, int32_t layer) {
        // The slot is not range-checked here: it must lie from 0 to kRows - 1, and a negative one
        // would turn into a huge index.
        CNetworkAvatar& avatar = MemberRowAvatars()[size_t(slot)];
        avatar.Setup(row.look, row.colours);
        avatar.Draw(x, y, 0, kMemberRowWhite, layer);
    };
    d.rankIcon = [](int32_t x, int32_t y, int32_t grade, int32_t step, int32_t layer) {
        DrawRankIcon(nullptr, x, y, grade, step, kMemberRowWhite, layer);
    };
}
