// The room's extra menu over the screens of a room battle: the screens run it only while a room is
// joined, its shown word holds the screens' keys back, and the versus screen's teardown closes it.
#include "code/scene/roombattle/roomextramenustep.h"

#include <gtest/gtest.h>

#include <tuple>

#include "code/padinput/padscreenwords.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/battle/battlesystemframe.h"
#include "code/scene/networkmenucs/inroom/inroomwindows.h"
#include "code/scene/matchprep/vsscreen.h"
#include "code/scene/roombattle/roombattlewindow.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/battle/battleonline.h"
#include "network/testing/roomloopback.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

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
    GetNetworkRoom().SetState(RoomState::kInBattle);
    InstallBattleRoomExtraMenu();
    CBattleOnlineLink link;
    link.OnlineMenusStep();
    EXPECT_NE(w.extraMenu.FadeState(), 0);
    EXPECT_TRUE(IsRoomExtraMenuOpen());
    EXPECT_EQ(w.extraMenuState, CRoomInRoomWindows::kMenuIdle);

    // Leaving the versus screen closes it, and the keys go back to the screens.
    TeardownVsScreen();
    EXPECT_FALSE(IsRoomExtraMenuOpen());
    // The closed menu is back on the room screens' layer; each round of the battle puts it over
    // the battle and its HUD again, its setting window above it.
    EXPECT_EQ(w.extraMenu.Window().layer, CPlayerMatchExtraMenu::kLayer);
    link.RaiseRoomExtraMenu();
    EXPECT_EQ(w.extraMenu.Window().layer, CPlayerMatchExtraMenu::kRaisedLayer);
    EXPECT_EQ(w.extraMenu.SettingWindow().window.layer, CPlayerMatchExtraMenu::kRaisedDialogLayer);
    EXPECT_EQ(w.menuLayer, 0);
    SetBattleRoomMenuStep(nullptr);
    SetBattleRoomMenuRaise(nullptr);
    w.Reset();
    RoomLoopback::Uninstall();
}

// The battle's draw pass also runs the room's battle window: its first frame in a room battle
// starts it (state 1, timer 900) once; a room that no longer holds the battle resets it, as the
// battle's release does.
TEST(RoomBattleWindow, StartsOncePerBattleAndResetsWhenTheRoomLetsGo)
{
    ResetRoomBattleWindow();
    ROOM_BATTLE_WINDOW& w = GetRoomBattleWindow();
    RoomBattleWindowFrame();
    EXPECT_EQ(w.started, 0) << "outside a room nothing runs";

    RoomLoopback::Install(0, 1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    GetNetworkRoom().SetState(RoomState::kInBattle);
    InstallBattleRoomExtraMenu();
    CBattleOnlineLink link;
    link.OnlineMenusStep();
    EXPECT_EQ(std::tuple(w.state, w.timer, w.started), std::tuple(1, 900, uint8_t(1)));
    w.state = 2;
    w.timer = 10;
    link.OnlineMenusStep();
    EXPECT_EQ(std::tuple(w.state, w.timer), std::tuple(2, 10)) << "started once per battle";
    EXPECT_TRUE(IsRoomBattleWindowPhase2());

    GetNetworkRoom().SetState(RoomState::kInRoom);
    link.OnlineMenusStep();
    EXPECT_EQ(std::tuple(w.state, w.timer, w.started, w.idA, w.idB), std::tuple(0, 0, uint8_t(0), 0xFFFF, -1));
    EXPECT_FALSE(IsRoomBattleWindowPhase2());
    SetBattleRoomMenuStep(nullptr);
    GetRoomInRoomWindows().Reset();
    RoomExtraMenuShown() = 0;
    RoomLoopback::Uninstall();
}

// The menu's button (start) over a screen: one press opens it, unless the owner's grant question
// waits and the stick is held up or down (the question's own choice keys).
class RoomExtraMenuPad : public PadLayerTest {
protected:
    void TearDown() override
    {
        GetRoomInRoomWindows().Reset();
        RoomExtraMenuShown() = 0;
        RoomLoopback::Uninstall();
    }
    // One frame with `buttons` held, one with nothing: whether the menu opened.
    bool Tap(uint32_t buttons)
    {
        for (const uint32_t held : {buttons, 0u}) {
            fake->controllers[0] = host::ControllerState{.buttons = uint16_t(held)};
            Frame();
            StepRoomExtraMenuOverScreen(false);
        }
        const bool open = IsRoomExtraMenuOpen();
        CloseRoomExtraMenu();
        return open;
    }
};

TEST_F(RoomExtraMenuPad, APendingGrantKeepsTheMenuShutWhileUpOrDownIsHeld)
{
    fake->controllers[0] = host::ControllerState{};
    Start();
    RoomLoopback::Install(0, 1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    GetNetworkRoom().SetState(RoomState::kInBattle);
    GetRoomInRoomWindows().Reset();
    EXPECT_TRUE(Tap(host::kPadStart | host::kPadDown)) << "no question waits";
    GetNetworkRoom().Flags().ownerGrantPending = 1;
    EXPECT_FALSE(Tap(host::kPadStart | host::kPadDown));
    EXPECT_FALSE(Tap(host::kPadStart | host::kPadUp));
    EXPECT_TRUE(Tap(host::kPadStart | host::kPadLeft));
    EXPECT_TRUE(Tap(host::kPadStart));
}

// With the hold-to-pause option on, the menu over the screens opens only once its button has been
// held for the pause's 20 frames, and the hold's gauge is drawn while the hold goes on.
TEST_F(RoomExtraMenuPad, WithHoldToPauseTheMenuOpensAfterTheHoldWithItsGauge)
{
    fake->controllers[0] = host::ControllerState{};
    Start();
    RoomLoopback::Install(0, 1, {0, 1, 2, -1, -1, -1, -1, -1, -1});
    GetNetworkRoom().SetState(RoomState::kInBattle);
    GetRoomInRoomWindows().Reset();
    CSystemSettingData& settings = GetSystemSettingData();
    settings.SetHoldToPause(1);
    EXPECT_FALSE(Tap(host::kPadStart)) << "a press alone";
    if (GetDefaultDrawList()->layerCount == 0) InitDefaultDrawList();
    int32_t held = 0;
    size_t gaugeQuads = 0;
    while (!IsRoomExtraMenuOpen() && held < 40) {
        ResetDrawList(GetDefaultDrawList());
        fake->controllers[0] = host::ControllerState{.buttons = host::kPadStart};
        Frame();
        StepRoomExtraMenuOverScreen(false);
        ++held;
        if (held == 10) gaugeQuads = CollectDrawPrims(GetDefaultDrawList()).size();
    }
    ResetDrawList(GetDefaultDrawList());
    EXPECT_TRUE(IsRoomExtraMenuOpen());
    EXPECT_EQ(held, kHoldToPauseFrames);
    EXPECT_GE(gaugeQuads, 3u) << "the gauge's bar, frame and back";
    settings.SetHoldToPause(0);
}

}  // namespace
