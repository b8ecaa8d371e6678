#include "code/scene/trainingmenu/trainingmenu.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "code/btlfunc/pausemenu/choicewindow.h"
#include "code/savedata/trainingsetting.h"

namespace {

// One page of twenty gauge-number rows, then a general page with RESTART.
std::string TrainingMenuDefinition()
{
    std::string t = "[TITLE01]\r\ntype=-1\r\nword=General\r\n[RESTART]\r\ntype=1\r\nword=Restart\r\n"
                    "[RESTART00]\r\nword=Centre\r\nvalue=0\r\n"
                    "[TITLE07]\r\ntype=-1\r\nword=Gauges\r\n[CHARA_GAUGE]\r\nvalue=20\r\n";
    for (int i = 0; i < 20; ++i) {
        char sec[32];
        std::snprintf(sec, sizeof sec, "CHARA_GAUGE%02d_", i);
        t += std::string("[") + sec + "]\r\ntype=3\r\nword=Gauge\r\nmax=5\r\n";
    }
    return t;
}

class TrainingMenuDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetTrainingSettingStore() = TrainingSettingStore{};
        GetTrainingSetting().SetDefaults();
        menu.StartLoad(def.c_str(), "[00]\r\nname=Theme\r\nnum=1\r\n", {}, battle);
        menu.Update({});
        ASSERT_EQ(menu.state, CBtlTrainingMenu::kOpen);
    }
    void Press(TRAINING_MENU_INPUT in) { menu.Update(in); }
    // Loads `m` with a life row of two choices and puts the cursor on it.
    void LoadLifeRow(CBtlTrainingMenu& m)
    {
        lifeDef = def + "[LIFE1P]\r\ntype=1\r\nword=Life\r\n[LIFE1P00]\r\nword=Full\r\nvalue=0\r\n"
                        "[LIFE1P01]\r\nword=Half\r\nvalue=5\r\n[TITLE02]\r\ntype=-1\r\nword=Life\r\n";
        m.StartLoad(lifeDef.c_str(), "[00]\r\nname=Theme\r\n", {}, battle);
        m.Update({});
        TRAINING_MENU_INPUT r1;
        r1.r1 = true;
        m.Update(r1);
        m.Update(r1);  // the life page
    }
    void Dir(int32_t d)
    {
        TRAINING_MENU_INPUT in;
        in.direction = d;
        Press(in);
    }

    std::string def = TrainingMenuDefinition();
    std::string lifeDef;
    TRAINING_MENU_BATTLE battle;
    CBtlTrainingMenu menu;
};

void Dir6(CBtlTrainingMenu& m)
{
    TRAINING_MENU_INPUT right;
    right.direction = 6;
    m.Update(right);
}

} // namespace

TEST_F(TrainingMenuDialog, TwentyRowsWrapAndScroll)
{
    TRAINING_MENU_INPUT r1;
    r1.r1 = true;
    Press(r1);
    EXPECT_EQ(menu.values.page, 1);
    for (int i = 0; i < 19; ++i) Dir(2);
    EXPECT_EQ(menu.values.cursor, 19);
    EXPECT_EQ(menu.values.scroll, 8);
    Dir(2);
    EXPECT_EQ(menu.values.cursor, 0);
    EXPECT_EQ(menu.values.scroll, 0);
    Dir(8);
    EXPECT_EQ(menu.values.cursor, 19);
    EXPECT_EQ(menu.values.scroll, 8);
    // Numbers wrap from 0 to the maximum and back.
    Dir(4);
    EXPECT_EQ(menu.CursorRow()->GetValue(), 5);
    Dir(6);
    EXPECT_EQ(menu.CursorRow()->GetValue(), 0);
    // Pages wrap too, and each keeps its cursor.
    Press(r1);
    EXPECT_EQ(menu.values.page, 0);
    Press(r1);
    EXPECT_EQ(menu.values.cursor, 19);
}

