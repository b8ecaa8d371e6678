#include "code/scene/roombattle/roomextramenustep.h"

#include "code/padinput/padscreenwords.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/battle/battlesystemframe.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/roombattle/roombattlewindow.h"
#include "code/sceneproc/battle/battleonline.h"
#include "network/room/roombattle.h"

namespace {

// The hold that opens the menu over the screens: the pause hold of the battle with the
// hold-to-pause option on, else a press.
int32_t ScreenHoldFrames() { return GetSystemSettingData().IsHoldToPauseOn() ? kHoldToPauseFrames : 1; }

}  // namespace

void StepRoomExtraMenuOverScreen(bool inBattle)
{
    if (!IsInRoom()) return;
    UpdateRoomExtraMenuInput(false, true, ScreenHoldFrames(), inBattle);
    DrawRoomExtraMenu();
}

bool IsRoomExtraMenuOpen() { return RoomExtraMenuShown() != 0; }

void InstallBattleRoomExtraMenu()
{
    SetBattleRoomMenuStep([] {
        StepRoomExtraMenuOverScreen(true);
        RoomBattleWindowFrame();
    });
    // Every round of a player match draws the menu over the battle and its HUD, and its button
    // opens the main menu.
    SetBattleRoomMenuRaise([] {
        SetRoomExtraMenuLayers();
        GetRoomInRoomWindows().menuLayer = 0;
    });
}
