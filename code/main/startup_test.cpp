#include <gtest/gtest.h>
#include <unistd.h>

#include "code/btlfunc/hits/btlhitapply.h"
#include "code/btlfunc/world/btlframe.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/main/apprunstate.h"
#include "code/main/gamethread.h"
#include "code/main/winmain.h"
#include "code/scene/battle/nameentry.h"
#include "code/savedata/savedata.h"
#include "code/scene/watch/watchmode_testfixture.h"
#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/onlineconnectflow.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sceneproc/framework/screentables.h"
#include "code/sceneproc/interrupt/sceneinterrupt.h"
#include "network/match/matchnotice.h"
#include "network/match/matchstream.h"
#include "network/match/onlineflags.h"
#include "network/room/networkroom.h"
#include "network/rollback/rollbackglue.h"
#include "network/transport/networkstatus.h"
#include "platform/cloud/leaderboards.h"
#include "host/file.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class InitApplicationModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearToolMode();
        GetSceneState() = SceneState{};
        // An earlier wake-up applied the settings' volumes to the sound block and the music;
        // start-up begins from the block's defaults.
        GetSaveDataSet().soundSetting.record.Reset();
        SetBgmVolume(10000, 10000);
    }
    void TearDown() override
    {
        ClearToolMode();
        GetSceneState() = SceneState{};
        // Start-up ties score uploads to the running program's connection watch; the scenarios
        // that run after these tests in this process sign in without that watch.
        SetLeaderboardConnectionLostQuery(nullptr);
    }
};

TEST_F(InitApplicationModes, NormalStartSelectsTheWakeUpScene)
{
    GetFrameControl().stepCountdown = 4;
    EXPECT_EQ(InitApplication(), 1);
    EXPECT_EQ(GetFrameControl().stepCountdown, 0);
    EXPECT_EQ(GetSceneState().sceneId, 2);
    EXPECT_EQ(GetSceneState().entryParameter, 1);
    EXPECT_EQ(GetSceneState().sceneFlag, 1);
    EXPECT_EQ(GetBgmState().fileKind, 2);
    EXPECT_EQ(GetSceneState().sceneFlag, 1);
    EXPECT_EQ(GetBgmVolumeValue(), 10000);

    // Every release accepts what is released already: shut-down repeats some of them.
    EXPECT_EQ(ShutdownApplication(), 1);
    EXPECT_EQ(ShutdownApplication(), 1);
    AbandonStartUp();
}

TEST_F(InitApplicationModes, ToolModeSelectsNoScene)
{
    SetToolMode();
    EXPECT_EQ(InitApplication(), 1);
    EXPECT_EQ(GetSceneState().sceneId, 0);
    EXPECT_EQ(GetSceneState().entryParameter, 0);
    EXPECT_EQ(ShutdownApplication(), 1);
}

// After the program's start-up every neighbour the battle asks for, and every link a screen takes
// from the program, is the game's own class: none is left at its least form.
TEST_F(InitApplicationModes, StartUpFillsEveryServiceOfTheBattleAndTheScreens)
{
    ASSERT_EQ(InitApplication(), 1);
    BATTLE_SERVICES& s = Battle().Services();
    // The battle's least forms are its DefaultServices object.
    const auto isDefault = [](const auto* slot) {
        return slot == nullptr || std::string(typeid(*slot).name()).find("DefaultServices") != std::string::npos;
    };
    const struct {
        const char* name;
        bool isDefault;
    } slots[] = {
        {"core", isDefault(s.core)},         {"scene", isDefault(s.scene)},
        {"sound", isDefault(s.sound)},       {"hud", isDefault(s.hud)},
        {"stage", isDefault(s.stage)},       {"sequencer", isDefault(s.sequencer)},
        {"replay", isDefault(s.replay)},     {"lesson", isDefault(s.lesson)},
        {"online", isDefault(s.online)},     {"system frame", isDefault(s.systemFrame)},
        {"hit application", isDefault(s.hits)},
        {"stage select links", typeid(GetBgSelectLinks()) == typeid(IBgSelectLinks)},
    };
    for (const auto& slot : slots) EXPECT_FALSE(slot.isDefault) << slot.name;
    EXPECT_EQ(ShutdownApplication(), 1);
}