// Held shoulder buttons: left and right switch pages instead of stepping the value; one shoulder
// pressed while the other is held returns to the first page.
TEST_F(TrainingMenuDialog, ShoulderButtonsHeldSwitchPages)
{
    TRAINING_MENU_INPUT in;
    in.direction = 6;
    in.l2Held = true;
    Press(in);
    EXPECT_EQ(menu.values.page, 1);
    EXPECT_EQ(menu.CursorRow()->GetValue(), 0) << "the gauge row kept its value";
    in = {};
    in.r1Held = true;
    in.l1 = true;
    Press(in);
    EXPECT_EQ(menu.values.page, 0);
    in = {};
    in.r1 = true;
    Press(in);
    in.l1Held = true;
    Press(in);
    EXPECT_EQ(menu.values.page, 0);
}

TEST_F(TrainingMenuDialog, CancelWithChangedGaugesClosesWithSettingsChanged)
{
    TRAINING_MENU_INPUT r1;
    r1.r1 = true;
    Press(r1);
    Dir(6);  // gauge row 36 to 1
    TRAINING_MENU_INPUT cancel;
    cancel.cancel = true;
    Press(cancel);
    for (int i = 0; i < 12 && menu.state != CBtlTrainingMenu::kIdle; ++i) Press({});
    EXPECT_EQ(menu.state, CBtlTrainingMenu::kIdle);
    EXPECT_EQ(menu.result, 8);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kCharaGaugeValues], 1);
}

// With the second character gauge (row 37) set, confirming the restart restarts at position 0
// (quick restart, result 9) and clears the stored restart position.
TEST_F(TrainingMenuDialog, ASetSecondGaugeRestartsFromPositionZero)
{
    GetTrainingSetting()[TRAINING_SETTING::kRestartPosition] = 5;
    battle.restartKind = 5;
    TRAINING_MENU_INPUT r1, l1, confirm;
    r1.r1 = true;
    l1.l1 = true;
    confirm.confirm = true;
    Press(r1);
    Dir(2);
    Dir(6);  // gauge row 37 to 1
    Press(l1);
    ASSERT_EQ(menu.CursorRow()->id, 1);
    Press(confirm);
    for (int i = 0; i < 12 && menu.state != CBtlTrainingMenu::kIdle; ++i) Press({});
    EXPECT_EQ(menu.result, 9);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRestartPosition], 0);
    EXPECT_EQ(battle.restartKind, 0);
}

TEST_F(TrainingMenuDialog, RestartConfirmAndAMissingDefinition)
{
    TRAINING_MENU_INPUT confirm;
    confirm.confirm = true;
    Press(confirm);
    for (int i = 0; i < 12 && menu.state != CBtlTrainingMenu::kIdle; ++i) Press({});
    EXPECT_EQ(menu.result, 4);

    CBtlTrainingMenu none;
    none.StartLoad(nullptr, "[00]\r\n", {}, battle);
    none.Update({});
    none.Update({});
    EXPECT_EQ(none.state, CBtlTrainingMenu::kIdle);
    EXPECT_EQ(none.result, 1);
}

TEST_F(TrainingMenuDialog, TriangleOpensTheChoiceWindowOnlyForListsOfTwoOrMore)
{
    // RESTART has one choice: nothing opens.
    TRAINING_MENU_INPUT triangle;
    triangle.triangle = true;
    Press(triangle);
    EXPECT_EQ(ChoiceWindow().open, 0);
    menu.Release();

    CBtlTrainingMenu m;
    LoadLifeRow(m);
    ASSERT_NE(m.CursorRow(), nullptr);
    ASSERT_EQ(m.CursorRow()->id, 12);
    m.Update(triangle);
    EXPECT_EQ(ChoiceWindow().open, 1);
    TRAINING_MENU_INPUT down, confirm;
    down.direction = 2;
    confirm.confirm = true;
    for (int i = 0; i < 8; ++i) m.Update({});  // the window fades in
    m.Update(down);
    m.Update(confirm);
    for (int i = 0; i < 10; ++i) m.Update({});
    EXPECT_EQ(ChoiceWindow().open, 0);
    EXPECT_EQ(m.CursorRow()->GetValue(), 5);
}

