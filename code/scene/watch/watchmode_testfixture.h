// A room battle watched from a spectator place, for the tests of the spectator overlay in the
// battle's frame: the local member (row 2) of a room whose first two members fight, the room
// showing the fighters' inputs (setting 3), replays savable, fresh saved settings and the
// watcher's pad on pad 0, in a battle of the test's own. `ConnectOverlay` puts the overlay into
// that battle's frame; a battle frame runs the pads and the battle's spectator and draw-pass steps.
#pragma once

#include <gtest/gtest.h>

#include "code/btlfunc/world/btlglobals.h"
#include "code/savedata/replaysavedata.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/watch/watchmode.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/testing/roomloopback.h"

class WatchedRoomBattleTest : public PadLayerTest {
protected:
    // Connects the overlay into the battle's frame (and the battle's online services).
    virtual void ConnectOverlay() = 0;

    void SetUp() override
    {
        folder.Write("grpdat/Network/csv/watch_mode.csv", "A\r\nB\r\nC\r\nOn\r\nOff\r\n");
        folder.Write("System/str_jp/SaveLoadReplayText.csv", "Save the replay?\r\n");
        ASSERT_TRUE(LoadReplaySaveTexts());
        ResetOnlineMenuTexts();
        RoomLoopback::Install(0, 2, {0, 1, 2, -1, -1, -1, -1, -1, -1});
        GetNetworkRoom().SetState(RoomState::kInBattle);
        MatchSession& session = GetMatchSession();
        session.onlineMode = 2;
        session.stream.SetNetworkBattle();
        session.stream.localSide = -1;
        GetCurrentRoomSettings().rules[12] = 3;
        GetSaveDataNetwork().Reset();
        fake->controllers[0] = host::ControllerState{};
        Start();
        ConnectOverlay();
        watch.Reset();
        watch.SetUp();
    }
    void TearDown() override
    {
        SetBattleRoomMenuStep(nullptr);
        SetBattleDisconnectWatch(nullptr);
        SetBattleSpectatorStep(nullptr);
        SetBattleWatchModeStep(nullptr);
        GetRoomScreenHooks().clearInputDisplay = nullptr;
        watch.Reset();
        watch.guideShown = 1;
        GetCurrentRoomSettings().Reset();
        MatchSession& session = GetMatchSession();
        session.stream.ClearNetworkBattle();
        session.onlineMode = 0;
        session.stream.localSide = 0;
        RoomLoopback::Uninstall();
        folder.Write("System/str_jp/SaveLoadReplayText.csv", "");
        (void)LoadReplaySaveTexts();
        ResetOnlineMenuTexts();
    }
    // One battle frame with `buttons` held: the pads, then the battle's spectator and draw-pass
    // steps.
    void BattleFrame(uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        IBattleOnlineServices& online = *Battle().Services().online;
        online.SpectatorStep(true, true);
        online.OnlineMenusStep();
    }
    void Tap(uint16_t buttons)
    {
        BattleFrame(buttons);
        BattleFrame(0);
    }

    TempDataFolder folder;
    CBattleWorld world;
    CBattleScope scope{world};
    CWatchModeSubFunc& watch = GetWatchModeSubFunc();
};