// What a run leaves in the process does not reach the next start: a side notice left counting
// (leaving a single-player result starts one) would end that side's entry, its pad released, in
// the middle of the next run; a connection lost in an earlier online session would end every
// score upload before the next sign-in.
TEST_F(InitApplicationModes, ASecondStartFindsTheCreditSidesIdleAndNoConnectionLost)
{
    ASSERT_EQ(InitApplication(), 1);
    GetAppCredit().StartSideNotice(0);
    // The servers' watch saw the connection go after it was made.
    GetNetworkLayerStatus().storefrontStatus = 2u;
    ASSERT_TRUE(IsStorefrontConnectionLost());
    EXPECT_EQ(ShutdownApplication(), 1);
    EXPECT_FALSE(IsStorefrontConnectionLost());
    ASSERT_EQ(InitApplication(), 1);
    EXPECT_FALSE(GetAppCredit().IsAnySideActive());
    EXPECT_EQ(GetAppCredit().Side(0).timer, 0);
    EXPECT_EQ(ShutdownApplication(), 1);
}

// Start-up hands the offline screens' interruption check the online layers' own words: each
// source is read where its owner keeps it, and a join request that a running online match takes is
// dropped at its owner.
TEST_F(InitApplicationModes, TheInterruptionCheckReadsTheOnlineLayersWords)
{
    ASSERT_EQ(InitApplication(), 1);
    const auto idle = [] {
        GetNetworkLayerStatus() = NetworkLayerStatus{};
        GetOnlineReturnFlags() = OnlineReturnFlags{};
        ResetMatchNotice();
        GetOnlineConnectFlow().state = 0;
        GetNetworkRoom().SetState(RoomState::kIdle);
        GetMatchStream().networkBattle = 0;
        GetMatchStream().localSide = -1;
        DropLobbyJoinRequest();
    };
    const struct {
        const char* name;
        void (*set)();
        bool interrupts;
    } cases[] = {
        {"nothing pending", [] {}, false},
        {"the online battle's end code", [] { GetNetworkLayerStatus().battleEndCode = 10; }, true},
        {"a seat given up ends no screen", [] { GetNetworkLayerStatus().battleEndCode = 15; }, false},
        {"a storefront invitation", [] { LobbyJoinRequestPendingWord() = true; }, true},
        {"the network notice's hand-over", [] { GetMatchNotice().state = MatchNotice::kFaded; }, true},
        {"the connection lost outside a room", [] { GetNetworkLayerStatus().storefrontStatus = 2u; }, false},
        {"the connection lost in a room",
         [] {
             GetNetworkLayerStatus().storefrontStatus = 2u;
             GetNetworkRoom().SetState(RoomState::kInRoom);
         },
         true},
        {"the second loss in a room while signing in",
         [] {
             GetNetworkLayerStatus().secondStatus = 2u;
             GetOnlineConnectFlow().state = 1;
             GetNetworkRoom().SetState(RoomState::kInRoom);
         },
         false},
        {"the second loss in a room",
         [] {
             GetNetworkLayerStatus().secondStatus = 2u;
             GetNetworkRoom().SetState(RoomState::kInRoom);
         },
         true},
        {"a storefront error in a room",
         [] {
             GetNetworkLayerStatus().storefrontErrors[1] = 1;
             GetNetworkRoom().SetState(RoomState::kMatchStarting);
         },
         true},
        {"removed from the room", [] { GetNetworkRoom().SetState(RoomState::kFailed); }, true},
        {"a room closed by leaving it", [] { GetNetworkRoom().SetState(RoomState::kClosed); }, false},
    };
    for (const auto& c : cases) {
        idle();
        c.set();
        GetSceneState().sceneId = 24;
        ScreenInterruptibleFlag() = 1;
        EXPECT_EQ(CheckSceneInterrupt(), c.interrupts) << c.name;
    }
    // A join request arriving while an online match with a side of its own runs is taken by that
    // match: no interruption, and the storefront's request is gone.
    idle();
    LobbyJoinRequestPendingWord() = true;
    GetMatchStream().networkBattle = 1;
    GetMatchStream().localSide = 0;
    EXPECT_FALSE(CheckSceneInterrupt());
    EXPECT_FALSE(LobbyJoinRequestPendingWord());
    idle();
    ScreenInterruptibleFlag() = 0;
    EXPECT_EQ(ShutdownApplication(), 1);
}