// A menu that goes while its choice window is open (the battle scene changes, or arcade training's
// clock runs out) takes the window with it: the next menu's input is its own and its windows open.
TEST_F(TrainingMenuDialog, AMenuThatGoesTakesItsOpenChoiceWindowWithIt)
{
    TRAINING_MENU_INPUT triangle;
    triangle.triangle = true;
    {
        CBtlTrainingMenu m;
        LoadLifeRow(m);
        m.Update(triangle);
        ASSERT_EQ(ChoiceWindow().open, 1);
    }
    EXPECT_EQ(ChoiceWindow().open, 0);
    EXPECT_EQ(ChoiceWindow().state, CHOICE_WINDOW::kClosed);
    CBtlTrainingMenu next;
    LoadLifeRow(next);
    next.Update(triangle);
    EXPECT_EQ(ChoiceWindow().open, 1) << "the next menu's window opens";
}

TEST_F(TrainingMenuDialog, AValueListWithoutValuesStaysPut)
{
    menu.Release();
    const std::string empty = "[TITLE02]\r\ntype=-1\r\nword=Life\r\n[LIFE1P]\r\ntype=1\r\nword=Life\r\n";
    CBtlTrainingMenu m;
    m.StartLoad(empty.c_str(), "[00]\r\nname=Theme\r\n", {}, battle);
    m.Update({});
    ASSERT_EQ(m.state, CBtlTrainingMenu::kOpen);
    ASSERT_NE(m.CursorRow(), nullptr);
    TRAINING_MENU_INPUT right;
    right.direction = 6;
    m.Update(right);
    right.direction = 4;
    m.Update(right);
    EXPECT_EQ(m.CursorRow()->selection, 0);
    EXPECT_EQ(m.CursorRow()->GetValue(), 0);
}

// Cancel compares the character and music rows with what they showed on opening: a moved 1P row
// reloads the battle (result 6) without asking; a music the BGM list does not hold is no change.
TEST_F(TrainingMenuDialog, CancelReloadsOnlyForAMovedCharacterOrMusicRow)
{
    menu.Release();
    const std::string page = "[TITLE07]\r\ntype=-1\r\nword=Characters\r\n[CHANGECHARA_1P]\r\ntype=1\r\nword=1P\r\n"
                             "[CHANGECHARA_BGM]\r\ntype=1\r\nword=Music\r\n";
    TRAINING_MENU_FACTS facts;
    facts.characters = {{0, "First"}, {1, "Second"}};
    const std::string bgm = "[00]\r\nname=Theme\r\nnum=1\r\n[01]\r\nname=Other\r\nnum=2\r\n";
    struct Case {
        int32_t music;  // the battle's music number
        int32_t step;   // right presses on the 1P row
        int32_t result;
    } cases[] = {{2, 0, 1}, {-1, 0, 1}, {2, 1, 6}, {-1, 1, 6}};
    for (const Case& c : cases) {
        TRAINING_MENU_BATTLE b;
        b.characters = {0, 0};
        b.musicNumber = c.music;
        CBtlTrainingMenu m;
        m.StartLoad(page.c_str(), bgm.c_str(), facts, b);
        m.Update({});
        ASSERT_EQ(m.state, CBtlTrainingMenu::kOpen);
        ASSERT_NE(m.CursorRow(), nullptr);
        ASSERT_EQ(m.CursorRow()->id, 91);
        for (int i = 0; i < c.step; ++i) Dir6(m);
        TRAINING_MENU_INPUT cancel;
        cancel.cancel = true;
        m.Update(cancel);
        for (int i = 0; i < 12 && m.state != CBtlTrainingMenu::kIdle; ++i) m.Update({});
        EXPECT_EQ(m.result, c.result) << "music " << c.music << ", steps " << c.step;
    }
}

