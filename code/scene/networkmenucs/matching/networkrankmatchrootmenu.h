// The rank match's root menu: three ways to look for an opponent (the automatic search, the found
// room list, a waiting battle) in front of the setting menu. The chosen way stays selectable while
// the setting menu is in front and the two others are greyed; cancelling the setting menu brings
// the root menu's input back with every way selectable again.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/networkoptionlist.h"
#include "code/scene/networkmenucs/resources/widgets/netsettinglistvisual.h"
#include "code/scene/networkmenucs/resources/widgets/netsettingmenuvisual.h"

class CNetworkRankMatchRootMenu {
public:
    static constexpr int32_t kEntries = 3;
    enum : int32_t { kIdle = 0, kOpening = 1, kShown = 2, kInput = 3, kClosing = 8, kDecided = 10, kClosed = 11 };
    // The result: the chosen entry + 1 (1-3), or 4 for a cancel.
    enum : int32_t { kResultNone = 0, kResultCancel = 4 };

    void Reset();
    // Opens with the entries' texts from the rank match's text table; with `back` set only the
    // input restarts, on the entry chosen before.
    void Open(bool back);
    void StartInput();
    void Update();
    void Close();
    // Greys every entry but `entry` (-1 makes every entry selectable again).
    void LockAllBut(int32_t entry);
    void Draw()
    {
        visual.Draw();
        visual.DrawHighlightWindow();
    }

    [[nodiscard]] int32_t CursorEntry() const { return list.CursorEntry(); }

    int32_t state = kIdle;
    int32_t result = kResultNone;
    uint8_t locked[kEntries] = {};
    // The three ways as a pick list: their texts and the caption, the cursor over them and the
    // decision. The list lays out a window of its own that stays off screen: the ways are shown by
    // `visual`, which follows the list's cursor.
    CNetworkOptionList list;
    CNetworkSettingListVisual listWindow;
    // The ways on screen: they slide in, the highlight follows the cursor, the help text explains
    // the highlighted way.
    CNetworkSettingMenuVisual visual;
};
