// The setting item list driven by a scripted controller on pad 0: option stepping with its repeat
// and wrap, the arrow and colour codes, the scroll bar's threshold and confirm on action rows only;
// the rank match's setting menu over it: saved sets, the class range and its ends; the matching
// mode driven through that menu.
#include "code/scene/networkmenucs/matching/networkconfigitemlist.h"

#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/matching/networkconfigmenu.h"
#include "code/scene/networkmenucs/matching/networkmatchingmode.h"
#include "code/scene/networkmenucs/networkmenu.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/scenedlgbase.h"

#include "code/padinput/controllingpad.h"
#include "code/scene/networkmenucs/ranking/menupadtestfixture.h"

namespace {

class ConfigItemListTest : public OnlineMenuControllingPadTest {
protected:

    void Hold(uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        list.Update();
    }
    // Opens the list and runs it until its rows have slid in and it takes input.
    void OpenForInput()
    {
        list.Open(4);
        for (int i = 0; i < 60 && !list.IsIdle(); ++i) Hold(0);
        ASSERT_TRUE(list.IsIdle());
        list.StartInput();
    }
    void AddRows(int32_t count, int32_t options)
    {
        for (int32_t i = 0; i < count; ++i) {
            std::vector<std::string> texts;
            for (int32_t o = 0; o < options; ++o) texts.push_back("option " + std::to_string(o));
            list.AddItem("row " + std::to_string(i), texts, {}, 0, i, i == 0);
        }
    }

    CNetworkConfigItemList list;
};

}  // namespace

TEST_F(ConfigItemListTest, HeldRightRepeatsFromThe24thFrameAndStopsAtTheEnd)
{
    list.AddItem("three", {"a", "b", "c"}, {}, 0, 0, false);
    OpenForInput();
    const CNetworkConfigItem& item = list.items[0];
    std::vector<int32_t> seen;
    for (int frame = 1; frame <= 40; ++frame) {
        Hold(host::kPadRight);
        seen.push_back(item.optionIndex);
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[22], 1);
    EXPECT_EQ(seen[23], 2);
    EXPECT_EQ(seen[39], 2);
    EXPECT_EQ(item.ArrowCode(), 4);
    // Released and pressed again, it wraps.
    Hold(0);
    Hold(host::kPadRight);
    EXPECT_EQ(item.optionIndex, 0);
    EXPECT_EQ(item.ArrowCode(), 2);
    EXPECT_EQ(item.ColourCode(false), 0);
    Hold(0);
    Hold(host::kPadLeft);
    EXPECT_EQ(item.optionIndex, 2);
    EXPECT_EQ(item.ColourCode(false), 2);
}

TEST_F(ConfigItemListTest, CodesOfSingleLockedAndBoundedRows)
{
    list.AddItem("one", {"only"}, {}, 0, 0, false);
    list.AddItem("locked", {"a", "b"}, {}, 0, 0, false);
    list.AddItem("range", {"0", "1", "2", "3"}, {}, 1, 0, false);
    list.AddItem("empty", {}, {}, 0, 0, false);
    list.items[1].locked = 1;
    OpenForInput();
    Hold(host::kPadRight);
    EXPECT_EQ(list.items[0].optionIndex, 0);
    EXPECT_EQ(list.items[0].ArrowCode(), 0);
    EXPECT_EQ(list.items[1].ArrowCode(), 1);
    EXPECT_EQ(list.items[1].ColourCode(false), 4);
    EXPECT_EQ(list.items[0].ColourCode(true), 1);
    EXPECT_EQ(list.items[3].ArrowCode(), 0);

    // Bounds pull the index and the other bound along.
    CNetworkConfigItem& range = list.items[2];
    range.SetHighest(0);
    EXPECT_EQ(range.optionIndex, 0);
    EXPECT_EQ(range.lowest, 0);
    EXPECT_EQ(range.ArrowCode(), 1);
    range.SetHighest(3);
    range.SetLowest(2);
    EXPECT_EQ(range.optionIndex, 2);
    EXPECT_EQ(range.ArrowCode(), 2);
}

TEST_F(ConfigItemListTest, ScrollBarFromTwelveRows)
{
    AddRows(11, 2);
    EXPECT_FALSE(list.HasScrollBar());
    list.AddItem("twelfth", {"a"}, {}, 0, 0, false);
    EXPECT_TRUE(list.HasScrollBar());
}