namespace {

// General page: all defaults and exit; the life page: the break gauge mode with four values.
const char* const kWindowsDefinition =
    "[TITLE01]\r\ntype=-1\r\nword=General\r\n[ALLDEFAULT]\r\ntype=0\r\nword=Defaults\r\n[EXIT]\r\ntype=0\r\nword=Exit\r\n"
    "[TITLE02]\r\ntype=-1\r\nword=Life\r\n[KXTMODE]\r\ntype=1\r\nword=Break\r\n"
    "[KXTMODE00]\r\nword=A\r\nvalue=0\r\n[KXTMODE01]\r\nword=B\r\nvalue=1\r\n[KXTMODE02]\r\nword=C\r\nvalue=2\r\n"
    "[KXTMODE03]\r\nword=D\r\nvalue=3\r\n";

TRAINING_MENU_INPUT Pressed(bool TRAINING_MENU_INPUT::*button)
{
    TRAINING_MENU_INPUT in;
    in.*button = true;
    return in;
}

void RunToEnd(CBtlTrainingMenu& m)
{
    for (int i = 0; i < 12 && m.state != CBtlTrainingMenu::kIdle; ++i) m.Update({});
}

} // namespace

// Leaving asks first (square as confirm); cancel returns to the menu; accept closes to black with
// result 2. All defaults asks too and stores the defaults with result 8. Select hides the menu to
// view the battle: confirm brings it back, cancel closes it with result 1.
TEST_F(TrainingMenuDialog, ConfirmationWindowsAndViewingTheBattle)
{
    menu.Release();
    TRAINING_MENU_INPUT down, up, left;
    down.direction = 2;
    up.direction = 8;
    left.direction = 4;

    CBtlTrainingMenu leave;
    leave.StartLoad(kWindowsDefinition, "[00]\r\nname=Theme\r\n", {}, battle);
    leave.Update({});
    leave.Update(down);
    ASSERT_EQ(leave.CursorRow()->id, 87);
    leave.Update(Pressed(&TRAINING_MENU_INPUT::square));
    EXPECT_EQ(leave.confirmWindow, 14) << "RET_MAINMENU";
    EXPECT_EQ(leave.confirmCursor, 1) << "the cursor starts on cancel";
    leave.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    EXPECT_EQ(leave.confirmWindow, -1);
    EXPECT_EQ(leave.state, CBtlTrainingMenu::kOpen);
    leave.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    leave.Update(up);
    leave.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    EXPECT_TRUE(leave.fadeToBlack);
    RunToEnd(leave);
    EXPECT_EQ(leave.result, 2);

    CBtlTrainingMenu defaults;
    defaults.StartLoad(kWindowsDefinition, "[00]\r\nname=Theme\r\n", {}, battle);
    defaults.Update({});
    EXPECT_EQ(defaults.CursorRow()->id, 87) << "the cursor returns where the last menu left it";
    defaults.Update(Pressed(&TRAINING_MENU_INPUT::r1));
    ASSERT_EQ(defaults.CursorRow()->id, 15);
    EXPECT_EQ(defaults.CursorRow()->GetValue(), 3);
    defaults.Update(left);
    EXPECT_EQ(defaults.CursorRow()->GetValue(), 2);
    defaults.Update(Pressed(&TRAINING_MENU_INPUT::l1));
    defaults.Update(up);
    ASSERT_EQ(defaults.CursorRow()->id, 85);
    defaults.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    EXPECT_EQ(defaults.confirmWindow, 50) << "DEFAULTALLITEM";
    defaults.Update(down);
    defaults.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    RunToEnd(defaults);
    EXPECT_EQ(defaults.result, 8);
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kBreakGaugeMode], 3);

    CBtlTrainingMenu view;
    view.StartLoad(kWindowsDefinition, "[00]\r\nname=Theme\r\n", {}, battle);
    view.Update({});
    view.Update(Pressed(&TRAINING_MENU_INPUT::select));
    EXPECT_TRUE(view.viewing);
    for (int i = 0; i < 12; ++i) view.Update({});
    EXPECT_EQ(view.menuAlpha, 0);
    EXPECT_EQ(view.dimAlpha, 0);
    view.Update(down);
    EXPECT_EQ(view.CursorRow()->id, 85) << "the hidden menu takes no cursor moves";
    view.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    EXPECT_FALSE(view.viewing);
    EXPECT_EQ(view.state, CBtlTrainingMenu::kOpen);
    view.Update(Pressed(&TRAINING_MENU_INPUT::select));
    view.Update(Pressed(&TRAINING_MENU_INPUT::cancel));
    RunToEnd(view);
    EXPECT_EQ(view.result, 1);
}

