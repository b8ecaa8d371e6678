/*
 * Drives the battle pause menu through its slot with scripted input and checks rows, result codes
 * and the actions mapped from them. The fixture writes a definition file into a temporary data
 * folder and replaces both input readers, one for the menu and one for dialogs over it, with
 * readers that pop queued inputs. A test opens a menu, waits for its loader thread, steps it one
 * update at a time and runs on until the slot has an action. The queues, the lesson manager and
 * the takeover record outlive a single menu, so they have to be reset between uses.
 */
#include "code/scene/battle/pausemenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>

#include "code/btlfunc/replay/btlreplayseek.h"
#include "code/btlfunc/world/btltables.h"
#include "code/scene/optioncs/optionvaluepages.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene_sub/commandview.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_screenparts.h"
#include "tools/sampledata.h"

namespace {

std::deque<PauseMenuInput> g_inputs;
// The player argument is ignored: whoever paused, the next queued input is delivered. With an
// empty queue the caller's input stays as it was passed in, so updates without a script press
// nothing.
void ScriptedMenuPads(int32_t, PauseMenuInput& input)
{
    if (g_inputs.empty()) return;
    input = g_inputs.front();
    g_inputs.pop_front();
}
std::deque<CSceneDlgInput> g_dialogInputs;
void ScriptedDialogPads(CSceneDlgInput& input)
{
    // A read with an empty player mask takes nothing from the queue, so a scripted answer waits
    // for a read that has a player to answer for.
    if (input.playerMask == 0 || g_dialogInputs.empty()) return;
    const CSceneDlgInput next = g_dialogInputs.front();
    g_dialogInputs.pop_front();
    // Field by field rather than a whole assignment: the caller's player mask has to survive the
    // read.
    input.direction = next.direction;
    input.confirm = next.confirm;
    input.cancel = next.cancel;
}

// Every row's section; the battle speed offers three values, the input display row is a value
// row without values, the takeover row offers the two sides.
std::string PauseMenuDefinition()
{
    std::string ini;
    // These sections have no type line and serve as plain rows, in contrast to the type 1 sections
    // below, which carry values.
    for (const char* key : {"ID_CONTINUE", "ID_NEXTCHALLENGE", "ID_RETRY", "ID_CHALLENGRESTART", "ID_VIEWDEMO",
                            "ID_MISSIONASSIST_ON", "ID_MISSIONASSIST_OFF", "ID_CHALLENGESELECT", "ID_REPLAY_PREVROUND",
                            "ID_REPLAY_NEXTROUND", "ID_REPLAYASSIST_END", "ID_REPLAYASSIST_RETRY", "ID_COMMAND_LIST",
                            "ID_SOUND_SETTING", "ID_BUTTON_SETTING", "ID_TOTRAININGMODE", "ID_KEYBOARD_SETTING",
                            "ID_CHARACTERSELECT", "ID_SINGLE_PLAY_MENU", "ID_EXIT", "ID_REPMENU", "ID_NETEXIT"}) {
        ini += std::string("[") + key + "]\r\nword = " + key + "\r\ninfo = help of " + key + "\r\n";
    }
    // The values of a type 1 row are sections of their own, named after the row plus a two-digit
    // number: ID_BATTLESPEED00 to 02 give S0 to S2 with values 0 to 2.
    ini += "[ID_BATTLESPEED]\r\ntype = 1\r\nword = Speed\r\n";
    for (int n = 0; n < 3; ++n) ini += "[ID_BATTLESPEED0" + std::to_string(n) + "]\r\nword = S" + std::to_string(n) + "\r\nvalue = " + std::to_string(n) + "\r\n";
    // The fourth speed is marked to be left out. If it were offered, the row would have four
    // children and wrapping left from the first value would land on 9 instead of 2.
    ini += "[ID_BATTLESPEED03]\r\nword = hidden\r\nvalue = 9\r\nwithout_win = 1\r\n";
    // 80 characters, longer than the 63 a row label keeps, so the cut can be observed.
    ini += "[ID_INPUTDISP]\r\ntype = 1\r\nword = " + std::string(80, 'L') + "\r\n";
    ini += "[ID_TOREPLAYASSIST]\r\ntype = 1\r\nword = Take over\r\n[ID_TOREPLAYASSIST00]\r\nword = 1P\r\nvalue = 0\r\n"
           "[ID_TOREPLAYASSIST01]\r\nword = 2P\r\nvalue = 1\r\n";
    return ini;
}

class PauseMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write("System/str_jp/pausemenu.ini", PauseMenuDefinition());
        SetPauseMenuInputReader(ScriptedMenuPads);
        SetSceneDlgInputReader(ScriptedDialogPads);
        g_inputs.clear();
        g_dialogInputs.clear();
        // The manager is shared by all tests in the process. A speed level of 2 left by one test
        // would open the speed row on its last value in the next and shift every step counted from
        // the first.
        CTutorialManager& lesson = GetTutorialManager();
        lesson.speedLevel = lesson.autoRestart = lesson.inputHistoryOption = 0;
    }
    void TearDown() override
    {
        // The slot is emptied while the temporary folder still exists, since the fixture's members
        // are destroyed only after this function.
        CloseBattlePauseMenu();
        SetPauseMenuInputReader(nullptr);
        SetSceneDlgInputReader(nullptr);
    }
    // Opens the menu and runs it until it takes input (or has ended).
    static CBtlPauseMenu& Open(const PauseMenuRequest& request)
    {
        // The returned reference is to the menu in the slot, so it may be used only until the slot
        // is closed or another menu is opened.
        OpenBattlePauseMenu(0, request);
        CBtlPauseMenu& m = *GetBattlePauseMenu();
        // The loader thread's mark first, however long a busy machine takes to run it; then the
        // opening's own frames.
        while (m.state == CBtlPauseMenu::kOpening && m.loaderFinished.load() == 0) std::this_thread::yield();
        // Bounded, so an opening that never completes fails the caller's checks instead of
        // hanging. A menu that ends by itself also leaves the opening state and stops the loop.
        for (int i = 0; i < 2000 && m.state == CBtlPauseMenu::kOpening; ++i) UpdatePauseMenuAndMapResult();
        return m;
    }
    static void Frame(PauseMenuInput input = {})
    {
        // Replaces the queue instead of appending: an input the menu did not read, for example
        // while a sub-screen was open, is dropped and cannot act on a later frame. Dialog inputs
        // are queued separately and do persist.
        g_inputs.assign(1, input);
        UpdatePauseMenuAndMapResult();
    }
    // Frames until the slot has an action; returns the menu's result.
    static int32_t RunToResult()
    {
        for (int i = 0; i < 200 && !IsPauseMenuActionReady(); ++i) UpdatePauseMenuAndMapResult();
        EXPECT_TRUE(IsPauseMenuActionReady());
        // An empty slot counts as 1, the code of a plain resume.
        return GetBattlePauseMenu() ? GetBattlePauseMenu()->result : 1;
    }
    static std::vector<int32_t> RowIds(const CBtlPauseMenu& m)
    {
        std::vector<int32_t> ids;
        for (const auto& row : m.rows.items) ids.push_back(row->id);
        return ids;
    }

    TempDataFolder folder_;
};

