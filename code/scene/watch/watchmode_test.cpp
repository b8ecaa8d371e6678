// The spectator overlay of a room battle: who sees it, which guide it shows, the three toggles and
// their saved bytes, the reservation notice's slide and the hand-over of the reservation to the
// after-battle screens.
#include "code/scene/watch/watchmode.h"

#include <gtest/gtest.h>

#include <string>

#include "code/padinput/padscreenwords.h"
#include "code/savedata/replaysavedata.h"
#include "code/savedata/savedata.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/watch/watchmode_testfixture.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/sceneproc/battle/battleonline.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "network/match/matchrecords.h"
#include "network/match/matchsession.h"
#include "network/testing/roomloopback.h"

namespace {

constexpr uint32_t kButtonInputs = 1u << 0, kButtonGuide = 1u << 1, kButtonReserve = 1u << 4;

class WatchMode : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        // Guides of 10, 20 and 30 characters tell apart which one a bar shows.
        folder.Write("grpdat/Network/csv/watch_mode.csv", std::string(10, 'A') + "\r\n" + std::string(20, 'B') +
                                                              "\r\n" + std::string(30, 'C') +
                                                              "\r\nReserved\r\nNot reserved\r\n");
        ResetOnlineMenuTexts();
        SetReplaySaving(true);
        Watch(2);
        GetCurrentRoomSettings().rules[12] = 3;
        GetSaveDataNetwork().Reset();
        watch.Reset();
        watch.guideShown = 1;
        watch.SetUp();
    }
    void TearDown() override
    {
        watch.Reset();
        watch.guideShown = 1;
        RoomExtraMenuShown() = 0;
        GetCurrentRoomSettings().Reset();
        GetNetworkMenuState() = NetworkMenuState{};
        GetGameSettings().watchReservationDefault = 0;
        MatchSession& session = GetMatchSession();
        session.stream.ClearNetworkBattle();
        session.onlineMode = 0;
        session.stream.localSide = 0;
        RoomLoopback::Uninstall();
        SetReplaySaving(false);
        ResetOnlineMenuTexts();
        ScreenWidgetTest::TearDown();
    }
    // The replay save texts make replays savable; an empty table makes them not.
    void SetReplaySaving(bool on)
    {
        folder.Write("System/str_jp/SaveLoadReplayText.csv", on ? "Save the replay?\r\n" : "");
        ASSERT_TRUE(LoadReplaySaveTexts());
        ASSERT_EQ(IsReplaySaveAvailable(), on);
    }
    // The local member (row 2) holds place `position` of a room whose battle runs; at a fighter
    // place it plays side 0, else it has no side.
    static void Watch(int32_t position)
    {
        std::array<int32_t, kRoomRows> order{-1, -1, -1, -1, -1, -1, -1, -1, -1};
        order[size_t(position)] = 2;
        for (int32_t member = 0, place = 0; member < 2; ++member, ++place) {
            if (place == position) ++place;
            order[size_t(place)] = member;
        }
        RoomLoopback::Install(0, 2, order);
        GetNetworkRoom().SetState(RoomState::kInBattle);
        MatchSession& session = GetMatchSession();
        session.onlineMode = 2;
        session.stream.SetNetworkBattle();
        session.stream.localSide = position < 2 ? position : -1;
    }
    // The width of the guide bar's text drawn this frame, 0 without a bar.
    int32_t GuideWidth()
    {
        sink.quads.clear();
        watch.Draw();
        for (const BMGlyphQuad& q : sink.quads)
            if (q.y == 600 && q.srcY == 96 && q.srcX == 128) return q.width;
        return 0;
    }
    // The notice text's left edge this frame, -1 when no notice text is drawn.
    int32_t NoticeTextX()
    {
        sink.quads.clear();
        watch.Draw();
        for (const BMGlyphQuad& q : sink.quads)
            if (q.layer == 1106 && q.y >= 500 && q.y < 560) return q.x;
        return -1;
    }

    CWatchModeSubFunc& watch = GetWatchModeSubFunc();
};