namespace {

struct QuickRestartCase {
    const char* what;
    int32_t requestFlags;
    bool arcadeRules;
    int32_t quickRestartSet;
    int32_t held;          // the direction held with the second start press
    int32_t result;        // the menu's result once closed
    int32_t restartAt;     // the stored restart position afterwards
};

// Opens a menu with the given request, presses start on the opening frame, lets go, then presses
// start again with a direction held, and runs it until it closes.
void RunQuickRestart(const QuickRestartCase& c)
{
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    GetTrainingSetting()[TRAINING_SETTING::kQuickRestartSet] = c.quickRestartSet;
    TRAINING_MENU_BATTLE battle;
    CBtlTrainingMenu menu;
    menu.requestFlags = c.requestFlags;
    TRAINING_MENU_FACTS facts;
    facts.arcadeRules = c.arcadeRules;
    const std::string def = TrainingMenuDefinition();
    menu.StartLoad(def.c_str(), "[00]\r\nname=Theme\r\nnum=1\r\n", facts, battle);
    TRAINING_MENU_INPUT start;
    start.start = true;
    start.heldDirection = c.held;
    TRAINING_MENU_INPUT opening = start;
    opening.heldDirection = c.requestFlags != 0 ? c.held : 0;
    menu.Update(opening);
    if (menu.state == CBtlTrainingMenu::kOpen) menu.Update({});
    if (menu.state == CBtlTrainingMenu::kOpen) menu.Update(start);
    const bool closing = menu.state != CBtlTrainingMenu::kOpen;
    for (int i = 0; i < 120 && menu.state != CBtlTrainingMenu::kIdle && closing; ++i) menu.Update({});
    if (!closing) {
        EXPECT_NE(c.result, 9) << c.what;
        EXPECT_EQ(menu.quickRestart, -1) << c.what;
        return;
    }
    EXPECT_EQ(menu.result, c.result) << c.what;
    EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRestartPosition], c.restartAt) << c.what;
    EXPECT_FALSE(c.requestFlags != 0 && menu.menuAlpha > 0) << c.what << ": the menu showed itself";
    EXPECT_TRUE(c.requestFlags == 0 || menu.values.rows.titles.empty()) << c.what << ": rows were built";
}

}  // namespace

TEST(TrainingMenuQuickRestart, TheHeldDirectionPicksTheRestartPosition)
{
    const QuickRestartCase cases[] = {
        {"arcade rules, quick restart on, right", 0, true, 1, 6, 9, 2},
        {"arcade rules, quick restart on, down-left", 0, true, 1, 1, 9, 3},
        // Neutral picks position 8, which keeps the stored position.
        {"arcade rules, quick restart on, neutral", 0, true, 1, 0, 9, 0},
        // Without quick restart the start press only closes the menu.
        {"arcade rules, quick restart off", 0, true, 0, 6, 1, 0},
        {"ordinary menu", 0, false, 1, 6, 1, 0},
        {"request by direction, up", CBtlTrainingMenu::kQuickRestartByDirection, false, 0, 8, 9, 5},
        {"request from the start", CBtlTrainingMenu::kQuickRestartFromStart, false, 0, 6, 9, 0},
    };
    for (const QuickRestartCase& c : cases) RunQuickRestart(c);
}

