#include "code/scene/networkmenucs/matching/networkrankmatchrootmenu.h"

#include <string>

#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"

namespace {

// The rank match table's caption row and the rows of the three entries' texts.
constexpr int32_t kRootCaptionRow = 4;
constexpr int32_t kRootFirstEntryRow = 28;
// The pick list of the ways: layout kind 0, its key guide's message and its layer.
constexpr int32_t kRootListLayout = 0, kRootHelpMessage = 5, kRootListLayer = 100;

}  // namespace

void CNetworkRankMatchRootMenu::Reset()
{
    state = kIdle;
    result = kResultNone;
    for (uint8_t& lock : locked) lock = 0;
    list.Reset();
    list.Clear();
    listWindow.Reset();
    visual.Reset();
    visual.state = MenuVisualState::kIdle;
}

void CNetworkRankMatchRootMenu::Open(bool back)
{
    if (back) {
        // The window leaves the setting menu's row for the highlighted way again.
        CNetworkConfigMenuWindow& window = visual.window;
        if (window.state == ConfigWindowState::kOpeningSubWindow || window.state == ConfigWindowState::kShownWithSubWindow)
            window.CloseSubWindow(0, CNetworkSettingMenuVisual::HighlightY(visual.highlighted));
        StartInput();
        return;
    }
    Reset();
    const CNetworkTextTable& table = GetNetworkMenuResourceData().Table(NetworkTextTableId::RankMatch);
    std::string texts[kEntries];
    for (int32_t entry = 0; entry < kEntries; ++entry) {
        texts[entry] = table.Text(kRootFirstEntryRow + entry);
        list.AddEntry(texts[entry], {}, {}, 0, 0, true);
    }
    list.Open(kRootListLayout, &listWindow, kRootHelpMessage, table.Text(kRootCaptionRow), kRootListLayer);
    visual.Open(NetworkMenuInfoSource::kRankMatchSearchModes, nullptr, list.CursorEntry(), kEntries, texts);
    state = kOpening;
}

void CNetworkRankMatchRootMenu::StartInput()
{
    result = kResultNone;
    list.Restart();
    state = kInput;
}

void CNetworkRankMatchRootMenu::Update()
{
    visual.Update(list.CursorEntry());
    listWindow.Update();
    switch (state) {
    case kOpening: state = kShown; return;
    case kInput:
        list.Update();
        if (list.state != CNetworkOptionList::kDecided) return;
        result = list.result == CNetworkOptionList::kResultChosen ? list.CursorEntry() + 1 : kResultCancel;
        state = kDecided;
        return;
    case kClosing: state = kClosed; return;
    default: return;
    }
}

void CNetworkRankMatchRootMenu::Close()
{
    if (state != kIdle && state != kClosed) state = kClosing;
    visual.RequestClose(1, 0);
    listWindow.Close();
}

void CNetworkRankMatchRootMenu::LockAllBut(int32_t entry)
{
    // A greyed way cannot be taken until the root menu has every way back.
    for (int32_t e = 0; e < kEntries && e < list.EntryCount(); ++e) {
        locked[e] = entry >= 0 && e != entry ? 1 : 0;
        list.entries[size_t(e)].locked = locked[e];
        if (locked[e] != 0) list.selectableEntries &= ~(1u << e);
        else list.selectableEntries |= 1u << e;
    }
    if (entry >= 0)
        visual.DimAllBut(entry);
    else
        visual.UndimAll();
}