TEST_F(ConfigItemListTest, ConfirmActsOnActionRowsAndCancelAlwaysEnds)
{
    AddRows(3, 2);
    list.SelectRow(1, 0);
    OpenForInput();
    Hold(host::kPadA);
    EXPECT_EQ(list.state, CNetworkConfigItemList::kInput);
    EXPECT_EQ(list.result, CNetworkConfigItemList::kResultNone);
    Hold(0);
    Hold(host::kPadB);
    EXPECT_EQ(list.state, CNetworkConfigItemList::kDecided);
    EXPECT_EQ(list.result, CNetworkConfigItemList::kResultCancelled);

    list.Restart(false);
    list.SelectRow(0, 0);
    Hold(0);
    Hold(host::kPadA);
    EXPECT_EQ(list.result, CNetworkConfigItemList::kResultConfirmed);
    EXPECT_EQ(list.GetOption(7), 0);
}

namespace {

class ConfigMenuTest : public ConfigItemListTest {
protected:
    void SetUp() override
    {
        ConfigItemListTest::SetUp();
        GetSaveDataNetwork().Reset();
    }
    void OpenMenu(int32_t ownClass)
    {
        menu.Open(1, ownClass, false);
        for (int i = 0; i < 60 && menu.state != CNetworkConfigMenu::kOpen; ++i) Step(0);
        ASSERT_EQ(menu.state, CNetworkConfigMenu::kOpen);
        menu.StartInput();
    }
    void Step(uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        menu.Update();
    }
    void Press(uint16_t buttons)
    {
        Step(buttons);
        Step(0);
    }
    CNetworkConfigMenu menu;
};

}  // namespace

TEST_F(ConfigMenuTest, EmptySavedSetShowsTheDefaultsAndMarksTheSlots)
{
    OpenMenu(3);
    EXPECT_EQ(menu.list.GetOption(4), 9);
    for (int32_t type = 1; type < CNetworkConfigMenu::kRows; ++type) {
        EXPECT_FALSE(GetSaveDataNetwork().IsListNotStored(CSaveDataNetwork::kListA, type)) << type;
        EXPECT_EQ(menu.list.GetOption(type), type == 4 ? 9 : 0) << type;
    }
}

TEST_F(ConfigMenuTest, TheClassRangeAlwaysHoldsTheOwnClass)
{
    GetSaveDataNetwork().SetListValue(CSaveDataNetwork::kListA, 4, 5);
    GetSaveDataNetwork().MarkListStored(CSaveDataNetwork::kListA, 4);
    OpenMenu(3);
    const CNetworkConfigItem& lower = menu.list.items[3];
    const CNetworkConfigItem& upper = menu.list.items[4];
    EXPECT_EQ(upper.optionIndex, 5);
    EXPECT_EQ(lower.lowest, 0);
    EXPECT_EQ(lower.highest, 3);
    EXPECT_EQ(upper.lowest, 3);
    EXPECT_EQ(upper.highest, 9);

    // Without a player record the class counts as 0: the lower bound stays at its first option.
    menu.Open(1, -1, false);
    EXPECT_EQ(menu.list.items[3].highest, 0);
    EXPECT_EQ(menu.list.items[4].lowest, 0);

    // A saved option outside its row keeps the default.
    GetSaveDataNetwork().SetListValue(CSaveDataNetwork::kListA, 5, 40);
    GetSaveDataNetwork().MarkListStored(CSaveDataNetwork::kListA, 5);
    menu.Open(1, 3, false);
    EXPECT_EQ(menu.list.GetOption(5), 0);
}

TEST_F(ConfigMenuTest, CancelStoresAndStartDecidesFromAnyRow)
{
    OpenMenu(3);
    // Down to row 1, one option to the right, then cancel: the option is kept in set A.
    Press(host::kPadDown);
    Press(host::kPadRight);
    EXPECT_EQ(menu.list.GetOption(1), 1);
    // Confirm on a setting row does nothing.
    Press(host::kPadA);
    EXPECT_EQ(menu.state, CNetworkConfigMenu::kInput);
    Press(host::kPadB);
    EXPECT_EQ(menu.state, CNetworkConfigMenu::kFinished);
    EXPECT_EQ(menu.resultRecord[0], 3);
    EXPECT_EQ(menu.Answer(), CNetworkConfigMenu::kAnswerCancel);
    EXPECT_EQ(GetSaveDataNetwork().GetListValue(CSaveDataNetwork::kListA, 1), 1);

    // Reopened, it restores the option; start on row 1 decides with it.
    OpenMenu(3);
    EXPECT_EQ(menu.list.GetOption(1), 1);
    Press(host::kPadDown);
    Press(host::kPadStart);
    for (int i = 0; i < 30 && menu.state != CNetworkConfigMenu::kFinished; ++i) Step(0);
    EXPECT_EQ(menu.state, CNetworkConfigMenu::kFinished);
    EXPECT_EQ(menu.Answer(), CNetworkConfigMenu::kAnswerDecided);
    EXPECT_EQ(menu.resultRecord[0], 2);
    EXPECT_EQ(menu.Values().items[6], 1);
}