// Leaving training from the menu keeps the restart row's position for the next battle, with the
// rule that position 6 chosen over a stored 5 or 7 is kept as 7.
TEST(TrainingMenuLeaving, LeavingKeepsTheRestartRowsPosition)
{
    const char* const def =
        "[TITLE01]\r\ntype=-1\r\nword=General\r\n[RESTART]\r\ntype=1\r\nword=Restart\r\n"
        "[RESTART00]\r\nword=Centre\r\nvalue=0\r\n[RESTART01]\r\nword=Corner\r\nvalue=5\r\n"
        "[RESTART02]\r\nword=Other corner\r\nvalue=6\r\n[EXIT]\r\ntype=0\r\nword=Exit\r\n";
    struct Case {
        int32_t stored, steps, restartAt;
    } const cases[] = {{5, 1, 7}, {0, 2, 6}, {0, 1, 5}};
    for (const Case& c : cases) {
        GetTrainingSettingStore() = TrainingSettingStore{};
        GetTrainingSetting().SetDefaults();
        GetTrainingSetting()[TRAINING_SETTING::kRestartPosition] = c.stored;
        TRAINING_MENU_BATTLE battle;
        CBtlTrainingMenu menu;
        menu.StartLoad(def, "[00]\r\nname=Theme\r\n", {}, battle);
        menu.Update({});
        ASSERT_EQ(menu.CursorRow()->id, 1);
        TRAINING_MENU_INPUT right, down, up;
        right.direction = 6;
        down.direction = 2;
        up.direction = 8;
        // From the stored position (5 is the second entry) the steps move right.
        for (int32_t i = 0; i < c.steps; ++i) menu.Update(right);
        menu.Update(down);
        ASSERT_EQ(menu.CursorRow()->id, 87);
        menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
        menu.Update(up);
        menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
        RunToEnd(menu);
        EXPECT_EQ(menu.result, 2) << c.stored << "/" << c.steps;
        EXPECT_EQ(GetTrainingSetting()[TRAINING_SETTING::kRestartPosition], c.restartAt) << c.stored << "/" << c.steps;
        EXPECT_EQ(battle.restartKind, c.restartAt) << "the battle's restart kind";
    }
}

// The move list opens over the hidden menu and takes the frames until it closes; then the menu
// shows again on the same row, and releasing the menu with the list open lets the list go too.
TEST(TrainingMenuCommandList, TheMoveListOpensOverTheMenuAndGivesItBack)
{
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    const char* const def = "[TITLE01]\r\ntype=-1\r\nword=General\r\n[COMMANDLIST]\r\ntype=0\r\nword=Moves\r\n"
                            "[EXIT]\r\ntype=0\r\nword=Exit\r\n";
    TRAINING_MENU_BATTLE battle;
    battle.localSide = 1;
    CBtlTrainingMenu menu;
    menu.StartLoad(def, "[00]\r\nname=Theme\r\n", {}, battle);
    menu.Update({});
    ASSERT_EQ(menu.CursorRow()->id, 4);
    menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    ASSERT_NE(menu.commandView, nullptr);
    EXPECT_EQ(menu.commandView->side, 1) << "the list opens on the training player's side";
    EXPECT_FALSE(menu.shown);
    // While the list is open the menu's own input waits.
    TRAINING_MENU_INPUT down;
    down.direction = 2;
    menu.Update(down);
    menu.Update(Pressed(&TRAINING_MENU_INPUT::cancel));
    EXPECT_EQ(menu.state, CBtlTrainingMenu::kOpen);
    EXPECT_EQ(menu.CursorRow()->id, 4);
    menu.commandView->finished = 1;
    menu.Update({});
    EXPECT_EQ(menu.commandView, nullptr);
    EXPECT_TRUE(menu.shown);
    EXPECT_EQ(menu.state, CBtlTrainingMenu::kOpen);

    menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    ASSERT_NE(menu.commandView, nullptr);
    menu.Release();
    EXPECT_EQ(menu.commandView, nullptr);
}

namespace {

// A settings screen that finishes when told to, counting its frames and draws.
struct FakeSettingsScreen : CTrainingMenuSubScreen {
    bool* done;
    int32_t* frames;
    FakeSettingsScreen(bool* d, int32_t* f) : done(d), frames(f) {}
    bool Update() override
    {
        ++*frames;
        return *done;
    }
    void Draw() override {}
};

} // namespace

