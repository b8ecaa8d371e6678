/*
 * Plays the root menus and the container that holds them frame by frame with a scripted pad, and
 * checks the states, tabs and exit results that follow. The fixture sets controller 0, runs the
 * pad layer's frame and then updates the menus, in that order, so the menus read this frame's
 * buttons. The save data and the root menu config are shared globals, so they are reset before and
 * after a test. The container tests add a music link whose loading time is a frame count set by
 * the test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenus.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

namespace {

using host::ControllerState;

class PlayerMatchRootMenus : public PadLayerTest {
protected:
    void SetUp() override
    {
        for (auto& c : fake->controllers) c = ControllerState{};
        Start();
        GetSaveDataNetwork().Reset();
        GetPlayerMatchRootMenuConfig() = CPlayerMatchRootMenuConfig{};
        MarkConfigWindowAnimes();
    }
    void TearDown() override
    {
        ReleaseConfigWindowAnimes();
        GetSaveDataNetwork().Reset();
        GetPlayerMatchRootMenuConfig() = CPlayerMatchRootMenuConfig{};
    }
    // Advances the menus by one frame with exactly these buttons down. `Frame` has to run between
    // setting the controller and `menus.Update()`, or the menus would see the buttons of the frame
    // before.
    void Step(uint16_t buttons = 0)
    {
        fake->controllers[0] = ControllerState{.buttons = buttons};
        Frame();
        menus.Update();
    }
    // One frame down and one frame up. Without the released frame, two presses of the same button
    // in a row would look like one long hold.
    void Press(uint16_t button)
    {
        Step(button);
        Step();
    }
    // Started and opened up to the root input.
    void ToRootInput()
    {
        menus.Start(nullptr, nullptr);
        // The 120 frames are a bound, not an expected length: a menu that gets stuck fails the
        // assertion below instead of hanging the test.
        for (int i = 0; i < 120 && menus.State() != CPlayerMatchRootMenuProcess::kRootInput; ++i) Step();
        ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kRootInput);
        ASSERT_EQ(PlayerMatchRootMenuResult(), 1);
    }
    void ToFinished()
    {
        for (int i = 0; i < 120 && menus.State() != CPlayerMatchRootMenuProcess::kFinished; ++i) Step();
        ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kFinished);
    }

    CPlayerMatchRootMenuProcess menus;
};

TEST_F(PlayerMatchRootMenus, WithTheTwoChoiceFlagAChoiceLeavesAtOnceWithoutASubMenu)
{
    // Both rows run on the same `menus` object, which also shows that `Start` clears what the
    // previous run left.
    for (const int32_t row : {0, 1}) {
        GetPlayerMatchRootMenuConfig().twoChoice = 1;
        ToRootInput();
        EXPECT_EQ(menus.RootList().items.size(), 2u);
        if (row == 1) Press(host::kPadDown);
        Press(host::kPadA);
        // A two-choice row goes straight to the exit, so no menu was ever made active. Row 1
        // leaves with kind 2 and a shared result of 3.
        EXPECT_EQ(menus.ActiveMenu(), nullptr);
        ToFinished();
        EXPECT_EQ(menus.Result(), row == 0 ? CPlayerMatchRootMenuProcess::kExitSearch : CPlayerMatchRootMenuProcess::kExitCreate);
        EXPECT_EQ(PlayerMatchRootMenuResult(), menus.Result() + 1);
    }
}

TEST_F(PlayerMatchRootMenus, OnlyTheFirstPreselectFlagOfTheOrderAppliesAndIsCleared)
{
    struct Case {
        CPlayerMatchRootMenuConfig flags;
        int32_t row;
        CPlayerMatchRootMenuConfig left;
    };
    // The flags stand in the order of the struct: two-choice, third, second with title, second,
    // first. In the first case third and first are both set, so the cursor starts on row 2 and the
    // first flag is still there for the next start.
    const Case cases[] = {
        {{0, 1, 0, 0, 1, {}}, 2, {0, 0, 0, 0, 1, {}}},
        {{0, 0, 1, 1, 1, {}}, 1, {0, 0, 0, 1, 1, {}}},
        {{0, 0, 0, 1, 1, {}}, 1, {0, 0, 0, 0, 1, {}}},
        {{0, 0, 0, 0, 1, {}}, 0, {0, 0, 0, 0, 0, {}}},
    };
    for (const Case& c : cases) {
        GetPlayerMatchRootMenuConfig() = c.flags;
        menus.Start(nullptr, nullptr);
        // Read before any frame has run: the cursor and the tab are both settled inside `Start`.
        EXPECT_EQ(menus.RootList().CursorItem(), c.row);
        EXPECT_EQ(menus.CurrentTab(), c.row);
        const CPlayerMatchRootMenuConfig& left = GetPlayerMatchRootMenuConfig();
        EXPECT_EQ(left.preselectThird, c.left.preselectThird);
        EXPECT_EQ(left.preselectSecondWithTitle, c.left.preselectSecondWithTitle);
        EXPECT_EQ(left.preselectSecond, c.left.preselectSecond);
        EXPECT_EQ(left.preselectFirst, c.left.preselectFirst);
    }
}

TEST_F(PlayerMatchRootMenus, SwitchingFromSearchToCreateStopsTheSearchAtOnceAndSkipsTheFade)
{
    ToRootInput();
    ASSERT_EQ(menus.CurrentTab(), CPlayerMatchRootMenuProcess::kTabSearch);
    ASSERT_TRUE(menus.SearchMenu().State() != CPlayerMatchRootSearchMenuProcess::kIdle);
    // A single step rather than `Press`, so the checks below see the very frame of the switch and
    // not the one after it.
    Step(host::kPadRightShoulder);
    EXPECT_EQ(menus.CurrentTab(), CPlayerMatchRootMenuProcess::kTabCreate);
    EXPECT_TRUE(menus.SearchMenu().IsFinished());
    // 3 is the base class's kResultLeft: the search was closed without being confirmed or backed
    // out of.
    EXPECT_EQ(menus.SearchMenu().GetResult(), 3);
    EXPECT_EQ(GetPlayerMatchSearchMenuResult().state, 4);
    // The creation menu's rows are on screen from its first frame.
    EXPECT_EQ(menus.CreateMenu().Look().Fade(), 255);
    EXPECT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kRootInput);
}

TEST_F(PlayerMatchRootMenus, ChoosingARowHandsTheInputToItsMenuAndBackReturnsToTheRoot)
{
    RecordingGraphics graphics;
    ToRootInput();
    // The tab header's highlight window stands on the chosen row.
    const CNetworkSettingMenuVisual::HighlightPlacement highlight =
        menus.TabHeader().HighlightPartPlacement(CNetworkConfigMenuWindow::kMainLayer);
    EXPECT_TRUE(highlight.Shown());
    // The placement gives the middle of the highlight, hence the top of row 0 plus half the
    // window's height.
    EXPECT_EQ(highlight.y, CNetworkSettingMenuVisual::HighlightY(0) + CNetworkSettingMenuVisual::kHighlightHeight / 2);
    Press(host::kPadA);
    ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kSubMenu);
    EXPECT_EQ(menus.ActiveMenu(), &menus.SearchMenu());
    // Choosing search dims the other tabs, so tab 1 stands for the ones that can't be chosen
    // meanwhile.
    EXPECT_EQ(menus.TabHeader().options[1].dimmed, 1);
    // Back out of the search menu: the root list takes the input again, every tab selectable.
    for (int i = 0; i < 5; ++i) Step();
    Press(host::kPadB);
    for (int i = 0; i < 120 && menus.State() != CPlayerMatchRootMenuProcess::kRootInput; ++i) Step();
    ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kRootInput);
    EXPECT_EQ(menus.TabHeader().options[1].dimmed, 0);
    EXPECT_EQ(PlayerMatchRootMenuResult(), 1);
    // The search menu is shown again on the next choice and searches with its start row.
    Press(host::kPadA);
    ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kSubMenu);
    for (int i = 0; i < 5; ++i) Step();
    Press(host::kPadA);
    ToFinished();
    EXPECT_EQ(menus.Result(), CPlayerMatchRootMenuProcess::kExitSearch);
    EXPECT_EQ(GetPlayerMatchSearchMenuResult().state, 2);
    ResetDrawList(nullptr);
    menus.Draw();
    // `Draw` has no case for the finished state, so a call after the end leaves the draw list
    // empty.
    EXPECT_TRUE(CollectDrawPrims(nullptr).empty()) << "nothing once finished";
}

// Down on the root list turns the tab to the creation menu, which a confirm then hands the input.
TEST_F(PlayerMatchRootMenus, TheRootListsCursorTurnsTheTab)
{
    ToRootInput();
    Press(host::kPadDown);
    // The page buttons are not touched here: the tab turns because the list's cursor moved to row
    // 1.
    EXPECT_EQ(menus.CurrentTab(), CPlayerMatchRootMenuProcess::kTabCreate);
    EXPECT_TRUE(menus.SearchMenu().IsFinished());
    Press(host::kPadA);
    ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kSubMenu);
    EXPECT_EQ(menus.ActiveMenu(), &menus.CreateMenu());
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(menus.CreateMenu().State(), CPlayerMatchRootCreateMenuProcess::kInput);
    EXPECT_TRUE(menus.CreateMenu().Look().IsShown());
    EXPECT_EQ(menus.CreateMenu().List().items.size(), size_t(CPlayerMatchRootCreateMenuProcess::kRows));
    // The page button back turns the list's cursor with the tab.
    Press(host::kPadB);
    for (int i = 0; i < 120 && menus.State() != CPlayerMatchRootMenuProcess::kRootInput; ++i) Step();
    ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kRootInput);
    // Now the other way round, with the page button leading. The cursor check below fails if the
    // tab turns without taking the list along.
    Press(host::kPadLeftShoulder);
    EXPECT_EQ(menus.CurrentTab(), CPlayerMatchRootMenuProcess::kTabSearch);
    EXPECT_EQ(menus.RootList().CursorItem(), 0);
}

TEST_F(PlayerMatchRootMenus, TheThirdChoiceAndACancelLeaveTheRoot)
{
    // Two steps down reach row 2, which has no menu of its own, so the confirm leaves at once with
    // kind 3.
    ToRootInput();
    Press(host::kPadDown);
    Press(host::kPadDown);
    Press(host::kPadA);
    ToFinished();
    EXPECT_EQ(menus.Result(), CPlayerMatchRootMenuProcess::kExitThird);

    ToRootInput();
    Press(host::kPadB);
    ToFinished();
    EXPECT_EQ(menus.Result(), CPlayerMatchRootMenuProcess::kExitBack);
    // Kind 4 for going back, published as 4 + 1.
    EXPECT_EQ(PlayerMatchRootMenuResult(), 5);
}

TEST_F(PlayerMatchRootMenus, TheAbortFlagInASubMenuEndsWithResultSix)
{
    ToRootInput();
    Press(host::kPadA);
    ASSERT_EQ(menus.State(), CPlayerMatchRootMenuProcess::kSubMenu);
    // Set while the search menu has the input. The root menus test the flag before stepping that
    // menu, so they leave with kind 5 and publish 6.
    menus.abortFlag = 1;
    ToFinished();
    EXPECT_EQ(menus.ExitKind(), CPlayerMatchRootMenuProcess::kExitAborted);
    EXPECT_EQ(PlayerMatchRootMenuResult(), 6);
}

// The container's first step waits for a scripted music load.
class ScriptedMusic final : public CPlayerMatchMusicLink {
public:
    // Answers whether there is anything to wait for: true while `frames` is above 0, so a fresh
    // object reports no load.
    bool StartMusic() override
    {
        ++starts;
        return frames > 0;
    }
    // The count is compared before it drops, so with `frames` at 2 the polls answer true, true,
    // false, and the third one ends the wait.
    bool PollMusic() override { return frames-- > 0; }
    void DrawLoading() override { ++loadingDraws; }

    int32_t frames = 0, starts = 0, loadingDraws = 0;
};

class PlayerMatchContainer : public PlayerMatchRootMenus {
protected:
    // Declared ahead of the container, which is constructed with it: members are built in this
    // order and destroyed in reverse.
    ScriptedMusic music;
    CPlayerMatchMenuContainer container{music};
};

TEST_F(PlayerMatchContainer, KindZeroWaitsForItsMusicThenOpensTheRootMenus)
{
    music.frames = 2;
    container.Start(CPlayerMatchMenuContainer::kStartRoot, nullptr, 0);
    EXPECT_EQ(container.State(), CPlayerMatchMenuContainer::kMusic);
    container.Draw();
    EXPECT_EQ(music.loadingDraws, 1);
    // Two updates use up the loading frames and the third opens the root menus, which are still in
    // their first state when checked.
    for (int i = 0; i < 3; ++i) container.Update(PlayerMatchListInput{});
    EXPECT_EQ(container.State(), CPlayerMatchMenuContainer::kRootMenus);
    EXPECT_EQ(container.RootMenus().State(), CPlayerMatchRootMenuProcess::kOpening);

    // Without music of its own the root menus open at once, no now-loading shown.
    music = ScriptedMusic{};
    container.Start(CPlayerMatchMenuContainer::kStartRoot, nullptr, 0);
    EXPECT_EQ(container.State(), CPlayerMatchMenuContainer::kRootMenus);
    EXPECT_EQ(container.RootMenus().State(), CPlayerMatchRootMenuProcess::kOpening);
    container.Draw();
    EXPECT_EQ(music.loadingDraws, 0);
}

TEST_F(PlayerMatchContainer, UnknownKindsLeaveStateOneWithNothingRunning)
{
    for (const int32_t kind : {7, -1}) {
        // A valid start comes first, so the unknown kind has running root menus to clear and the
        // idle state below is not just the initial one.
        container.Start(CPlayerMatchMenuContainer::kStartRoot, nullptr, 0);
        const int32_t starts = music.starts;
        container.Start(kind, nullptr, 0);
        EXPECT_EQ(container.State(), CPlayerMatchMenuContainer::kRootMenus);
        EXPECT_EQ(container.RootMenus().State(), CPlayerMatchRootMenuProcess::kIdle);
        EXPECT_FALSE(container.FinishedFlag());
        EXPECT_EQ(music.starts, starts);
    }
}

// Only the search results' answers 1 (joined) and 2 (back) finish the container.
TEST_F(PlayerMatchContainer, ASearchResultOfThreeDoesNotFinish)
{
    for (const int32_t result : {3, 2}) {
        container.Start(CPlayerMatchMenuContainer::kStartSearchResults, nullptr, 0);
        ASSERT_EQ(container.State(), CPlayerMatchMenuContainer::kSearchResults);
        // Written straight into the results process, so the container's reaction is tested without
        // playing through a room list.
        container.Results().result = result;
        container.Update(PlayerMatchListInput{});
        EXPECT_EQ(container.FinishedFlag(), result == 2) << result;
        EXPECT_EQ(container.State(), result == 2 ? CPlayerMatchMenuContainer::kFinished
                                                 : CPlayerMatchMenuContainer::kSearchResults)
            << result;
    }
}

TEST_F(PlayerMatchContainer, TheRootMenusFinishTheContainerWithTheirExitKind)
{
    container.Start(CPlayerMatchMenuContainer::kStartRoot, nullptr, 0);
    // Opening needs no input, so the pad layer is not run in this loop. The press below is written
    // out by hand because the fixture's `Step` updates `menus`, not the container.
    for (int i = 0; i < 120 && container.RootMenus().State() != CPlayerMatchRootMenuProcess::kRootInput; ++i)
        container.Update(PlayerMatchListInput{});
    fake->controllers[0] = ControllerState{.buttons = host::kPadB};
    Frame();
    container.Update(PlayerMatchListInput{});
    fake->controllers[0] = ControllerState{};
    for (int i = 0; i < 120 && !container.FinishedFlag(); ++i) {
        Frame();
        container.Update(PlayerMatchListInput{});
    }
    EXPECT_TRUE(container.FinishedFlag());
    EXPECT_EQ(container.State(), CPlayerMatchMenuContainer::kFinished);
    EXPECT_EQ(container.RootMenus().Result(), CPlayerMatchRootMenuProcess::kExitBack);
}

}  // namespace