namespace {

class MatchingModeTest : public ConfigMenuTest {
protected:
    // The menus' windows move once the shared window animations are there.
    void SetUp() override
    {
        ConfigMenuTest::SetUp();
        MarkConfigWindowAnimes();
    }
    void TearDown() override
    {
        ReleaseConfigWindowAnimes();
        CloseNetworkDialog();
        ResetNetworkDialogState();
        mode.Reset();
        ConfigMenuTest::TearDown();
    }
    // Runs the mode until the setting menu takes input; the rank match first takes the root
    // menu's entry `rootEntry`.
    void OpenToTheSettingMenu(MatchingKind kind, int32_t rootEntry = 0)
    {
        mode.Reset();
        mode.Open(kind);
        if (kind == MatchingKind::kRank) {
            ASSERT_NO_FATAL_FAILURE(RunUntilRootInput());
            for (int32_t i = 0; i < rootEntry; ++i) Press(host::kPadDown);
            Press(host::kPadA);
        }
        for (int i = 0; i < 120 && Menu().state != CNetworkConfigMenu::kInput; ++i) Run(0);
        ASSERT_EQ(Menu().state, CNetworkConfigMenu::kInput);
    }
    void RunUntilRootInput()
    {
        for (int i = 0; i < 120 && Root().state != CNetworkRankMatchRootMenu::kInput; ++i) Run(0);
        ASSERT_EQ(Root().state, CNetworkRankMatchRootMenu::kInput);
    }
    void Press(uint16_t buttons)
    {
        Run(buttons);
        Run(0);
    }
    void Run(uint16_t buttons)
    {
        fake->controllers[0] = host::ControllerState{.buttons = buttons};
        Frame();
        mode.Update();
    }
    CNetworkConfigMenu& Menu() { return mode.process.conditionStep.holder.Menu(); }
    CNetworkRankMatchRootMenu& Root() { return mode.process.conditionStep.holder.process.root; }
    CNetworkMatchingMode mode;
};

}  // namespace

TEST_F(MatchingModeTest, TheRankRootMenuChoosesTheWayAndCancelsLeadBackThenOut)
{
    // Entry 2 (the room list) greys entries 1 and 3 while the setting menu is in front.
    ASSERT_NO_FATAL_FAILURE(OpenToTheSettingMenu(MatchingKind::kRank, 1));
    EXPECT_EQ(mode.process.conditionStep.holder.chosenItem, 1);
    EXPECT_EQ(Root().locked[0] + Root().locked[1] * 2 + Root().locked[2] * 4, 1 + 4);
    // A cancel in the setting menu stores its set and brings the root menu's input back with
    // every entry selectable; the matching goes on.
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootInput());
    EXPECT_EQ(Root().locked[0] + Root().locked[1] + Root().locked[2], 0);
    EXPECT_EQ(Root().CursorEntry(), 1);
    for (int32_t entry = 0; entry < 3; ++entry) EXPECT_TRUE(Root().list.IsSelectable(entry)) << entry;
    EXPECT_EQ(mode.state, CNetworkMatchingMode::kRunning);
    EXPECT_EQ(Menu().state, CNetworkConfigMenu::kOpen) << "the setting menu stays behind";
    // The setting menu can be entered again from the root menu.
    Press(host::kPadA);
    for (int i = 0; i < 10 && Menu().state != CNetworkConfigMenu::kInput; ++i) Run(0);
    ASSERT_EQ(Menu().state, CNetworkConfigMenu::kInput);
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootInput());
    // A cancel in the root menu closes both and leaves the matching.
    Run(host::kPadB);
    for (int i = 0; i < 60 && mode.Update(); ++i) Run(0);
    EXPECT_EQ(mode.state, CNetworkMatchingMode::kFinished);
    EXPECT_EQ(mode.GetResult(), 6);
    EXPECT_FALSE(Menu().IsShown());
    const CNetworkRankMatchProcess& rank = mode.process.conditionStep.holder.process;
    EXPECT_EQ(rank.state, CNetworkRankMatchProcess::kFinished);
    EXPECT_EQ(rank.finished, 1);
    EXPECT_EQ(rank.result, 0);
    EXPECT_EQ(rank.exitCode, CNetworkRankMatchProcess::kExitRootCancelled);
}