// The sound, pad and keyboard rows open the program's screen of that row at the menu's layer + 1
// for the training player's side; it takes the frames until it finishes, then the menu shows again.
// Without an opener (or when it has no screen) the rows do nothing.
TEST(TrainingMenuSettingsScreens, EachSettingsRowOpensItsScreenOverTheMenu)
{
    GetTrainingSettingStore() = TrainingSettingStore{};
    GetTrainingSetting().SetDefaults();
    const char* const def = "[TITLE01]\r\ntype=-1\r\nword=General\r\n[SOUNDSETTING]\r\ntype=0\r\nword=Sound\r\n"
                            "[CONTROLERSETTING]\r\ntype=0\r\nword=Pads\r\n[KEYBOARDSETTING]\r\ntype=0\r\nword=Keys\r\n";
    TRAINING_MENU_BATTLE battle;
    battle.localSide = 1;
    bool done = false;
    int32_t frames = 0;
    std::vector<std::array<int32_t, 3>> opened;
    CBtlTrainingMenu menu;
    menu.openSubScreen = [&](int32_t row, int32_t layer, int32_t side) -> std::unique_ptr<CTrainingMenuSubScreen> {
        opened.push_back({row, layer, side});
        return std::make_unique<FakeSettingsScreen>(&done, &frames);
    };
    menu.StartLoad(def, "[00]\r\nname=Theme\r\n", {}, battle);
    menu.Update({});
    TRAINING_MENU_INPUT down;
    down.direction = 2;
    for (int32_t row : {5, 6, 7}) {
        ASSERT_EQ(menu.CursorRow()->id, row);
        done = false;
        frames = 0;
        menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
        ASSERT_NE(menu.subScreen, nullptr);
        EXPECT_FALSE(menu.shown);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), (std::array<int32_t, 3>{row, menu.layer + 1, 1}));
        // The menu's own input waits while the screen runs.
        menu.Update(Pressed(&TRAINING_MENU_INPUT::cancel));
        menu.Update(down);
        EXPECT_EQ(menu.state, CBtlTrainingMenu::kOpen);
        EXPECT_EQ(menu.CursorRow()->id, row);
        done = true;
        menu.Update({});
        EXPECT_EQ(menu.subScreen, nullptr);
        EXPECT_TRUE(menu.shown);
        EXPECT_EQ(frames, 3);
        menu.Update(down);
    }
    EXPECT_EQ(opened.size(), 3u);

    menu.openSubScreen = nullptr;
    menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
    EXPECT_EQ(menu.subScreen, nullptr);
    EXPECT_TRUE(menu.shown);
    EXPECT_EQ(menu.state, CBtlTrainingMenu::kOpen);
}

// The mission entry loads the player's mission course over the hidden menu (the load screen at
// layer 999), then the menu fades out with result 7; without a load screen it leaves at once.
TEST(TrainingMenuMission, TheMissionEntryLoadsTheCourseThenLeavesWithResultSeven)
{
    const char* const def = "[TITLE01]\r\ntype=-1\r\nword=General\r\n[TOMISSIONMODE]\r\ntype=0\r\nword=Mission\r\n";
    for (const bool withLoad : {true, false}) {
        SCOPED_TRACE(withLoad);
        GetTrainingSettingStore() = TrainingSettingStore{};
        GetTrainingSetting().SetDefaults();
        TRAINING_MENU_BATTLE battle;
        bool done = false;
        int32_t frames = 0, openedLayer = -1;
        CBtlTrainingMenu menu;
        if (withLoad) {
            menu.openSubScreen = [&](int32_t row, int32_t layer, int32_t) -> std::unique_ptr<CTrainingMenuSubScreen> {
                if (row != 9) return nullptr;
                openedLayer = layer;
                return std::make_unique<FakeSettingsScreen>(&done, &frames);
            };
        }
        menu.StartLoad(def, "[00]\r\nname=Theme\r\n", {}, battle);
        menu.Update({});
        ASSERT_EQ(menu.CursorRow()->id, 9);
        menu.Update(Pressed(&TRAINING_MENU_INPUT::confirm));
        if (withLoad) {
            EXPECT_EQ(menu.state, CBtlTrainingMenu::kMission);
            EXPECT_EQ(openedLayer, 999);
            EXPECT_FALSE(menu.shown);
            for (int i = 0; i < 5; ++i) menu.Update(Pressed(&TRAINING_MENU_INPUT::cancel));
            EXPECT_EQ(menu.state, CBtlTrainingMenu::kMission) << "the menu waits for the course";
            done = true;
        }
        RunToEnd(menu);
        EXPECT_EQ(menu.state, CBtlTrainingMenu::kIdle);
        EXPECT_EQ(menu.result, 7);
        EXPECT_EQ(menu.subScreen, nullptr);
    }
}