// The pad-settings file places the buttons of pads 0 and 1: their first 10 slots, the rest
// unassigned; pads 2 and 3 keep the default buttons.
// The scene teardown puts both name entries back at rest, taking no part: an entry left running
// when the program ends is neither drawn nor stored by the next start.
TEST_F(InitApplicationModes, ShutDownLeavesBothNameEntriesAtRest)
{
    ASSERT_EQ(InitApplication(), 1);
    StartNameEntry(1, 1, 3, 0, 0, 0, 500);
    ASSERT_FALSE(IsNameEntryDone(1));
    EXPECT_EQ(ShutdownApplication(), 1);
    for (int32_t side : {0, 1}) {
        EXPECT_EQ(GetNameEntry(side).active, 0) << side;
        EXPECT_EQ(GetNameEntryState(side), kNameEntryDone) << side;
        EXPECT_EQ(GetNameEntry(side).resultFlags, 0) << side;
    }
}

TEST_F(InitApplicationModes, PadSettingsFileMovesTheButtonsOfTheFirstTwoPads)
{
    const auto dir = std::filesystem::temp_directory_path() / ("zv_startup_padsettings_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "winsave");
    host::SetDataFolder(dir.string());
    auto writeValues = [&](const std::vector<int32_t>& values) {
        std::ofstream out(dir / "winsave" / "_save_padsetting.dat", std::ios::binary);
        for (int32_t v : values) {
            const uint32_t u = static_cast<uint32_t>(v);
            const char le[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
            out.write(le, 4);
        }
    };
    std::vector<int32_t> full(64, -1);
    full[0] = 5;    // player 1's weak attack on button byte 5
    full[10] = 7;   // slot 10 is beyond the logical buttons: stays unassigned
    full[32 + 3] = 0;
    struct Case {
        const char* name;
        std::vector<int32_t> file;  // empty: no file
        int32_t pad0[11], pad1[11];
    };
    const Case cases[] = {
        {"no file: defaults", {}, {0, 1, 2, 3, -1, -1, -1, -1, -1, 9, -1}, {0, 1, 2, 3, -1, -1, -1, -1, -1, 9, -1}},
        {"a moved button", full, {5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1}},
        {"a short file reads 0 for what it lacks", {4, 6}, {4, 6, 0, 0, 0, 0, 0, 0, 0, 0, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}},
    };
    SetToolMode();
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "winsave" / "_save_padsetting.dat");
        if (!c.file.empty()) writeValues(c.file);
        EXPECT_EQ(InitApplication(), 1);
        for (int slot = 0; slot < 11; ++slot) {
            EXPECT_EQ(GetPadConfig(0)->slots[slot], c.pad0[slot]) << c.name << " slot " << slot;
            EXPECT_EQ(GetPadConfig(1)->slots[slot], c.pad1[slot]) << c.name << " slot " << slot;
        }
        EXPECT_EQ(GetPadConfig(2)->slots[0], 0) << c.name;
        EXPECT_EQ(GetPadConfig(2)->slots[9], 9) << c.name;
        EXPECT_EQ(ShutdownApplication(), 1);
    }
    host::SetDataFolder(".");
    std::filesystem::remove_all(dir);
}

// The online battles' connection step (start-up's, which the game copies' scenarios take as well)
// puts the spectator overlay into the battle's draw pass: a room member watching from a spectator
// place toggles it with its pad.
class OnlineBattleConnection : public WatchedRoomBattleTest {
protected:
    void ConnectOverlay() override { ConnectOnlineBattleServices(); }
    void TearDown() override
    {
        SetRollbackBattleHooks({});
        WatchedRoomBattleTest::TearDown();
    }
};

TEST_F(OnlineBattleConnection, TheWatchersPressInTheBattlesDrawPassReachesTheSpectatorOverlay)
{
    ASSERT_TRUE(watch.IsSpectating());
    Tap(host::kPadY);
    EXPECT_EQ(watch.guideShown, 0) << "button 1 hides the guide bar";
    EXPECT_EQ(GetSaveDataNetwork().GetSwitch3(), 0) << "saved as off";
}

}  // namespace
