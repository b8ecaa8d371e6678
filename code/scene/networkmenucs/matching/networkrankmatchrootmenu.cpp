#include "code/scene/networkmenucs/matching/networkrankmatchrootmenu.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/resources/netmenuresource.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

namespace {

// The rank match table's caption row and the rows of the three entries' texts.
constexpr int32_t kRootCaptionRow = 4;
constexpr int32_t kRootFirstEntryRow = 28;
// The help texts of the rank match's search ways.
constexpr int32_t kRootHelpKind = 2;

}  // namespace

void CNetworkRankMatchRootMenu::Reset()
{
    state = kIdle;
    result = kResultNone;
    caption.clear();
    for (int32_t entry = 0; entry < kEntries; ++entry) {
        texts[entry].clear();
        locked[entry] = 0;
    }
    cursor.InitWithMode(1);
    visual.Reset();
    visual.state = 0;
}

void CNetworkRankMatchRootMenu::Open(bool back)
{
    if (back) {
        StartInput();
        return;
    }
    Reset();
    const CNetworkTextTable& table = GetNetworkMenuResourceData().Table(NetworkTextTableId::RankMatch);
    caption = table.Text(kRootCaptionRow);
    for (int32_t entry = 0; entry < kEntries; ++entry) texts[entry] = table.Text(kRootFirstEntryRow + entry);
    visual.Open(kRootHelpKind, nullptr, cursor.Selected(), kEntries, texts);
    state = kOpening;
}

void CNetworkRankMatchRootMenu::StartInput()
{
    result = kResultNone;
    state = kInput;
}

void CNetworkRankMatchRootMenu::Update()
{
    visual.Update(cursor.Selected());
    switch (state) {
    case kOpening: state = kShown; return;
    case kInput: {
        cursor.Update(kEntries, kEntries);
        CPadState pad;
        ReadOnlineMenuPad(pad);
        const int32_t entry = cursor.Selected();
        if (pad.IsConfirm(1) && entry >= 0 && entry < kEntries && locked[entry] == 0) {
            PlayDecideSe();
            result = entry + 1;
            state = kDecided;
        } else if (pad.IsCancelPressed()) {
            PlayCancelSe();
            result = kResultCancel;
            state = kDecided;
        }
        return;
    }
    case kClosing: state = kClosed; return;
    default: return;
    }
}

void CNetworkRankMatchRootMenu::Close()
{
    if (state != kIdle && state != kClosed) state = kClosing;
    visual.RequestClose(1, 0);
}

void CNetworkRankMatchRootMenu::LockAllBut(int32_t entry)
{
    for (int32_t e = 0; e < kEntries; ++e) locked[e] = entry >= 0 && e != entry ? 1 : 0;
    if (entry >= 0)
        visual.DimAllBut(entry);
    else
        visual.UndimAll();
}