TEST_F(WatchMode, TheGuideFollowsTheRoomSettingAndReplaySavingAndOnlyASpectatorSeesIt)
{
    struct Case {
        const char* name;
        int32_t position;
        bool saving;
        int32_t setting;
        bool extraMenu;
        int32_t width;
    };
    const Case cases[] = {
        {"savable, inputs shown: guide A", 2, true, 3, false, 100},
        {"savable, inputs not shown: guide C", 2, true, 2, false, 300},
        {"not savable, inputs shown: guide B", 2, false, 3, false, 200},
        {"not savable, inputs not shown: no guide", 2, false, 2, false, 0},
        {"a fighter sees nothing", 0, true, 3, false, 0},
        {"the second fighter neither", 1, true, 3, false, 0},
        {"nothing while the extra menu is open", 2, true, 3, true, 0},
    };
    for (const Case& c : cases) {
        Watch(c.position);
        SetReplaySaving(c.saving);
        GetCurrentRoomSettings().rules[12] = c.setting;
        RoomExtraMenuShown() = c.extraMenu ? 1 : 0;
        EXPECT_EQ(GuideWidth(), c.width) << c.name;
    }
    RoomExtraMenuShown() = 0;
    // The rounds word that follows the input display rule does not show the inputs.
    Watch(2);
    SetReplaySaving(true);
    GetCurrentRoomSettings().rules[12] = 2;
    GetCurrentRoomSettings().rules[13] = 3;
    EXPECT_EQ(GuideWidth(), 300) << "a room of three rounds without the input display: guide C";
    Watch(2);
    SetReplaySaving(true);
    GetCurrentRoomSettings().rules[12] = 3;
    watch.guideShown = 0;
    EXPECT_EQ(GuideWidth(), 0) << "the guide switched off";
    watch.Reset();
    EXPECT_EQ(GuideWidth(), 0) << "not set up";
}

TEST_F(WatchMode, TheTogglesFlipTheirSwitchesAndStoreThemInvertedWhereTheyApply)
{
    ASSERT_EQ(watch.inputDisplay, 1) << "the saved byte 0 means on";
    EXPECT_TRUE(watch.IsInputDisplayShown());
    watch.Update(kButtonInputs);
    EXPECT_EQ(watch.inputDisplay, 0);
    EXPECT_FALSE(watch.IsInputDisplayShown());
    EXPECT_EQ(GetSaveDataNetwork().GetSwitch4(), 0);
    EXPECT_EQ(GetSaveDataNetwork().GetSwitch3(), 1);
    watch.Update(kButtonGuide);
    EXPECT_EQ(watch.guideShown, 0);
    EXPECT_EQ(GetSaveDataNetwork().GetSwitch3(), 0);

    // The next battle's set-up takes the input display choice back from the saved byte.
    watch.Reset();
    EXPECT_EQ(watch.inputDisplay, 1);
    watch.SetUp();
    EXPECT_EQ(watch.inputDisplay, 0);
    EXPECT_EQ(watch.guideShown, 0) << "the guide keeps its choice over a reset";

    // Without the room's input display the input toggle does nothing; without replay saving as well
    // the guide toggle does nothing either.
    GetCurrentRoomSettings().rules[12] = 2;
    watch.Update(kButtonInputs | kButtonGuide);
    EXPECT_EQ(watch.inputDisplay, 0);
    EXPECT_EQ(watch.guideShown, 1);
    SetReplaySaving(false);
    watch.Update(kButtonGuide);
    EXPECT_EQ(watch.guideShown, 1);

    // A fighter, or a spectator with the extra menu open, toggles nothing.
    SetReplaySaving(true);
    GetCurrentRoomSettings().rules[12] = 3;
    RoomExtraMenuShown() = 1;
    watch.Update(kButtonInputs | kButtonGuide | kButtonReserve);
    RoomExtraMenuShown() = 0;
    Watch(0);
    watch.Update(kButtonInputs | kButtonGuide | kButtonReserve);
    EXPECT_EQ(watch.inputDisplay, 0);
    EXPECT_EQ(watch.guideShown, 1);
    EXPECT_FALSE(watch.IsReserved());
}

