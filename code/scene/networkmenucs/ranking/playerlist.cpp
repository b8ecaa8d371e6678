#include "code/scene/networkmenucs/ranking/playerlist.h"

#include <algorithm>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/profileboardlines.h"
#include "code/scene/networkmenucs/ranking/recordrowlayouts.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/nettextstyle.h"

namespace {

constexpr int32_t kTargetWidth = 1024;
constexpr int32_t kTargetHeight = 2048;
constexpr int32_t kListNoDataRow = 11;
// The statistics row: the figure at x 5, the points ending 105 past the widest points text, the
// other three values centred on their columns.
constexpr int32_t kFigureX = 5;
constexpr int32_t kPointsRight = 105;
constexpr int32_t kMatchesX = 355, kRateX = 525, kStreakX = 695;
constexpr int32_t kTextDrop = 17;

template <typename List>
int32_t RowsOf(const List* list, CNetworkPlayerListEntry (&entries)[kCharaRecordListCapacity])
{
    if (list == nullptr || !list->sorted) return 0;
    const int32_t rows = std::clamp(list->count, 0, kCharaRecordListCapacity);
    for (int32_t t = 0; t < rows; ++t) {
        entries[t].Clear();
        entries[t].character = list->entries[size_t(t)].character;
    }
    return rows;
}

// The points as the statistics rows print them: a signed number, negative ones as 0.
int32_t Points(const CNetworkCharaStatsList::Entry& entry)
{
    return int32_t(entry.values[0]);
}

// The width of a points value as the statistics rows draw it (small style).
int32_t PointsWidth(int32_t points)
{
    CNetworkTextStyle style;
    style.SetSmall();
    CNetworkStyledField field;
    field.Hold(&style);
    return field.GetScoreWidth(points);
}

}  // namespace

void CNetworkPlayerListEntry::Clear()
{
    character = -1;
    avatar.Release();
    countRow.Clear();
    valueRow.Clear();
}

void CNetworkPlayerList::Clear()
{
    kind = viewHeight = count = 0;
    rendered = false;
    stats_ = nullptr;
    counts_ = nullptr;
    values_ = nullptr;
    target.Release();
    target.Clear();
    for (CNetworkPlayerListEntry& entry : entries) entry.Clear();
}

void CNetworkPlayerList::Begin(int32_t listKind, int32_t height)
{
    Clear();
    kind = listKind;
    viewHeight = height;
    scroll = 0;
    target.Create(kTargetWidth, kTargetHeight);
}

void CNetworkPlayerList::SetStatsList(const CNetworkCharaStatsList* list)
{
    Begin(0, 345);
    count = RowsOf(list, entries);
    if (list != nullptr && list->sorted) stats_ = list;
}

void CNetworkPlayerList::SetCountList(const CNetworkCharaCountList* list)
{
    Begin(1, 335);
    // The count list is present even unsorted: it shows the no-data caption then.
    counts_ = list;
    count = RowsOf(list, entries);
}

void CNetworkPlayerList::SetValueList(const CNetworkCharaValueList* list)
{
    Begin(2, 338);
    count = RowsOf(list, entries);
    if (list != nullptr && list->sorted) values_ = list;
}

int32_t CNetworkPlayerList::LowestScroll() const
{
    return std::min(0, viewHeight - (count * kRowPitch + 5));
}

void CNetworkPlayerList::Scroll()
{
    CPadState pad;
    ReadOnlineMenuPad(pad);
    const uint8_t held = DirectionByte(pad.Direction(), 0);
    const int32_t before = scroll;
    if (count * kRowPitch - viewHeight > 0) {
        if (held == 2) scroll -= 8;
        if (held == 8) scroll += 8;
    }
    scroll = std::min(std::max(scroll, LowestScroll()), 0);
    // Held directions move every frame; the sound follows only the repeat beats.
    if (scroll != before && DirectionByte(pad.Direction(), 1) == held) PlayCursorSe();
}