TEST_F(PauseMenu, ALessonWithoutResumeOpensOnRetryAndIgnoresCancel)
{
    CBtlPauseMenu& m = Open({.mode = 5, .flags = 0x400000, .resumeAllowed = 0, .initialCursorId = kPauseRetry});
    ASSERT_EQ(m.state, CBtlPauseMenu::kOpen);
    EXPECT_EQ(RowIds(m), (std::vector<int32_t>{kPauseNextChallenge, kPauseRetry, kPauseChallengeSelect,
                                               kPauseInputDisplay, kPauseExit}));
    // The cursor starts on the requested row, index 1 here, not at the top. The steps below count
    // from it: two down reach the input display row at 3, two up return to retry.
    EXPECT_EQ(m.rows.At(m.cursor)->id, kPauseRetry);
    Frame({.cancel = true});
    Frame({.cancel = true});
    EXPECT_EQ(m.state, CBtlPauseMenu::kOpen) << "neither cancel nor start closes it";
    EXPECT_EQ(std::string(m.rows.At(3)->text.get()), std::string(63, 'L')) << "labels are cut at 63";
    // A value row without values: left and right change nothing.
    Frame({.direction = 2});
    Frame({.direction = 2});
    Frame({.direction = 4});
    Frame({.direction = 6});
    EXPECT_EQ(m.rows.At(m.cursor)->selection, 0);
    // Retry fades the screen to black and gives 101 (lesson restart).
    Frame({.direction = 8});
    Frame({.direction = 8});
    Frame({.confirm = true});
    EXPECT_EQ(m.fadeToBlack, 1);
    EXPECT_EQ(RunToResult(), 101);
    EXPECT_EQ(GetPauseMenuAction(), 6);
}

