#include "code/scene/networkmenucs/netroomlistrow.h"

#include <cstdio>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/scenehelpers.h"

namespace {

// The online menu's cursor frames.
constexpr int32_t kCursorAnimationSlot = 3;
constexpr int32_t kCursorOnFrames = 20;
// The people mark's cell on the icon sheet.
constexpr int32_t kPeopleCellX = 160, kPeopleCellY = 96;

}  // namespace

std::string CNetworkRoomListRow::MemberText(int32_t members, int32_t limit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", members, limit);
    return text;
}

void CNetworkRoomListRow::LoadCursor()
{
    Release();
    CPaniData* data = &GetNetworkMenuResourceData().animations[kCursorAnimationSlot].data;
    if (CPaniData_Anime* off = AddNamedAnime(cursor, data, "CursorOff", 1)) {
        AddNumberedFrames("room_cursor_na_%03d", *off, 0, 1, 1);
    }
    if (CPaniData_Anime* on = AddNamedAnime(cursor, data, "CursorOn", 4)) {
        AddNumberedFrames("room_cursor_ac_%03d", *on, 0, 4, kCursorOnFrames);
    }
    cursorLoaded = true;
}

void CNetworkRoomListRow::Release()
{
    if (cursorLoaded) cursor.Finalize();
    cursorLoaded = false;
    avatar.ReleaseCopy();
}

void CNetworkRoomListRow::UpdateCursor()
{
    if (cursorLoaded) cursor.Update();
}

void CNetworkRoomListRow::DrawCursor(int32_t x, int32_t y, bool on, bool dim)
{
    if (!cursorLoaded) return;
    const uint32_t tint = dim ? kDimTint : kWhite;
    const std::pair<const char*, bool> parts[] = {{"CursorOff", !on}, {"CursorOn", on}};
    for (const auto& [name, visible] : parts) {
        CPaniData_Anime* anime = cursor.GetCAnime(name);
        if (anime == nullptr) continue;
        anime->SetPosition(x, y);
        anime->SetPrio(kCursorLayer);
        anime->SetView(visible ? 1 : 0);
        anime->colour = tint;
    }
    cursor.Render();
}

// Names come from other players' sessions: drawn raw, so no tag in them acts.
void CNetworkRoomListRow::DrawName(int32_t x, int32_t y, const std::string& name)
{
    SetNetworkMenuRawText(true);
    DrawNetworkMenuText(x, y, name.c_str(), kRowLayer);
    SetNetworkMenuRawText(false);
}

void CNetworkRoomListRow::Draw(int32_t cursorX, int32_t rowX, int32_t cursorY, int32_t rowIndex,
                               const CNetworkRoomListRowData& row)
{
    const int32_t y = rowIndex * 100;
    DrawCursor(cursorX, cursorY, row.cursorOn, row.dim);
    const int32_t pingX = DrawStatusIconPair(rowX + 382, y + 154, row.secondStatus, kWhite, kRowLayer, row.statusKind, false);
    // The line's round trip follows the two icons; a row has no jitter or loss to show, so the
    // text stays short of the owner's rank icon.
    DrawPingText(pingX, y + 154, row.connection, uint32_t(-2), uint32_t(-2), kWhite, kRowLayer);
    // The owner's avatar takes the row's tint: grey on a dimmed row.
    avatar.Setup(row.avatarCharacter, row.avatarLook);
    avatar.Draw(rowX + 382, y + 102, 1, row.dim ? kDimTint : kWhite, kRowLayer);
    if (row.ownerValid) {
        DrawRankIcon(nullptr, rowX + 482, y + 154, row.rankGrade, row.rankStep, kWhite, kRowLayer);
        DrawName(rowX + 516, y + 158, row.ownerName);
    }
    DrawName(rowX + 440, y + 114, row.roomName.empty() ? row.ownerName : row.roomName);
    // The people mark before the member count, from the online menu's icon sheet.
    QueueSheetRect(GetWindowSink(), GetNetworkMenuResourceData().GetTexture(CNetworkMenuResourceData::kNewIcons0),
                   rowX + 780, y + 110, 32, 32, kPeopleCellX, kPeopleCellY, 32, 32, kWhite, kRowLayer);
    DrawNetworkMenuText(rowX + 813, y + 114, MemberText(row.members, row.memberLimit).c_str(), kRowLayer);
}