void CNetworkPlayerList::Draw(int32_t x, int32_t y, int32_t layer)
{
    target.SetView(x, y, viewHeight, -scroll, viewHeight, layer);
    if (!rendered) Render(x, y);
    target.DrawView();
}

void CNetworkPlayerList::Render(int32_t x, int32_t y)
{
    target.BeginRender();
    NetworkMenuTextState& textState = GetNetworkMenuTextState();
    const NetworkMenuTextState saved = textState;
    SetNetworkMenuDrawLists(target.List());
    if (count == 0 && HasSource()) {
        const char* caption = GetNetworkMenuResourceData().Table(NetworkTextTableId::PlayerList).Text(kListNoDataRow);
        DrawNetworkMenuTextCentered(640 - x, 430 - y, caption, 0);
    }
    // The figures go into the page with the texts, measured in the page's pixels.
    const CharaSpriteSurface page{target.List(), target.Width(), target.Height()};
    if (kind == 0) {
        // The points column lines up on the widest value.
        int32_t widest = 0;
        for (int32_t t = 0; t < count; ++t) widest = std::max(widest, PointsWidth(Points(stats_->entries[size_t(t)])));
        for (int32_t t = 0; t < count; ++t) DrawStatsRow(t, RowTop(t), widest + kPointsRight, page);
    } else if (kind == 1) {
        DrawCountRows(page);
    } else {
        DrawValueRows(x, page);
    }
    textState = saved;
    target.EndRender();
    rendered = true;
}

void CNetworkPlayerList::DrawStatsRow(int32_t t, int32_t y, int32_t valueRight, const CharaSpriteSurface& page)
{
    const CNetworkCharaStatsList::Entry& e = stats_->entries[size_t(t)];
    CNetworkAvatar& avatar = entries[t].avatar;
    avatar.Setup(e.character, e.record);
    avatar.Draw(kFigureX, y, 0, CNetworkAvatar::kWhite, 0, &page);
    const int32_t textY = y + kTextDrop;
    DrawSmallStyleScoreRight(valueRight, textY, Points(e));
    DrawSmallStyleCountCentred(kMatchesX, textY, e.values[1], 0);
    DrawSmallStyleWinRateCentred(kRateX, textY, e.play.count, e.play.wins);
    DrawSmallStyleSmallCountCentred(kStreakX, textY, e.values[3]);
}

void CNetworkPlayerList::DrawCountRows(const CharaSpriteSurface& page)
{
    // The three columns line up over all rows: each is as wide as its widest text.
    int32_t widthA = 0, widthB = 0, widthRate = 0;
    for (int32_t t = 0; t < count; ++t) {
        const CNetworkCharaCountList::Entry& e = counts_->entries[size_t(t)];
        widthA = std::max(widthA, CNetworkCountRowLayout::CountAWidth(e.countA));
        widthB = std::max(widthB, CNetworkCountRowLayout::CountBWidth(e.countB));
        widthRate = std::max(widthRate, CNetworkCountRowLayout::RateWidth(e.countA, e.countB));
    }
    for (int32_t t = 0; t < count; ++t) {
        const CNetworkCharaCountList::Entry& e = counts_->entries[size_t(t)];
        CNetworkCountRowLayout& row = entries[t].countRow;
        row.surface = page;
        // Count entries carry no look: the figure wears the character's first colours.
        row.Draw(RowTop(t), e.character, CNetworkCharaRecord{}, e.countA, widthA, e.countB, widthB, widthRate);
    }
}

void CNetworkPlayerList::DrawValueRows(int32_t listX, const CharaSpriteSurface& page)
{
    for (int32_t t = 0; t < count; ++t) {
        const CNetworkCharaValueList::Entry& e = values_->entries[size_t(t)];
        CNetworkValueRowLayout& row = entries[t].valueRow;
        row.surface = page;
        // Each row's middle stands at screen x 640.
        const int32_t left = 640 - listX - row.Measure() / 2;
        row.Draw(left, RowTop(t) + 26, e.character, e.record, e.value, 0);
    }
}