TEST_F(ConfigMenuTest, EnteredFromAParentTheOwnersKeyGuideNamesTheSettingKeys)
{
    menu.Open(1, 3, false);
    for (int i = 0; i < 60 && menu.state != CNetworkConfigMenu::kOpen; ++i) Step(0);
    ASSERT_EQ(menu.state, CNetworkConfigMenu::kOpen);
    CNetworkMenuHelpBar bar;
    bar.Open(1, 100, true, HelpBarAlign::kRight);
    menu.EnterFromParent(&bar, nullptr);
    EXPECT_EQ(bar.messageId, 4);
    EXPECT_EQ(bar.layer, 110);
    Step(0);
    EXPECT_EQ(menu.state, CNetworkConfigMenu::kInput) << "no parent window to wait for";
}

TEST_F(MatchingModeTest, TheSettingMenuEnteredFromTheRootWaitsForTheRootWindow)
{
    mode.Reset();
    mode.Open(MatchingKind::kRank);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootInput());
    Press(host::kPadA);
    // The root menu's window opens its sub-window on the start row; the rows wait for it.
    const CNetworkConfigMenuWindow& window = Root().visual.window;
    EXPECT_EQ(Menu().state, CNetworkConfigMenu::kWaitWindow);
    EXPECT_EQ(window.state, ConfigWindowState::kOpeningSubWindow);
    EXPECT_EQ(window.layers[CNetworkConfigMenuWindow::kSubWindowLayer].priority, 102);
    for (int i = 0; i < 120 && Menu().state != CNetworkConfigMenu::kInput; ++i) {
        EXPECT_NE(window.state, ConfigWindowState::kShownWithSubWindow) << "input starts once the window is open";
        Run(0);
    }
    ASSERT_EQ(Menu().state, CNetworkConfigMenu::kInput);
    EXPECT_EQ(window.state, ConfigWindowState::kShownWithSubWindow);
    // The window follows the cursor down the rows.
    Press(host::kPadDown);
    for (int i = 0; i < 10; ++i) Run(0);
    EXPECT_EQ(Menu().list.CursorItem(), 1);
    EXPECT_EQ(int32_t(window.layers[CNetworkConfigMenuWindow::kMainLayer].y.position), CNetworkConfigMenuList::CursorY(1));
    // A cancel hands the input back to the root menu and its window returns to the ways.
    Press(host::kPadB);
    ASSERT_NO_FATAL_FAILURE(RunUntilRootInput());
    EXPECT_NE(window.state, ConfigWindowState::kShownWithSubWindow);
    for (int i = 0; i < 30 && window.state != ConfigWindowState::kShown; ++i) Run(0);
    EXPECT_EQ(window.state, ConfigWindowState::kShown);
}

TEST_F(MatchingModeTest, CancelInTheSettingMenuLeavesTheMatching)
{
    OpenToTheSettingMenu(MatchingKind::kCasual);
    Run(host::kPadB);
    for (int i = 0; i < 60 && mode.Update(); ++i) Run(0);
    EXPECT_EQ(mode.state, CNetworkMatchingMode::kFinished);
    EXPECT_EQ(mode.GetResult(), 6);
    EXPECT_EQ(mode.helpBar, &GetNetworkMenu().helpBar);
}

TEST_F(MatchingModeTest, ASearchWithoutTheServiceEndsInItsEndDialog)
{
    OpenToTheSettingMenu(MatchingKind::kCasual);
    Run(host::kPadStart);
    for (int i = 0; i < 600 && mode.process.state != MatchingState::kEndDialog; ++i) Run(0);
    ASSERT_EQ(mode.process.state, MatchingState::kEndDialog);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 186);
    // The player dismisses it: the matching ends after an error.
    GetNetworkCommonDialog().wrapper.window->state = 0;
    for (int i = 0; i < 600 && mode.Update(); ++i) Run(0);
    EXPECT_EQ(mode.GetResult(), 7);
}
