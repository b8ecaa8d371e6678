/*
 * Lays the selector row out from left to right in one routine that both draws and measures.
 * DrawProfileTitleEntry runs it first with layer -1 to get the width, then again from half that
 * width left of the centre. The name column has the width of the widest name, so the row does not
 * shift when another character is shown.
 */
#include "code/scene/networkmenucs/ranking/charaentryrow.h"

#include <algorithm>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kEntryNoDataRow = 11;

int32_t TokenWidth(const char* token)
{
    return MeasureKeyGuideText(100, token, 100, -1);
}

void DrawToken(int32_t x, int32_t y, const char* token, int32_t layer)
{
    DrawFontText(x, y, token, GetKeyGuideButtonSheet(), 0xFFFFFFFFu, layer, 0, 100, 100, -1);
}

}  // namespace

int32_t GetWidestCharacterNameWidth()
{
    int32_t widest = 0;
    const int32_t count = GetCharaOrderCount();
    for (int32_t pos = 0; pos < count; ++pos) {
        const char* name = GetCharacterDisplayName(GetCharaAtOrderPos(pos));
        if (name != nullptr) widest = std::max(widest, GetNetworkMenuTextWidth(name));
    }
    return widest;
}

void CNetworkCharaEntryRow::Clear()
{
    avatar.ReleaseCopy();
    figureX = 0;
}

int32_t CNetworkCharaEntryRow::Draw(int32_t x, int32_t y, int32_t character, const CNetworkCharaRecord& look,
                                    int32_t layer)
{
    const bool tokens = list != nullptr && list->count >= 2;
    const int32_t middle = y + 24;
    int32_t at = x;
    // Without tokens only their widths drop out: both 100 px gaps stay, so a row at x 200 has its
    // figure at 300.
    const int32_t l1 = tokens ? TokenWidth("%L1%") : 0;
    if (tokens && layer >= 0) DrawToken(at, middle - 11, "%L1%", layer);
    at += l1 + kTokenGap;
    // Set when measuring too: Measure leaves a position counted from 0, which the next real Draw
    // replaces.
    figureX = at;
    if (layer >= 0) {
        avatar.Setup(character, look);
        avatar.Draw(at, y, 0, CNetworkAvatar::kWhite, layer);
    }
    at += kFigureWidth + kNameGap;
    const char* name = GetCharacterDisplayName(character);
    if (layer >= 0) DrawNetworkMenuText(at, middle - 9, name != nullptr ? name : "", layer);
    at += GetWidestCharacterNameWidth() + kTokenGap;
    // The right token is counted as wide as the left one, so tokens widen the row by twice the L1
    // width.
    const int32_t r1 = tokens ? TokenWidth("%L1%") : 0;
    if (tokens && layer >= 0) DrawToken(at, middle - 11, "%R1%", layer);
    return at + r1 - x;
}

int32_t CNetworkCharaEntryRow::Measure(int32_t character, const CNetworkCharaRecord& look)
{
    return Draw(0, 0, character, look, -1);
}

void DrawProfileTitleEntry(CNetworkCharaEntryRow& row, int32_t x, int32_t y, int32_t n, int32_t layer)
{
    const CNetworkCharaRecordList* list = row.list;
    if (list == nullptr) return;
    if (list->count == 0) {
        if (layer >= 0) {
            const char* caption =
                GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerList).Text(kEntryNoDataRow);
            DrawNetworkMenuTextCentered(640, 230, caption, layer);
        }
        return;
    }
    // An index outside the list draws nothing and leaves figureX alone.
    if (n < 0 || n >= list->count) return;
    const CNetworkCharaRecordList::Entry& entry = list->entries[size_t(n)];
    const int32_t width = row.Measure(entry.character, entry.record);
    // A row 500 px wide centred on 640 starts at 390.
    row.Draw(x - width / 2, y, entry.character, entry.record, layer);
}