TEST_F(PauseMenu, EighteenRowsShowSeventeenAndTheCursorWraps)
{
    CBtlPauseMenu& m = Open({.mode = 6});
    ASSERT_EQ(m.rows.Count(), 18);
    // Up from row 0 wraps to row 17, the last. With 17 rows visible the list has to scroll by one
    // to show it, so the top row becomes 1; down wraps both back to 0.
    Frame({.direction = 8});
    EXPECT_EQ(m.cursor, 17);
    EXPECT_EQ(m.topRow, 1);
    Frame({.direction = 2});
    EXPECT_EQ(m.cursor, 0);
    EXPECT_EQ(m.topRow, 0);
    // Battle speed (row 8): left on the first value selects the last; the hidden value is not offered.
    for (int i = 0; i < 8; ++i) Frame({.direction = 2});
    ASSERT_EQ(m.rows.At(m.cursor)->id, kPauseBattleSpeed);
    ASSERT_EQ(m.rows.At(m.cursor)->children.size(), 3u);
    Frame({.direction = 4});
    EXPECT_EQ(m.rows.At(m.cursor)->GetValue(), 2);
    // A changed speed with cancel restarts the lesson at the new speed.
    Frame({.cancel = true});
    // The same result 101 as the retry row, but reached by cancel it does not fade to black.
    EXPECT_EQ(m.fadeToBlack, 0);
    EXPECT_EQ(RunToResult(), 101);
    EXPECT_EQ(GetTutorialManager().speedLevel, 2);
}

// A versus pause: the cursor animation stands on the selected row (x 640, the row's y + 10) and
// follows the cursor down by one row height.
TEST_F(PauseMenu, TheCursorIsDrawnOnTheSelectedRowAndFollowsIt)
{
    {
        CSampleDataBuilder data(folder_.path().string());
        AddScreenPartSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    ASSERT_EQ(LoadSystemWindowResources(), 1);
    CBtlPauseMenu& m = Open({.mode = 0});
    ASSERT_EQ(m.state, CBtlPauseMenu::kOpen);
    // The rows spread from the list's centre while the menu fades in, so a position is comparable
    // only once the alpha has reached 255.
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_EQ(m.menuAlpha, 255);
    const CSceneDlgCursor& cursor = m.rowCursor;
    const auto drawnCursorY = [&cursor] {
        ResetDrawList(nullptr);
        DrawBattlePauseMenu();
        EXPECT_FALSE(cursor.animations.animes.empty());
        // The expectation above does not stop the lambda, and a fatal assertion cannot be used in
        // a function returning a value; this return keeps the index below from reaching into an
        // empty list.
        if (cursor.animations.animes.empty()) return -1;
        EXPECT_EQ(cursor.animations.animes[0]->GetX(), 640);
        EXPECT_EQ(cursor.animations.animes[0]->GetView(), 1);
        return int(cursor.animations.animes[0]->GetY());
    };
    const int first = drawnCursorY();
    Frame({.direction = 2});
    ASSERT_EQ(m.cursor, 1);
    EXPECT_EQ(drawnCursorY(), first + 28);
    ResetDrawList(nullptr);
    ReleaseSystemWindowResources();
}

TEST_F(PauseMenu, TheSpeedRowShowsTheLessonsSpeedLevel)
{
    // The lesson manager's level (set by a changed speed, cleared when another lesson starts) is
    // the value the row opens on; a plain resume leaves it.
    GetTutorialManager().speedLevel = 1;
    CBtlPauseMenu& m = Open({.mode = 5});
    const CSceneDlgItem* speed = m.rows.FindById(kPauseBattleSpeed);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetValue(), 1);
    // The value still equals the lesson's level, so cancel gives a plain resume, 1, where a
    // changed value would give 101.
    Frame({.cancel = true});
    EXPECT_EQ(RunToResult(), 1);
    EXPECT_EQ(GetTutorialManager().speedLevel, 1);
}

TEST_F(PauseMenu, ExitAsksFirstAndTheAnswerDecides)
{
    CBtlPauseMenu& m = Open({.mode = 0});
    EXPECT_EQ(RowIds(m), (std::vector<int32_t>{kPauseContinue, kPauseCommandList, kPauseSound, kPauseButtons,
                                               kPauseKeyboard, kPauseCharaSelect, kPauseExit}));
    // Exit is the last of seven rows, index 6.
    for (int i = 0; i < 6; ++i) Frame({.direction = 2});
    Frame({.confirm = true});
    ASSERT_NE(m.confirmation, nullptr);
    // Cancel in the window: back to the menu.
    g_dialogInputs.push_back({.cancel = 1});
    for (int i = 0; i < 40 && m.confirmation; ++i) Frame();
    EXPECT_EQ(m.state, CBtlPauseMenu::kOpen);
    // No cursor steps are needed: after the cancelled window the cursor is still on exit, and one
    // confirm asks again.
    Frame({.confirm = true});
    // Up first moves to the answer that leaves; the confirm queued behind it is read by a later
    // step of the window.
    g_dialogInputs.push_back({.direction = 8});
    g_dialogInputs.push_back({.confirm = 1});
    for (int i = 0; i < 40 && m.confirmation; ++i) Frame();
    EXPECT_EQ(RunToResult(), 2);
    EXPECT_EQ(GetPauseMenuAction(), 4);
    EXPECT_EQ(m.fadeToBlack, 0) << "the dim fades out";
}

