/*
 * Holds the setting menu's frame steps that need no panel type, so the menu template can call them
 * for any panel. A closing begins once with BeginSettingListClose and is then stepped each frame
 * until it reports true; CloseSettingListNow skips those frames.
 */
#include "code/scene/networkmenucs/playermatch/playermatchmenulook.h"

#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/matching/matchingcommon.h"
#include "code/scene/networkmenucs/networkmenupad.h"
#include "code/scene/networkmenucs/playermatch/playermatchsettingrows.h"
#include "code/scene/networkmenucs/playermatch/playermatchtextentry.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"

SettingMenuInput StepSettingListInput(CNetworkConfigItemList& list)
{
    list.Update();
    CPadState pad;
    ReadOnlineMenuPad(pad);
    // Tested before the list's own decision, so the start button wins when both fall on one frame.
    if (IsMenuStartPressed(pad)) {
        PlayDecideSe();
        return SettingMenuInput::kStartPressed;
    }
    if (list.state != CNetworkConfigItemList::kDecided) return SettingMenuInput::kNone;
    if (list.result == CNetworkConfigItemList::kResultCancelled) return SettingMenuInput::kCancelled;
    return SettingMenuInput::kRowDecided;
}

void BeginSettingListClose(CNetworkConfigItemList& list, CNetworkMenuImeDialog& entry)
{
    CloseTextEntry(entry);
    list.RequestClose();
}

bool StepSettingListClosing(CNetworkConfigItemList& list, CNetworkMenuImeDialog& entry)
{
    // Both are stepped before either is tested, so a list still closing does not hold up the text
    // entry.
    list.Update();
    entry.Update();
    return IsSettingListClosed(list) && !IsTextEntryRunning(entry);
}

void CloseSettingListNow(CNetworkConfigItemList& list, CNetworkMenuImeDialog& entry)
{
    CloseTextEntry(entry);
    list.state = CNetworkConfigItemList::kClosed;
}
