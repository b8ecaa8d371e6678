// The room's extra menu over the screens of a room battle: the screens run it only while a room is
// joined, its shown word holds the screens' keys back, and the versus screen's teardown closes it.
#include "code/scene/roomextramenustep.h"

#include <gtest/gtest.h>

#include "code/padinput/padscreenwords.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/vsscreen.h"
#include "code/sceneproc/battleonline.h"
#include "network/testing/roomloopback.h"

namespace {

TEST(RoomExtraMenuOverScreens, RunsOnlyInARoomAndClosesWithTheVersusScreen)
{
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    w.Reset();
    RoomExtraMenuShown() = 0;
    // Outside a room the screens leave a waiting open request alone.
    ResetRoom();
    w.extraMenuState = CRoomInRoomWindows::kMenuOpen;
    StepRoomExtraMenuOverScreen(false);
    EXPECT_EQ(w.extraMenu.FadeState(), 0);
    EXPECT_FALSE(IsRoomExtraMenuOpen());

    // In the room's battle the battle's draw pass runs it: the request opens the menu.
    RoomLoopback::Install(0, 1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    GetNetworkRoom().SetState(kRoomStateInBattle);
    InstallBattleRoomExtraMenu();
    CBattleOnlineLink link;
    link.OnlineMenusStep();
    EXPECT_NE(w.extraMenu.FadeState(), 0);
    EXPECT_TRUE(IsRoomExtraMenuOpen());
    EXPECT_EQ(w.extraMenuState, CRoomInRoomWindows::kMenuIdle);

    // Leaving the versus screen closes it, and the keys go back to the screens.
    TeardownVsScreen();
    EXPECT_FALSE(IsRoomExtraMenuOpen());
    SetBattleRoomMenuStep(nullptr);
    w.Reset();
    RoomLoopback::Uninstall();
}

}  // namespace
