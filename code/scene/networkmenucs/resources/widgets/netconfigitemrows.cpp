#include "code/scene/networkmenucs/resources/widgets/netconfigitemrows.h"

#include <string>

#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"
#include "code/scene/networkmenucs/resources/widgets/netconfigmenulist.h"

void DrawNetworkConfigItemRows(CNetworkConfigItemList& list, CNetworkConfigMenuList& visual, int32_t fade)
{
    const int32_t first = list.cursor.scroll;
    const int32_t count = int32_t(list.items.size());
    for (int32_t screenRow = 0; screenRow < CNetworkConfigItemList::kVisibleRows; ++screenRow) {
        CNetworkConfigItem* item = list.Item(first + screenRow);
        if (item == nullptr) break;
        const std::string value = item->OptionText();
        NetworkConfigRowText text;
        text.label = item->label.c_str();
        text.value = value.c_str();
        text.colourKind = item->ColourCode(first + screenRow == 0);
        text.arrowMode = item->ArrowCode();
        text.iconKind = item->OptionIcon();
        text.active = first + screenRow == list.CursorItem();
        const int32_t alpha = int32_t(item->alphaMover.position) * fade / 255;
        visual.DrawRow(int32_t(item->xMover.position), alpha < 0 ? 0 : alpha, screenRow, text);
    }
    if (list.HasScrollBar()) visual.DrawScrollBar(fade, first, CNetworkConfigItemList::kVisibleRows, count);
    visual.DrawGuide();
}