TEST_F(PauseMenu, CommandListSoundButtonAndKeyboardRowsOpenTheirScreensOverTheMenu)
{
    // Rows 1 to 4 of the versus menu; each screen hides the menu until it has finished.
    const auto soundClosing = [](CBtlPauseMenu& m) { m.soundPage->StartClose(); };
    // Each case gives the row to walk to, the kind expected there, a check that the right screen
    // opened and a way to end it. Three screens end by a finished flag; the sound page has to be
    // asked to close and may take several frames, hence the bounded loop below.
    const struct Case {
        int32_t row, kind;
        bool (*open)(const CBtlPauseMenu&);
        void (*finish)(CBtlPauseMenu&);
    } cases[] = {
        {1, kPauseCommandList, [](const CBtlPauseMenu& m) { return m.commandView != nullptr; }, [](CBtlPauseMenu& m) { m.commandView->finished = 1; }},
        {2, kPauseSound, [](const CBtlPauseMenu& m) { return m.soundPage != nullptr; }, soundClosing},
        {3, kPauseButtons, [](const CBtlPauseMenu& m) { return m.padSet != nullptr; }, [](CBtlPauseMenu& m) { m.padSet->finished = 1; }},
        {4, kPauseKeyboard, [](const CBtlPauseMenu& m) { return m.keyboardSet != nullptr; }, [](CBtlPauseMenu& m) { m.keyboardSet->finished = 1; }},
    };
    for (const Case& c : cases) {
        CBtlPauseMenu& m = Open({.mode = 0});
        for (int i = 0; i < c.row; ++i) Frame({.direction = 2});
        Frame({.confirm = true});
        ASSERT_TRUE(c.open(m)) << c.row;
        EXPECT_EQ(m.menuVisible, 0);
        // Either input would act if it reached the menu: confirm on the selected row, cancel by
        // closing it.
        Frame({.confirm = true});
        Frame({.cancel = true});
        EXPECT_EQ(m.state, CBtlPauseMenu::kOpen) << "the menu takes no input under its screen";
        c.finish(m);
        for (int i = 0; i < 60 && m.SubScreenOpen(); ++i) Frame();
        EXPECT_FALSE(m.SubScreenOpen()) << c.row;
        EXPECT_EQ(m.menuVisible, 1);
        EXPECT_EQ(m.inputActive, 1);
        EXPECT_EQ(m.rows.At(m.cursor)->id, c.kind) << "the cursor stays on its row";
        CloseBattlePauseMenu();
    }
}

TEST_F(PauseMenu, AutomaticFlagsMissingDefinitionAndTheTakeoverSide)
{
    struct Case {
        int32_t mode, flags, result;
    };
    // Flags that make the menu end with a result of its own, without a choice. The third case sets
    // the first one's flag together with 0x800000 and yields 110 instead of 102, so 0x800000 takes
    // precedence.
    for (const Case c : {Case{5, 0x1000000, 102}, Case{7, 0x100, 212}, Case{5, 0x800000 | 0x1000000, 110}, Case{6, 0x8000000, 104}}) {
        CBtlPauseMenu& m = Open({.mode = c.mode, .flags = c.flags});
        EXPECT_EQ(RunToResult(), c.result) << c.flags;
        EXPECT_EQ(m.menuAlpha < 255, true) << "no rows were shown";
        CloseBattlePauseMenu();
    }

    // The takeover row's value becomes the takeover side.
    CBtlPauseMenu& replay = Open({.mode = 2});
    while (replay.rows.At(replay.cursor)->id != kPauseToReplayAssist) Frame({.direction = 2});
    // Right moves from the first value, 1P with 0, to 2P with 1, which is the side expected below.
    Frame({.direction = 6});
    Frame({.confirm = true});
    EXPECT_EQ(RunToResult(), 210);
    EXPECT_EQ(GetReplayTakeover().side, 1);
    // The takeover record is not part of the menu and would keep side 1 for whatever runs next.
    GetReplayTakeover() = REPLAY_TAKEOVER{};
    CloseBattlePauseMenu();

    // Without the definition the battle resumes.
    std::filesystem::remove(folder_.path() / "System/str_jp/pausemenu.ini");
    Open({.mode = 0});
    EXPECT_EQ(RunToResult(), 1);
    EXPECT_EQ(GetPauseMenuAction(), 0);
}

}  // namespace