TEST_F(WatchMode, TheReservationNoticeSlidesInStaysAndSlidesOutAndASecondPressRestartsIt)
{
    ASSERT_EQ(watch.reservation.loaded, 1) << "replays can be saved";
    EXPECT_FALSE(watch.IsReserved());
    EXPECT_EQ(NoticeTextX(), -1) << "no notice before the first press";

    watch.Update(kButtonReserve);
    EXPECT_TRUE(watch.IsReserved());
    EXPECT_STREQ(watch.reservation.noticeText, "Reserved");
    // In from the right: x 1227 on the first frame, 860 on the eighth, for 60 more frames.
    EXPECT_EQ(NoticeTextX(), 1227 + 24);
    for (int frame = 2; frame < 8; ++frame) watch.Draw();
    EXPECT_EQ(NoticeTextX(), 860 + 24);
    for (int frame = 0; frame < 59; ++frame) watch.Draw();
    EXPECT_EQ(NoticeTextX(), 860 + 24);
    EXPECT_EQ(NoticeTextX(), 912 + 24) << "then out again";
    for (int frame = 0; frame < 6; ++frame) watch.Draw();
    EXPECT_EQ(NoticeTextX(), 1280 + 24);

    // Two presses in a row: the notice starts over with the text of the switch's new position.
    watch.Update(kButtonReserve);
    EXPECT_EQ(NoticeTextX(), 1227 + 24);
    watch.Update(kButtonReserve);
    EXPECT_TRUE(watch.IsReserved());
    watch.Update(kButtonReserve);
    EXPECT_FALSE(watch.IsReserved());
    EXPECT_STREQ(watch.reservation.noticeText, "Not reserved");
    EXPECT_EQ(NoticeTextX(), 1227 + 24);

    // The mover runs from 1712 to 1280 in 5 frames and starts back after 180 frames there.
    CDestinationMover& mover = watch.reservation.mover;
    EXPECT_EQ(mover.position, 1712 - 87);
    for (int frame = 0; frame < 4; ++frame) watch.Update(0);
    EXPECT_EQ(mover.state, CDestinationMover::State::kAtEnd);
    EXPECT_EQ(mover.position, 1280);
    for (int frame = 0; frame < 179; ++frame) watch.Update(0);
    EXPECT_EQ(mover.state, CDestinationMover::State::kAtEnd);
    watch.Update(0);
    EXPECT_EQ(mover.state, CDestinationMover::State::kMovingBack);
}

TEST_F(WatchMode, WithoutReplaySavingThereIsNoReservationAndTheSavedDefaultSwitchesItOn)
{
    SetReplaySaving(false);
    watch.Reset();
    watch.SetUp();
    EXPECT_EQ(watch.reservation.loaded, 0);
    SetReplaySaving(true);
    watch.Update(kButtonReserve);
    EXPECT_FALSE(watch.IsReserved()) << "the notice window was never loaded";

    GetGameSettings().watchReservationDefault = 1;
    watch.Reset();
    watch.SetUp();
    EXPECT_TRUE(watch.IsReserved());
}

TEST_F(WatchMode, TheBattlesReleaseHandsTheReservationToTheAfterBattleScreensOnce)
{
    watch.Update(kButtonReserve);
    ASSERT_TRUE(watch.IsReserved());
    ReleaseWatchModeAfterBattle();
    EXPECT_EQ(GetNetworkMenuState().spectatorSave, 1);
    EXPECT_EQ(watch.setUp, 0);
    EXPECT_FALSE(watch.IsReserved());
    EXPECT_EQ(watch.reservation.loaded, 0);
    ReleaseWatchModeAfterBattle();
    EXPECT_EQ(GetNetworkMenuState().spectatorSave, 1) << "a later release keeps it";

    // The next battle of the room starts without it.
    PrepareWatchModeForBattle();
    EXPECT_EQ(GetNetworkMenuState().spectatorSave, 0);
}

// The overlay in the battle's frame: the program's battle hooks run it, reading the watcher's pad.
class WatchModeInBattle : public WatchedRoomBattleTest {
protected:
    void ConnectOverlay() override
    {
        world.ConnectServices(link);
        InstallWatchModeOverlay();
    }
    CBattleOnlineLink link;
};

TEST_F(WatchModeInBattle, TheWatchersPadTogglesTheInputsTheGuideAndTheReservation)
{
    Tap(host::kPadX);
    EXPECT_EQ(watch.inputDisplay, 0) << "button 0 hides the inputs";
    EXPECT_EQ(GetSaveDataNetwork().GetSwitch4(), 0) << "saved inverted";
    Tap(host::kPadY);
    EXPECT_EQ(watch.guideShown, 0) << "button 1 hides the guide";
    Tap(host::kPadRightShoulder);
    EXPECT_TRUE(watch.IsReserved()) << "button 4 reserves the replay";
    EXPECT_STREQ(watch.reservation.noticeText, "On");
    EXPECT_EQ(watch.reservation.slideCounter, 2) << "the notice is drawn each frame";

    // The room's reset of the input display on its return empties the spectator's display.
    GetSpectatorInputHistory().enabled = 1;
    GetRoomScreenHooks().clearInputDisplay();
    EXPECT_EQ(GetSpectatorInputHistory().enabled, 0);

    // A fighter's battle frame runs nothing of it.
    GetMatchSession().stream.localSide = 0;
    Tap(host::kPadX);
    EXPECT_EQ(watch.inputDisplay, 0);
    watch.guideShown = 1;
}

}  // namespace
