#include "code/scene/networkmenucs/resources/widgets/netconfigitemrows.h"

#include <algorithm>
#include <string>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"

int32_t NetworkConfigItemOnScreenRow(const CNetworkConfigItemList& list, int32_t screenRow)
{
    const int32_t fixed = std::clamp(list.fixedRows, 0, CNetworkConfigItemList::kVisibleRows);
    return screenRow < fixed ? screenRow : screenRow + list.cursor.scroll;
}

void DrawNetworkConfigItemRows(CNetworkConfigItemList& list, CNetworkConfigMenuList& visual, int32_t fade)
{
    constexpr int32_t kRows = CNetworkConfigItemList::kVisibleRows;
    // The fixed top rows stay on the first screen rows, each drawn as a start row; the rest of the
    // items scroll below them.
    const int32_t fixed = std::clamp(list.fixedRows, 0, kRows);
    const int32_t scroll = list.cursor.scroll;
    const int32_t count = int32_t(list.items.size());
    for (int32_t screenRow = 0; screenRow < kRows; ++screenRow) {
        const int32_t index = NetworkConfigItemOnScreenRow(list, screenRow);
        CNetworkConfigItem* item = list.Item(index);
        if (item == nullptr) break;
        const std::string value = item->OptionText();
        NetworkConfigRowText text;
        text.label = item->label.c_str();
        text.value = value.c_str();
        text.colourKind = item->ColourCode(screenRow < fixed || index == 0);
        text.arrowMode = item->ArrowCode();
        text.iconKind = item->OptionIcon();
        text.active = index == list.CursorItem();
        const int32_t alpha = int32_t(item->alphaMover.position) * fade / 255;
        visual.DrawRow(int32_t(item->xMover.position), alpha < 0 ? 0 : alpha, screenRow, text);
    }
    // The bar counts the scrolling rows: the visible rows below the fixed ones out of the items
    // after the first.
    if (list.HasScrollBar()) visual.DrawScrollBar(fade, scroll, kRows - fixed, count - 1);
    visual.DrawGuide();
}
