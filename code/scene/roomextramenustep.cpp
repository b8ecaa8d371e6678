#include "code/scene/roomextramenustep.h"

#include "code/padinput/padscreenwords.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/sceneproc/battleonline.h"
#include "network/room/roombattle.h"

namespace {

// The hold that opens the menu over the screens: one frame (no hold-to-pause setting exists).
constexpr int32_t kScreenHoldFrames = 1;

}  // namespace

void StepRoomExtraMenuOverScreen(bool inBattle)
{
    if (!IsInRoom()) return;
    UpdateRoomExtraMenuInput(false, true, kScreenHoldFrames, inBattle);
    DrawRoomExtraMenu();
}

bool IsRoomExtraMenuOpen() { return RoomExtraMenuShown() != 0; }

void InstallBattleRoomExtraMenu()
{
    SetBattleRoomMenuStep([] { StepRoomExtraMenuOverScreen(true); });
}
