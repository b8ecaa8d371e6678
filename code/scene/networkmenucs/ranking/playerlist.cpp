#include "code/scene/networkmenucs/ranking/playerlist.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/ranking/profileboardlines.h"
#include "code/scene/networkmenucs/ranking/recordrowlayouts.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

constexpr int32_t kTargetWidth = 1024;
constexpr int32_t kTargetHeight = 2048;
constexpr int32_t kListNoDataRow = 11;
// The name column stands where the character's figure would: the numbers follow it.
constexpr int32_t kNameX = 5;
constexpr int32_t kValueLeft = 200;

template <typename List>
int32_t RowsOf(const List* list, int32_t (&characters)[kCharaRecordListCapacity])
{
    if (list == nullptr || !list->sorted) return 0;
    const int32_t rows = std::clamp(list->count, 0, kCharaRecordListCapacity);
    for (int32_t t = 0; t < rows; ++t) characters[t] = list->entries[size_t(t)].character;
    return rows;
}

std::string Number(uint32_t value, uint32_t cap)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", std::min(value, cap));
    return text;
}

std::string Rate(uint32_t games, uint32_t wins)
{
    char text[32];
    FormatWinRate(text, sizeof text, games, wins);
    return std::string(text) + "%";
}

void DrawName(int32_t character, int32_t y)
{
    const char* name = GetCharacterDisplayName(character);
    DrawNetworkMenuText(kNameX, y, name != nullptr ? name : "", 0);
}

void DrawCentred(int32_t x, int32_t y, const std::string& text)
{
    DrawNetworkMenuNumber(x - GetNetworkMenuNumberWidth(text.c_str()) / 2, y, text.c_str(), 0);
}

}  // namespace

void CNetworkPlayerList::Clear()
{
    kind = viewHeight = count = 0;
    rendered = false;
    stats_ = nullptr;
    counts_ = nullptr;
    values_ = nullptr;
    target.Release();
    target.Clear();
    std::fill(std::begin(characters), std::end(characters), -1);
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
    count = RowsOf(list, characters);
    if (list != nullptr && list->sorted) stats_ = list;
}

void CNetworkPlayerList::SetCountList(const CNetworkCharaCountList* list)
{
    Begin(1, 335);
    // The count list is present even unsorted: it shows the no-data caption then.
    counts_ = list;
    count = RowsOf(list, characters);
}

void CNetworkPlayerList::SetValueList(const CNetworkCharaValueList* list)
{
    Begin(2, 338);
    count = RowsOf(list, characters);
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
    // The points column lines up on the widest value.
    int32_t widest = 0;
    for (int32_t t = 0; kind == 0 && t < count; ++t) {
        const uint32_t v = stats_->entries[size_t(t)].values[0];
        widest = std::max(widest, GetNetworkMenuNumberWidth(Number(v, 99999999).c_str()));
    }
    if (kind == 0) {
        for (int32_t t = 0; t < count; ++t) DrawStatsRow(t, RowTop(t), kValueLeft + widest);
    } else if (kind == 1) {
        DrawCountRows();
    } else {
        DrawValueRows(x);
    }
    textState = saved;
    target.EndRender();
    rendered = true;
}

void CNetworkPlayerList::DrawStatsRow(int32_t t, int32_t y, int32_t valueRight)
{
    const CNetworkCharaStatsList::Entry& e = stats_->entries[size_t(t)];
    DrawName(e.character, y + 17);
    const std::string points = Number(e.values[0], 99999999);
    DrawNetworkMenuNumber(valueRight - GetNetworkMenuNumberWidth(points.c_str()), y + 17, points.c_str(), 0);
    DrawCentred(355 + kValueLeft - 105, y + 17, Number(e.values[1], 999999));
    DrawCentred(525 + kValueLeft - 105, y + 17, Rate(e.play.count, e.play.wins));
    DrawCentred(695 + kValueLeft - 105, y + 17, Number(e.values[3], 999));
}

void CNetworkPlayerList::DrawCountRows()
{
    // The three columns line up over all rows: each is as wide as its widest text.
    int32_t widthA = 0, widthB = 0, widthRate = 0;
    for (int32_t t = 0; t < count; ++t) {
        const CNetworkCharaCountList::Entry& e = counts_->entries[size_t(t)];
        widthA = std::max(widthA, CNetworkCountRowLayout::CountAWidth(e.countA));
        widthB = std::max(widthB, CNetworkCountRowLayout::CountBWidth(e.countB));
        widthRate = std::max(widthRate, CNetworkCountRowLayout::RateWidth(e.countA, e.countB));
    }
    CNetworkCountRowLayout row;
    for (int32_t t = 0; t < count; ++t) {
        const CNetworkCharaCountList::Entry& e = counts_->entries[size_t(t)];
        row.Draw(RowTop(t), e.character, e.countA, widthA, e.countB, widthB, widthRate);
    }
}

void CNetworkPlayerList::DrawValueRows(int32_t listX)
{
    CNetworkValueRowLayout row(target.List());
    // Each row's middle stands at screen x 640.
    const int32_t left = 640 - listX - row.Measure() / 2;
    for (int32_t t = 0; t < count; ++t) {
        const CNetworkCharaValueList::Entry& e = values_->entries[size_t(t)];
        row.Draw(left, RowTop(t) + 26, e.character, e.value, 0);
    }
}
