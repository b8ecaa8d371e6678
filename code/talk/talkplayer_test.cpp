/*
 * Runs the talk player the way a host does: a test writes script and resource files into a
 * temporary data folder, starts a talk by number, then steps it a frame at a time with chosen
 * input and looks at its state, page text and globals. The host's side is played by hooks that
 * answer from, and record into, variables at namespace scope, which the tests set and compare. A
 * load runs on a real loader thread, so a test steps the talk out of its loading state before it
 * relies on anything read from the script. Two further fixtures add a recording graphics device
 * with a grid font and an offline sound device; both end the talk before these go. Other tests
 * skip the frames and run the script interpreter or a single helper directly.
 */
#include "code/talk/talkplayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/loadcharaset/testing/charanames.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/savedata/savedata.h"
#include "code/savedata/systemsavedata.h"
#include "code/talk/talkcompanion.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkrecorder.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanage.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "tools/fntwriter.h"
#include "tools/sample_story.h"
#include "tools/sampledata.h"

namespace {


// The hook lambdas capture nothing, so whatever they answer with or record has to live at
// namespace scope. These values would outlast a test, which is why SetUp gives them a fresh value
// each time.
uint32_t g_input = 0;
TalkRouteContext g_route;
// What the versus and title hooks were last called with; -1 means the hook has not been called
// since SetUp.
int32_t g_versusQuick = -1, g_titleEntry = -1;
// The last shift the talk gave the battle stage behind it.
std::pair<int32_t, int32_t> g_stageShake;

// Base fixture: a two-character table, host hooks answering from the globals above, and the talk
// globals at their idle values. A test that needs one more hook must copy the installed set with
// GetTalkHostHooks, add to it and set it again, because SetTalkHostHooks takes a whole set and a
// new one would lose the route and input answers.
class TalkPlayer : public ::testing::Test {
protected:
    // Character 0 becomes "ab" and character 1 "cd". With the route set here the numbered starts
    // look for files of "ab" numbered 01, which is why scripts below are written as
    // talk_ab_40_01.txt or talk_ab_50_01.txt.
    void SetUp() override
    {
        ASSERT_TRUE(LoadCharaTableOfNames(source, {"ab", "cd"}));
        g_input = 0;
        g_route = TalkRouteContext{0, 0, 0, 1, -1};
        g_versusQuick = g_titleEntry = -1;
        TalkHostHooks hooks;
        hooks.route = [] { return g_route; };
        hooks.input = [] { return g_input; };
        hooks.toVersus = [](int32_t quick, int32_t) { g_versusQuick = quick; };
        hooks.toTitle = [](int32_t entry) { g_titleEntry = entry; };
        // A pair that a stage put back in place cannot have: a later (0, 0) therefore proves that
        // the talk called the hook, not that nobody touched the value.
        g_stageShake = {-1, -1};
        hooks.stageShake = [](int32_t x, int32_t y) { g_stageShake = {x, y}; };
        SetTalkHostHooks(hooks);
        // These three belong to no talk player and survive EndTalk, so a value left by an earlier
        // test would still be there.
        TalkPending() = 0;
        TalkFollowUpCode() = 0;
        TalkStageRequest() = -1;
    }
    // The order matters: ending a talk still calls the host (it puts the stage back and empties
    // the talk characters' slots), so the talk goes while the hooks are installed, and the hooks
    // go afterwards. The recorder comes first because freeing it ends its own talk; EndTalk is
    // then called whether or not a talk is left.
    void TearDown() override
    {
        FreeTalkResourceRecorder();
        EndTalk();
        SetTalkHostHooks({});
        GetBtlCharaTable().Release();
    }

    // What every talk loads (the speaker name table with "sample", the window pattern), as the
    // sample data writes it.
    void WriteTalkResources()
    {
        // Tests may call this again after removing or replacing a file, to bring the full set of
        // resources back before they start another talk.
        CSampleDataBuilder data(folder.path().string());
        AddStageTalkSampleData(data);
        // A fatal assertion leaves just this helper: the test is marked failed but runs on in the
        // caller.
        ASSERT_TRUE(data.Finish(nullptr));
    }
    // Steps the loading talk until its loader is done; false when the talk failed.
    bool FinishLoad()
    {
        // The loader thread takes as long as a busy machine gives it; the limit only ends a hang.
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        // The talk must already be in its loading state when this is called. Right after a start
        // it is still in Begin, the loop body would not run and the helper would answer true with
        // nothing loaded; hence the single Step before the first call.
        while (GetTalkManager()->flow.state == CTalkManager::Loading && std::chrono::steady_clock::now() < hang) {
            std::this_thread::yield();
            // Stepping is what makes the talk notice that its loader is done. The frame that
            // finishes the load also goes on to read the script, so on return the first page, its
            // speaker line and its commands up to the first wait have been taken.
            Step(0);
        }
        // Still loading here means that the time limit ran out, which counts as a failure just as
        // a failed talk does.
        return GetTalkManager()->flow.state != CTalkManager::Loading && !IsTalkFailed();
    }

    // One frame of the talk with the given input.
    bool Step(uint32_t input)
    {
        // The input has to be stored before the update, since the talk asks the hook for it during
        // its frame. The value stays until the next Step replaces it, and the answer is true once
        // the talk has ended.
        g_input = input;
        return UpdateTalkAndCheckEnd();
    }

    TempDataFolder folder;
    CFakeTableSource source;
};

TEST_F(TalkPlayer, ScriptPathsBySetChapterAndNumbers)
{
    // A negative second number selects the builder for a single number, anything else the one for
    // a pair. An empty path marks a combination that must be refused.
    struct Case {
        int32_t set, number, second, chapter;
        const char* path;
    };
    // Chapter -1 means no chapter, while 0 is a real one and gives the suffix _00. Numbers are
    // padded to two digits but not cut: 5 becomes 05 and 123 stays 123. Set 6 has a folder and
    // file prefix of its own and leaves the chapter out, so chapters 2 and 3 do not show in its
    // paths.
    const Case cases[] = {
        {0, 40, -1, -1, "BattleRes/talk/script/ab/talk_ab_40.txt"},
        {0, 40, -1, 2, "BattleRes/talk/script/ab_02/talk_ab_02_40.txt"},
        {0, 40, -1, 0, "BattleRes/talk/script/ab_00/talk_ab_00_40.txt"},
        {0, 5, -1, -1, "BattleRes/talk/script/ab/talk_ab_05.txt"},
        {0, 123, -1, -1, "BattleRes/talk/script/ab/talk_ab_123.txt"},
        {6, 40, -1, 3, "BattleRes/talk/script/98br/ab/br_talk_ab_40.txt"},
        {0, 60, 1, -1, "BattleRes/talk/script/ab/talk_ab_60_01.txt"},
        {0, 60, 1, 2, "BattleRes/talk/script/ab_02/talk_ab_02_60_01.txt"},
        {6, 60, 1, 2, "BattleRes/talk/script/98br/ab/br_talk_ab_60_01.txt"},
        {5, 60, 1, -1, ""},
        {1, 40, -1, -1, ""},
        {8, 40, -1, -1, ""},
    };
    for (const Case& c : cases) {
        // Starting from a filled string shows that a refused build also empties its output; a
        // caller cannot keep using the path it had before.
        std::string path = "stale";
        const bool built = c.second < 0 ? BuildTalkScriptPath(c.set, 0, c.number, c.chapter, path)
                                        : BuildTalkScriptPathPair(c.set, 0, c.number, c.second, c.chapter, path);
        EXPECT_EQ(built, c.path[0] != '\0') << c.path;
        EXPECT_EQ(path, c.path) << c.set << " " << c.number;
    }
    std::string path;
    // The table loaded in SetUp has characters 0 and 1, so 7 has no short name to build a path
    // from.
    EXPECT_FALSE(BuildTalkScriptPath(0, 7, 40, -1, path)) << "no such character";
}

TEST_F(TalkPlayer, KindFlagsAndFileNameFlags)
{
    CTalkManager talk;
    // Kind 4 gives 0x10004, the ending bit 0x4 together with 0x10000 for talk 80; kind 6 does the
    // same with the special ending bit 0x8. Kind 12 is no enumerator, yet the cast is well defined
    // because the enum has a fixed underlying type, and it falls back to the flags of talk 00.
    const std::pair<int32_t, uint32_t> kinds[] = {{0, 0x1}, {1, 0x10}, {2, 0x2}, {3, 0x20}, {4, 0x10004},
                                                  {5, 0x4}, {6, 0x10008}, {7, 0x8}, {8, 0x100}, {12, 0x1}};
    for (const auto& [kind, flags] : kinds) {
        talk.SetTalkKind("x", TalkKind(kind));
        EXPECT_EQ(talk.talkFlags, flags) << kind;
    }
    // The flags are put together from the name: 0x200 for a start by path, 0x4 for an ending talk
    // or 0x8 when the name starts with br_, and 0x10000 more for talk 80. So talk_ab_80 gives
    // 0x200 + 0x4 + 0x10000 = 0x10204, and talk 40, which is no ending, keeps 0x200 alone.
    const std::pair<const char*, uint32_t> names[] = {{"a/talk_ab_80.txt", 0x10204},
                                                      {"a/br_talk_ab_80.txt", 0x10208},
                                                      {"a/br_talk_ab_95.txt", 0x208},
                                                      {"a/talk_ab_90_07.txt", 0x204},
                                                      {"a/talk_ab_40.txt", 0x200}};
    for (const auto& [name, flags] : names) {
        // Set anew for each name, so that the check below shows a start by path dropping an end
        // kind left over from an earlier talk.
        talk.endKind = TalkEndKind::LastPicturesShown;
        talk.SetTalkKind(name, TalkKind::ByPath);
        EXPECT_EQ(talk.talkFlags, flags) << name;
        EXPECT_EQ(talk.endKind, TalkEndKind::None);
    }
}

TEST_F(TalkPlayer, LoadsThenRevealsPagesAndWaitsForConfirm)
{
    WriteTalkResources();
    // The script packs in what the reader must step over: a line comment holding a wait escape,
    // and a block comment nested in another that holds one too. If either were read as text, the
    // talk would stop at the wrong place. The line "sample" is a key of the speaker name table,
    // and the stage command stands behind the first key wait.
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt",
                 "// a note with \\k in it\r\nsample\r\nFirst page\\k/* skipped \\p /* nested */ still */"
                 "\\@LOAD_BATTLE_BG@<7>Second\\pThird\\e never read\\k");
    ASSERT_EQ(StartTalk50(0), 1) << "talk 50 of the route's coming battle";
    CTalkManager* talk = GetTalkManager();
    EXPECT_EQ(talk->talkFlags, 0x2u);
    EXPECT_EQ(talk->flow.state, CTalkManager::Begin);
    EXPECT_EQ(talk->stageDrawing, 1) << "an intro talk shows the battle behind it";
    Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::Loading);
    EXPECT_EQ(talk->objectsStarted, 0);
    ASSERT_TRUE(FinishLoad());
    EXPECT_EQ(talk->page.speakerName, "Sample Fighter") << "the speaker line is consumed";
    // The reveal counts in hundredths of a character: the ten characters of "First page" make
    // 1000, and a frame adds 100.
    EXPECT_EQ(talk->flow.revealTotal, 1000);
    EXPECT_EQ(TalkStageRequest(), -1) << "the stage command lies after the first wait";

    // A character a frame; a confirm press shows the rest but does not end the key wait too.
    const int32_t shown = talk->flow.revealed;
    Step(0);
    EXPECT_EQ(talk->flow.revealed, shown + 100);
    // The press is used up by completing the reveal. If it stayed available, the key wait entered
    // in the same frame would take it as well and the player would lose the page unread.
    Step(kTalkInputConfirm);
    EXPECT_EQ(talk->flow.revealed, 1000);
    EXPECT_EQ(talk->flow.state, CTalkManager::KeyWait);
    for (int i = 0; i < 10; ++i) Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::KeyWait) << "a shown window waits for the player";
    Step(kTalkInputConfirm);
    // Ending the wait makes the talk read on within the same frame, as far as the stage command,
    // so the request is already there after this step.
    EXPECT_EQ(TalkStageRequest(), 7);
    // A new stage loads behind the talk; a loader thread that is done at once finishes in the
    // same frame.
    EXPECT_TRUE(talk->flow.state == CTalkManager::Loading || talk->battle.stageLoadPending == 0) << int32_t(talk->flow.state);
    ASSERT_TRUE(FinishLoad());
    Step(0);
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"Second"}) << "a fresh page";
    EXPECT_EQ(talk->page.speakerName, "");
    // Two presses for one wait: the first shows the rest of the page, the second ends the wait and
    // reads on.
    Step(kTalkInputConfirm);
    Step(kTalkInputConfirm);
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"SecondThird"}) << "\\p keeps the page";
    // One press is enough here. It shows the rest of the text, and since the end escape is no
    // wait, the flow goes straight on into the fade in the same frame.
    Step(kTalkInputConfirm);
    EXPECT_EQ(talk->flow.state, CTalkManager::Ending) << "the end escape begins the end fade";
    EXPECT_EQ(talk->screenFade.priority, 850);
    int32_t frames = 0;
    while (!Step(0) && frames < 100) ++frames;
    // The loop counts the steps that answer false. Thirty-nine of them and the one that answers
    // true make the forty frames.
    EXPECT_EQ(frames, 39) << "a 40-frame black fade";
    EXPECT_EQ(talk->screenFade.Alpha(), 255);
    EXPECT_TRUE(IsTalkFinished());
}

TEST_F(TalkPlayer, WaitsEndByTimeOrBySkip)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt",
                 "a\\w<-1>b\\wk<0>c\\sqw<1>d\\kNext\\k");
    ASSERT_EQ(StartTalk40(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    // Steps up to the state first, then counts the steps until it is left. The step that leaves it
    // is counted too, so a wait of n frames gives n + 1. Both loops are bounded, so a talk that
    // hangs fails the comparison instead of blocking the run.
    const auto framesIn = [&](TalkFlowState state) {
        int32_t frames = 0;
        while (talk->flow.state != state && frames < 1000) {
            Step(0);
            ++frames;
        }
        frames = 0;
        while (talk->flow.state == state && frames < 1000) {
            Step(0);
            ++frames;
        }
        return frames;
    };
    EXPECT_EQ(framesIn(CTalkManager::TimedWait), 61) << "-1 waits 60 frames";
    Step(0);
    ASSERT_EQ(talk->flow.state, CTalkManager::TimedWait);
    // The argument 0 also stands for a default length, here 120 frames, rather than for no wait at
    // all.
    EXPECT_EQ(talk->flow.timerEnd, 120);
    Step(kTalkInputConfirm);
    EXPECT_NE(talk->flow.state, CTalkManager::TimedWait) << "confirm ends a \\wk wait";
    // The companion script's wait ends at once without one.
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    // Waits inside a page do not clear it: the letters read before and after the three waits stand
    // on one line.
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"abcd"});

    // A hidden window waits 300 frames by itself.
    talk->windowHidden = 1;
    EXPECT_EQ(framesIn(CTalkManager::KeyWait), 301);
    // Shown again, because the next loop looks for a key wait that holds until the player acts.
    talk->windowHidden = 0;

    // Skip mode (button 4) ends a key wait every third frame; start ends the talk with the fade.
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    Step(1u << CTalkInput::Button4);
    EXPECT_TRUE(talk->flow.skipOn);
    EXPECT_TRUE(talk->flow.skipIndicatorShown);
    // Starts at 1 because the step that switched skip on was already a frame of the wait.
    int32_t frames = 1;
    while (talk->flow.state == CTalkManager::KeyWait && frames < 10) {
        Step(0);
        ++frames;
    }
    EXPECT_LE(frames, 3);
    Step(kTalkInputConfirm);
    EXPECT_FALSE(talk->flow.skipOn) << "confirm turns skip off";
    // Outside single play there is no pause menu: start ends the talk with the fade.
    g_route.playType = 1;
    Step(kTalkInputStart);
    EXPECT_EQ(talk->flow.state, CTalkManager::Ending);
}

TEST_F(TalkPlayer, SkipSwitchedWhileTheTalkLoadsDrawsItsIndicatorFromTextsTheLoaderDoesNotTouch)
{
    // Each frame switches skip (on, off, on ...) and draws the talk while the loader thread reads
    // the shared talk texts; the thread-sanitizer build of this test shows no race.
    WriteTalkResources();
    // The seventh cell, index 6, is the text the skip indicator shows. The other cells just bring
    // it to its place.
    folder.Write("System/str_jp/BackLog.csv", "t0,t1,t2,t3,t4,t5,Skipping\r\n");
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "Hello\\k");
    ASSERT_EQ(StartTalk40(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_EQ(talk->flow.state, CTalkManager::Loading);
    // The loader reads into storage of its own, and the shared texts are filled when the talk
    // finishes the load on the game thread. Until then a draw sees them empty; were they filled
    // during the load, drawing the indicator would read a string while it is being written.
    EXPECT_EQ(talk->texts.backLog[6], "") << "nothing read yet";
    // With at least a millisecond a frame the limit is twenty seconds or more, so it just ends a
    // hang. The sleep leaves the loader thread time to run between frames.
    for (int frame = 0; frame < 20000 && talk->flow.state == CTalkManager::Loading; ++frame) {
        Step(1u << CTalkInput::Button4);
        DrawTalkScene();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(talk->flow.state, CTalkManager::Loading);
    EXPECT_TRUE(talk->flow.skipIndicatorShown);
    EXPECT_EQ(talk->texts.backLog[6], "Skipping") << "the texts are taken once the load is over";
    DrawTalkScene();
}

// The options page the pause menu opens, as the host gives it.
int32_t g_optionsOpened = -1;
// What the options step hook answers: false keeps the page open, true tells the talk that the
// player has closed it.
bool g_optionsClosed = false;

TEST_F(TalkPlayer, PauseMenuItemsByPlay)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "First\\kSecond\\k");
    ASSERT_EQ(StartTalk40(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    // The actions are compared in row order, and the tests that choose a row by its number rely on
    // that order.
    struct Case {
        int32_t playType, modeCode;
        std::vector<int32_t> actions;
    };
    // Action 7, the skip, stands first in the menu of mode 0 alone, and action 4 appears for mode
    // 5 alone, so the same row means different things in different plays: row 2 hides the window
    // in mode 0 but leaves the talk in mode 5. An empty list means there is no menu.
    const Case cases[] = {
        {0, 0, {7, 2, 1, 8, 9, 5, 6, 0}},
        {0, 5, {2, 1, 4, 8, 9, 5, 6, 0}},
        {0, 2, {2, 1, 8, 9, 5, 6, 0}},
        {1, 0, {}},
    };
    for (const Case& c : cases) {
        g_route.playType = c.playType;
        g_route.modeCode = c.modeCode;
        // Called once a case on the same menu. The exact comparison holds because the items are
        // built anew; if they were added to the old ones, the second case would already fail.
        talk->pause.AddItems(talk->texts);
        std::vector<int32_t> actions;
        for (const auto& item : talk->pause.menu.Items()) actions.push_back(item->action);
        EXPECT_EQ(actions, c.actions) << c.playType << " " << c.modeCode;
    }
    // The story questions differ from the others'; the labels and title are BackLog texts.
    g_route = TalkRouteContext{0, 0, 0, 1, -1};
    g_route.modeCode = 5;
    talk->pause.AddItems(talk->texts);
    const auto& story = talk->pause.menu.Items();
    // In this mode the rows carry the actions 2, 1, 4, 8, 9, 5, 6, 0. Rows 5 and 6 are therefore
    // the two ways to the title, row 2 is the one that leaves the talk and row 3 opens the sound
    // page.
    EXPECT_EQ(story[5]->question, talk->texts.backLog[19]);
    EXPECT_EQ(story[6]->question, talk->texts.backLog[22]);
    EXPECT_EQ(story[2]->label, talk->texts.backLog[15]);
    EXPECT_EQ(story[0]->title, talk->texts.backLog[1]);
    EXPECT_FALSE(story[0]->confirmation);
    EXPECT_TRUE(story[2]->confirmation);
    EXPECT_FALSE(story[3]->closesWithFade) << "the option pages open over the menu";
}

TEST_F(TalkPlayer, PauseMenuHidesTheWindowOpensOptionsAndSkips)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "First\\kSecond\\kThird\\k");
    g_route.modeCode = 0;
    g_optionsOpened = -1;
    g_optionsClosed = false;
    // Starts from the fixture's hooks, so that the route and input answers stay in place and the
    // options hooks are added to them.
    TalkHostHooks hooks = GetTalkHostHooks();
    hooks.optionsOpen = [](int32_t kind, int32_t) { g_optionsOpened = kind; };
    hooks.optionsStep = [] { return g_optionsClosed; };
    SetTalkHostHooks(hooks);
    ASSERT_EQ(StartTalk40(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    // Start is pressed for one frame, then five frames let the menu finish opening. It takes keys
    // for its rows once it is open.
    const auto openMenu = [&] {
        Step(kTalkInputStart);
        EXPECT_EQ(talk->flow.state, CTalkManager::PauseMenu);
        for (int i = 0; i < 5; ++i) Step(0);
        EXPECT_EQ(talk->pause.menu.GetState(), CTalkModePauseMenu::kOpen);
    };
    // Moves the cursor down a row at a time until it stands on the wanted one, then confirms. It
    // reads the cursor instead of counting presses, so it works from whatever row the last choice
    // left.
    const auto choose = [&](int32_t row) {
        while (talk->pause.menu.GetCursor() != row) Step(1u << CTalkInput::Down);
        Step(kTalkInputConfirm);
    };
    openMenu();
    // The interrupted state is kept when the menu opens; it is what closing the menu returns to.
    EXPECT_EQ(talk->flow.savedState, CTalkManager::KeyWait);
    for (int i = 0; i < 30; ++i) Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::PauseMenu) << "the talk waits under the menu";

    // Hide window: the view holds until a key, then the menu opens anew.
    choose(2);
    for (int i = 0; i < 5; ++i) Step(0);
    ASSERT_EQ(talk->flow.state, CTalkManager::HiddenView);
    for (int i = 0; i < 200; ++i) Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::HiddenView);
    // After more than 200 frames the blink counter is still below 120, so it wraps around rather
    // than growing with the time the view is held.
    EXPECT_LT(talk->pause.hiddenBlink, 120);
    Step(kTalkInputConfirm);
    EXPECT_EQ(talk->flow.state, CTalkManager::PauseMenu);
    // Coming back from the hidden view the menu opens again with its fade, unlike after the
    // options page, where it is open at once.
    EXPECT_EQ(talk->pause.menu.GetState(), CTalkModePauseMenu::kOpening);
    for (int i = 0; i < 5; ++i) Step(0);

    // The sound page: its volumes reach the talk's players while it is open; closing it shows the
    // menu open at once.
    choose(3);
    ASSERT_EQ(talk->flow.state, CTalkManager::SoundOptions);
    EXPECT_EQ(g_optionsOpened, 1);
    // Byte 14 holds the music volume in percent. The talk takes it over on its next frame: 40
    // becomes 4000 in the channel's scale of 10000, and the save data's sound record gets the 40.
    GetSystemSettingData().MutableBytes()[14] = 40;
    Step(0);
    EXPECT_EQ(talk->sound.bgm[0].stream.categoryVolume, 4000);
    EXPECT_EQ(GetSaveDataSet().soundSetting.record.bgmVolume, 40u);
    g_optionsClosed = true;
    Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::PauseMenu);
    EXPECT_EQ(talk->pause.menu.GetState(), CTalkModePauseMenu::kOpen);
    g_optionsClosed = false;
    // The settings do not belong to the talk and would keep the lowered volume for the tests that
    // follow.
    GetSystemSettingData().MutableBytes()[14] = 100;

    // Cancel goes back to the page's wait; confirm reads on.
    Step(1u << CTalkInput::Cancel);
    // The closing fade takes a few frames, and the kept state comes back once it is over.
    for (int i = 0; i < 5; ++i) Step(0);
    ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
    Step(kTalkInputConfirm);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"Second"});

    // Skip asks first (no host window: taken as yes) and ends the talk with the fade.
    openMenu();
    choose(0);
    for (int i = 0; i < 5; ++i) Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::Ending);
    // Set by the menu's skip, which lets a host tell a talk that was cut short from one read to
    // its end.
    EXPECT_EQ(talk->skippedByPlayer, 1);
}

TEST_F(TalkPlayer, PauseMenuEndsTheStoryTalkOrLeavesForTheTitle)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "First\\kSecond\\k");
    // Each case names the row to choose, the end kind it must give and the title entry the hook
    // must receive, with -1 where the title must not be entered. The rows are those of mode 5.
    for (const auto& [row, endKind, entry] : {std::tuple{2, TalkEndKind::LeaveTalk, -1}, std::tuple{5, TalkEndKind::ToTitle, 10000},
                                             std::tuple{6, TalkEndKind::ToTitleMenu, 1}}) {
        g_route.modeCode = 5;
        g_titleEntry = -1;
        ASSERT_EQ(StartTalk40(0), 1);
        CTalkManager* talk = GetTalkManager();
        Step(0);
        ASSERT_TRUE(FinishLoad());
        while (talk->flow.state != CTalkManager::KeyWait) Step(0);
        Step(kTalkInputStart);
        for (int i = 0; i < 5; ++i) Step(0);
        while (talk->pause.menu.GetCursor() != row) Step(1u << CTalkInput::Down);
        Step(kTalkInputConfirm);
        int frames = 0;
        // Runs the talk out through its fade, for at most a hundred frames or so. All the work is
        // in the condition, hence the empty body.
        while (!Step(0) && frames++ < 100) {
        }
        EXPECT_EQ(talk->endKind, endKind);
        // This call is what enters the title through the hook, so the recorded entry can be
        // checked only after it. For the row that leaves the talk it answers 0 and the hook stays
        // untouched.
        EXPECT_EQ(ApplyTalkExitRequest() != 0, entry != -1);
        EXPECT_EQ(g_titleEntry, entry);
        // The next round must start from no talk, with its own end kind and pause menu.
        EndTalk();
    }
}

TEST_F(TalkPlayer, LoaderFailsWithoutNameTableAndReadsItsTexts)
{
    WriteTalkResources();
    // The name table is the one resource taken away, so the failure that follows can be put down
    // to it; the script itself is readable.
    std::filesystem::remove(folder.host_path("BattleRes/talk/script/talk_chara_name_table.csv"));
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "Hello\\k");
    ASSERT_EQ(StartTalk00(0), 1);
    Step(0);
    EXPECT_FALSE(FinishLoad());
    EXPECT_TRUE(IsTalkFailed()) << "no name table";

    // Writes the removed table back. The start below also shows that a talk can be started while
    // the failed one still exists.
    WriteTalkResources();
    // Row 3 has two cells and closes the table; row 4 is complete but lies behind it and is not
    // taken, which leaves two rows.
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.csv", "1,A1,B1\r\n2,A2,B2\r\n3,A3\r\n4,A4,B4\r\n");
    // The second row begins at index 3, so its empty first cell is text 3 and its second cell text
    // 4. Text 1 comes from the first row.
    folder.Write("System/str_jp/BackLog.csv", "t0,t1\r\n,t3\r\n");
    folder.Write("System/str_jp/GetWindow.csv", "n0,n1,n2\r\n");
    ASSERT_EQ(StartTalk00(0), 1);
    Step(0);
    ASSERT_TRUE(FinishLoad());
    CTalkManager* talk = GetTalkManager();
    ASSERT_EQ(talk->texts.table.size(), 2u) << "a row lacking its third cell ends the table";
    EXPECT_EQ(talk->texts.table[1].id, 2);
    EXPECT_EQ(talk->texts.table[1].textB, "B2");
    EXPECT_EQ(talk->texts.backLog[0], "t0");
    EXPECT_EQ(talk->texts.backLog[1], "t1");
    EXPECT_EQ(talk->texts.backLog[3], "") << "an empty cell";
    EXPECT_EQ(talk->texts.backLog[4], "t3");
    EXPECT_EQ(talk->texts.notices[2], "n2");

    // An unreadable script fails the talk too.
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "");
    ASSERT_EQ(StartTalk00(0), 1);
    Step(0);
    EXPECT_FALSE(FinishLoad());
    EXPECT_TRUE(IsTalkFailed());
}

TEST_F(TalkPlayer, TalkModesAndExitRequests)
{
    // Scenes 47 and 48 belong to the single-player menu and 20 to the unlock screen; the remaining
    // ones stand for the normal mode.
    const std::pair<int32_t, int32_t> modes[] = {{47, 1}, {48, 1}, {20, -1}, {43, 0}, {56, 0}, {26, 0}, {1, 0}};
    for (const auto& [scene, mode] : modes) EXPECT_EQ(TalkModeFromScene(scene), mode) << scene;

    EXPECT_EQ(GetTalkExitRequest(), 0) << "no talk";
    PrepareTalkManager(1);
    EXPECT_EQ(GetTalkManager()->talkMode, 1);
    const std::pair<TalkEndKind, int32_t> exits[] = {
        {TalkEndKind::LeaveTalk, 3}, {TalkEndKind::ToTitle, 1}, {TalkEndKind::ToTitleMenu, 2},
        {TalkEndKind::StaffRollThenFollowUp, 0}};
    // The request numbers do not follow the end kinds: kind 6 gives 3, while 7 and 8 give 1 and 2.
    // An end kind below 6 is one of the ending shows and asks for no exit.
    for (const auto& [kind, request] : exits) {
        GetTalkManager()->endKind = kind;
        EXPECT_EQ(GetTalkExitRequest(), request) << int32_t(kind);
    }
}

TEST_F(TalkPlayer, BranchOverrideRule)
{
    CTalkManager talk;
    EXPECT_EQ(talk.ResolveBranchOverride(3), 3) << "no switch";
    // The switch turns the rule on at 0. Its idle value -1 and any other value leave the index
    // alone, as the last check shows with 1.
    talk.SetBranchOverrideSwitch(0);
    // This flag marks a talk started by path, which takes the override value. With the value still
    // at -1 the index passes through unchanged.
    talk.talkFlags = 0x200;
    EXPECT_EQ(talk.ResolveBranchOverride(3), 3) << "override value -1";
    talk.SetBranchOverrideValue(1);
    EXPECT_EQ(talk.ResolveBranchOverride(3), 1);
    // Without the by-path flag the override value 1 set above is ignored and the ending counter
    // decides.
    talk.talkFlags = 0x10;
    // A count of 0 or 1 gives index 1, a count of 2 gives 0, and a higher one keeps the index that
    // was passed in, here 3.
    const std::pair<int32_t, int32_t> counts[] = {{0, 1}, {1, 1}, {2, 0}, {5, 3}};
    for (const auto& [count, result] : counts) {
        g_route.endingCount6 = count;
        EXPECT_EQ(talk.ResolveBranchOverride(3), result) << count;
    }
    talk.SetBranchOverrideSwitch(1);
    EXPECT_EQ(talk.ResolveBranchOverride(3), 3);
}

TEST_F(TalkPlayer, InputPairsAreConsumedOnce)
{
    // One press fills two marks, so two users in the same frame can each take it once. Taking one
    // leaves the other standing, and the hold count beside them goes up by one for each read with
    // the key down and back to 0 at the first read without it.
    CTalkInput input;
    input.Read(kTalkInputConfirm);
    EXPECT_TRUE(input.Take(CTalkInput::Confirm));
    EXPECT_FALSE(input.Take(CTalkInput::Confirm)) << "consumed";
    EXPECT_TRUE(input.Take(CTalkInput::ConfirmAgain));
    EXPECT_EQ(input.HoldCount(CTalkInput::ConfirmHeld), 1);
    input.Read(kTalkInputConfirm);
    EXPECT_TRUE(input.Take(CTalkInput::Confirm)) << "a fresh read";
    EXPECT_EQ(input.HoldCount(CTalkInput::ConfirmHeld), 2);
    input.Read(0);
    EXPECT_EQ(input.HoldCount(CTalkInput::ConfirmHeld), 0);
}

TEST_F(TalkPlayer, NumberedStartsTryTheOpponentsTalkAndFailWithoutOne)
{
    // Battle index 2 with offset 1: talk 60 numbered 03 first, then talk 61 with the opponent.
    g_route.battleIndex = 2;
    // With the file for talk 60 absent the start falls back to talk 61, whose second number is the
    // opponent, 1, and not the battle's.
    folder.Write("BattleRes/talk/script/ab/talk_ab_61_01.txt", "x");
    ASSERT_EQ(StartTalk60(0, 1), 1);
    EXPECT_EQ(GetTalkManager()->scriptPath, "BattleRes/talk/script/ab/talk_ab_61_01.txt");
    folder.Write("BattleRes/talk/script/ab/talk_ab_60_03.txt", "x");
    // Both files exist now and the battle's own talk wins. Its number is the battle index 2 plus
    // the offset 1, giving 03.
    ASSERT_EQ(StartTalk60(0, 1), 1);
    EXPECT_EQ(GetTalkManager()->scriptPath, "BattleRes/talk/script/ab/talk_ab_60_03.txt");

    // Neither talk 40 nor 41 has a file. The player left by the previous start goes as well, so
    // after a 0 a host holds no old talk to step.
    EXPECT_EQ(StartTalk40(0), 0);
    EXPECT_EQ(GetTalkManager(), nullptr) << "a failed start ends the player";
    // Outside the route the opponent is -1: the fallback is the name without a second number.
    g_route.opponent = -1;
    folder.Write("BattleRes/talk/script/ab/talk_ab_41.txt", "x");
    EXPECT_EQ(StartTalk40(0), 1);
    // Story play builds no numbered path.
    g_route.scriptSet = 5;
    EXPECT_EQ(StartTalk40(0), 0);
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "x");
    // The file is there, yet this script set gives no path to look for. With set 0 the same file
    // starts the talk.
    EXPECT_EQ(StartTalk00(0), 0);
    g_route.scriptSet = 0;
    EXPECT_EQ(StartTalk00(0), 1);
    // Before the file of talk 51 is written there is nothing to find; afterwards the question is
    // answered by the fallback alone, as talk 50 still has no file.
    EXPECT_TRUE(TalkFile50Exists(0, 0, 1, 1, -1) == false);
    folder.Write("BattleRes/talk/script/ab/talk_ab_51_01.txt", "x");
    EXPECT_TRUE(TalkFile50Exists(0, 0, 1, 1, -1));
}

TEST_F(TalkPlayer, UnreadableScriptFailsAndVersusEntriesMarkTheTalkPending)
{
    EXPECT_EQ(EnterVersusFromTalk256(), 1);
    EXPECT_EQ(TalkPending(), 1);
    EXPECT_EQ(TalkFollowUpCode(), 256);
    EXPECT_EQ(g_versusQuick, 1);
    // The argument is added to 257, so 1 asks for follow-up 258.
    EnterVersusFromTalk257(1);
    EXPECT_EQ(TalkFollowUpCode(), 258);

    PrepareTalkManager(0);
    EXPECT_EQ(ApplyTalkExitRequest(), 0);
    GetTalkManager()->endKind = TalkEndKind::LeaveTalk;
    EXPECT_TRUE(IsTalkLeaveRequested());
    // End kind 6 counts as a request to leave, but applying it does not change the scene: the 0
    // tells the host that it has to go on by itself. End kind 7 answers 1 and enters the title
    // through the hook.
    EXPECT_EQ(ApplyTalkExitRequest(), 0) << "end kind 6 leaves the scene alone";
    GetTalkManager()->endKind = TalkEndKind::ToTitle;
    EXPECT_EQ(ApplyTalkExitRequest(), 1);
    EXPECT_EQ(g_titleEntry, 10000);
}

}  // namespace

namespace {

// Reads `text` with a fresh interpreter of `talk` up to its first break.
void ReadUpToBreak(CTalkManager& talk, const std::string& text)
{
    // Uses the interpreter without the flow around it: no loader, no frames and no reveal, so the
    // break code and the lines can be read at once. One test reads on after the first break and
    // keeps its script in a named string for that.
    talk.message.SetupMessage(text.c_str(), uint32_t(text.size()), 0);
    talk.message.RunText();
}

}  // namespace

TEST_F(TalkPlayer, FlowCommandsBreakJumpAndBranch)
{
    // A null jump file means that the command must leave the jump stack empty; otherwise exactly
    // one frame with this file and label is expected. The jump itself is not carried out here, as
    // that is the flow's part.
    struct Case {
        const char* text;
        int32_t chosen;
        TalkBreakCode code;
        std::vector<std::string> lines;
        const char* jumpFile;
        const char* jumpLabel;
    };
    // The first argument of a jump decides it: -1 jumps without a label even if one is given, -2
    // jumps with its label, and any other number jumps only if it equals the row last chosen, so 5
    // jumps after choice 5 and is read over after choice 3. A label is stored in the form it has
    // in the script, with colon and quotes, ready to be searched for. A subroutine call names no
    // file.
    const Case cases[] = {
        {"\\@JUMP@<-1,\"f.txt\",\"L\">rest", -1, TalkBreak_Jump, {""}, "f.txt", ""},
        {"\\@JUMP@<5,\"f.txt\">rest", 5, TalkBreak_Jump, {""}, "f.txt", ""},
        {"\\@JUMP@<5,\"f.txt\">rest", 3, TalkBreak_End, {"rest"}, nullptr, nullptr},
        {"\\@JUMP@<-2,\"f.txt\",\"L\">rest", -1, TalkBreak_Jump, {""}, "f.txt", ":\"L\""},
        {"\\@GO_SUB@<\"S\">rest", -1, TalkBreak_Jump, {""}, "", ":\"S\""},
        {"x\\@RETURN@<>rest", -1, TalkBreak_Return, {"x"}, nullptr, nullptr},
        // Type 2 searches forward only: a label B before the command is never found.
        {":\"B\"\r\nb\\@IF_GOTO@<2,100,\"A\",\"B\",0>after", -1, TalkBreak_End, {"b"}, nullptr, nullptr},
        {"\\@IF_GOTO@<1,\"cd\",\"A\",\"B\",1>no:\"B\"\r\nbb\\k:\"A\"\r\naa\\k", -1, TalkBreak_KeyWait, {"aa"}, nullptr,
         nullptr},
        {"\\@IF_GOTO@<1,\"cd\",\"A\",\"B\",0>no:\"B\"\r\nbb\\k:\"A\"\r\naa\\k", -1, TalkBreak_KeyWait, {"bb"}, nullptr,
         nullptr},
        {"\\@IF_GOTO@<3,\"A\",\"B\">no:\"B\"\r\nbb\\k:\"A\"\r\naa\\k", 1, TalkBreak_KeyWait, {"bb"}, nullptr, nullptr},
        // A row other than 0 or 1 has no label: the command does nothing further.
        {"\\@IF_GOTO@<3,\"A\",\"B\">no\\k:\"A\"\r\naa\\k", 2, TalkBreak_KeyWait, {"no"}, nullptr, nullptr},
        {"\\@IF_GOTO@<0,\"gone\">x", -1, TalkBreak_End, {""}, nullptr, nullptr},
        // A short name not in the table: reading goes on where the arguments ended.
        {"\\@IF_GOTO@<1,\"zz\",\"A\",\"B\",1>x", -1, TalkBreak_End, {">x"}, nullptr, nullptr},
        {"\\@SPLIT_SCRIPT_JUMP@<>a\\@START_JUMP_POS@b\\@TITLE@<\"t\",\"s\">c", -1, TalkBreak_End, {"abc"}, nullptr,
         nullptr},
        {"\\@TITLE@<\"t\">c", -1, TalkBreak_End, {"@TITLE@<\"t\">c"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh talk for each text, since the jump stack and the lines would carry over from one
        // case to the next.
        CTalkManager talk;
        talk.chosenIndex = c.chosen;
        ReadUpToBreak(talk, c.text);
        EXPECT_EQ(talk.message.GetBreakCode(), c.code) << c.text;
        EXPECT_EQ(talk.message.GetLines(), c.lines) << c.text;
        if (c.jumpFile == nullptr) {
            EXPECT_TRUE(talk.script.jumpStack.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(talk.script.jumpStack.size(), 1u) << c.text;
        EXPECT_EQ(talk.script.jumpStack.back().file, c.jumpFile);
        EXPECT_EQ(talk.script.jumpStack.back().label, c.jumpLabel);
    }

    // A label name too long for its search pattern drops the command, which is consumed.
    CTalkManager talk;
    // The pattern adds a colon and two quotes to the name, so 253 letters make 256 characters. The
    // command is dropped without leaving a frame, but its arguments are still read over and do not
    // show up as text.
    ReadUpToBreak(talk, "\\@GO_SUB@<\"" + std::string(253, 'x') + "\">rest");
    EXPECT_TRUE(talk.script.jumpStack.empty());
    EXPECT_EQ(talk.message.GetLines(), std::vector<std::string>{"rest"});

    ReadUpToBreak(talk, "\\@JUNCTION@<3,\"Yes\",\"No\">after");
    EXPECT_EQ(talk.message.GetBreakCode(), TalkBreak_Choice);
    EXPECT_EQ(talk.choices, (std::vector<std::string>{"Yes", "No"})) << "count 3 with two texts offers two";
}

TEST_F(TalkPlayer, ConditionalBranchFollowsPlayTimeAndTheOverride)
{
    // The threshold is 100 and both labels lie behind the command, because this type of branch
    // searches forward.
    const std::string text = "\\@IF_GOTO@<2,100,\"A\",\"B\",0>:\"A\"\r\naa\\k:\"B\"\r\nbb\\k";
    struct Case {
        int32_t playTime, overrideSwitch, overrideValue, endingCount;
        uint32_t flags;
        const char* shown;
    };
    // The play time picks the index first and the override may then change it. In the third case
    // 150 reaches the threshold and gives index 0, label A, but with the switch at 0 and an ending
    // count of 1 the index becomes 1, so B is shown.
    const Case cases[] = {
        {50, -1, -1, 0, 0x1, "bb"},   // below the threshold: B
        {150, -1, -1, 0, 0x1, "aa"},  // at or above: A
        {150, 0, -1, 1, 0x1, "bb"},   // switch 0, ending count 1 or less: B
        {50, 0, -1, 2, 0x1, "aa"},    // ending count 2: A
        {50, 0, -1, 5, 0x1, "bb"},    // other counts keep the index
        {150, 0, 1, 0, 0x200, "bb"},  // a talk started by path takes the override value
        {150, 0, -1, 0, 0x200, "aa"}, // unless it is -1
    };
    for (const Case& c : cases) {
        // The route is asked for while the command is being read, so its values must be in place
        // before the text runs.
        g_route.playTimeTotal = c.playTime;
        g_route.endingCount6 = c.endingCount;
        CTalkManager talk;
        talk.talkFlags = c.flags;
        talk.SetBranchOverrideSwitch(c.overrideSwitch);
        talk.SetBranchOverrideValue(c.overrideValue);
        ReadUpToBreak(talk, text);
        EXPECT_EQ(talk.message.GetLines(), std::vector<std::string>{c.shown}) << c.playTime << " " << c.endingCount;
    }
    // The script's own switch command.
    CTalkManager talk;
    // Shows just that the command moved the switch away from its idle -1; the table above covers
    // what a 0 then does.
    ReadUpToBreak(talk, "\\@OVERRIDE_IF_GOTO_BRANCH@<0>x");
    EXPECT_TRUE(talk.HasBranchOverrideSwitch());
}

TEST_F(TalkPlayer, TableTextReplacesItsBlock)
{
    // The size leaves out the leading @ and what ends the block: in the fourth text a, the
    // backslash, n and b make 4, and the key wait behind them is not counted. A block without an
    // end measures 0.
    const std::pair<const char*, uint32_t> blocks[] = {
        {"@ab\r\n\\k", 2}, {"@ab\r\n\r\nx", 3}, {"@ab", 0}, {"@a\\nb\\k", 4}, {"@a\n\nb", 2}};
    for (const auto& [text, size] : blocks) {
        EXPECT_EQ(CD3DXTalkMessageDraw::MeasureMessageBlock(text, text + std::strlen(text)), size) << text;
    }

    CTalkManager talk;
    talk.texts.table = {{7, "A7", "B7"}, {8, std::string(1100, 'y'), "z"}};
    // A block ending in a blank line resumes with that key wait, then reads on.
    const std::string text = "\\@TEXT_ID@<7>orig\r\n\r\nnext\\k";
    ReadUpToBreak(talk, text);
    EXPECT_EQ(talk.message.GetBreakCode(), TalkBreak_KeyWait);
    // The two text columns of the row become two lines, and the written "orig" does not appear.
    EXPECT_EQ(talk.message.GetLines(), (std::vector<std::string>{"A7", "B7"}));
    // Beginning a new message and running on shows where reading resumes: behind the replaced
    // block, at the text that follows its blank line.
    talk.message.BeginMessage();
    talk.message.RunText();
    EXPECT_EQ(talk.message.GetLines(), std::vector<std::string>{"next"});

    // An id the table lacks shows the block as written; a text too long is cut to the buffer.
    ReadUpToBreak(talk, "\\@TEXT_ID@<9>orig\\k");
    EXPECT_EQ(talk.message.GetLines(), std::vector<std::string>{"orig"});
    ReadUpToBreak(talk, "\\@TEXT_ID@<8>orig\\k");
    EXPECT_EQ(talk.message.GetLines().front().size(), 1023u);
    EXPECT_EQ(talk.substitution.size(), 1023u);
}

TEST_F(TalkPlayer, ScriptBufferCallsSubScriptsAndJumpsIntoFiles)
{
    WriteTalkResources();
    // This file is not named in the script. It is loaded behind it with each talk, which is what
    // lets a subroutine call find its labels without giving a file.
    folder.Write("BattleRes/talk/script/sub.txt", ":\"S\"\r\nIn sub\\k\\@RETURN@<>");
    folder.Write("BattleRes/talk/script/ab/more.txt", "x:\"L\"\r\nFirst L\\k:\"L\"\r\nSecond L\\k\\@RETURN@<>");
    folder.Write("BattleRes/talk/script/ab/empty.txt", "");
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt",
                 "Start\\k\\@GO_SUB@<\"S\">Back\\k\\@GO_SUB@<\"none\">Still\\k"
                 "\\@JUMP@<-2,\"BattleRes/talk/script/ab/more.txt\",\"L\">After\\k"
                 "\\@JUMP@<-2,\"BattleRes/talk/script/ab/more.txt\",\"L\">Base\\k\\@RETURN@<>");
    ASSERT_EQ(StartTalk00(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    ASSERT_EQ(talk->script.files.size(), 1u) << "sub.txt follows the script";
    EXPECT_EQ(talk->script.files[0].name, "BattleRes/talk/script/sub.txt");
    // The same text as the script written above, repeated to get its length. The two must be
    // changed together.
    const uint32_t scriptSize = uint32_t(std::strlen(
        "Start\\k\\@GO_SUB@<\"S\">Back\\k\\@GO_SUB@<\"none\">Still\\k"
        "\\@JUMP@<-2,\"BattleRes/talk/script/ab/more.txt\",\"L\">After\\k"
        "\\@JUMP@<-2,\"BattleRes/talk/script/ab/more.txt\",\"L\">Base\\k\\@RETURN@<>"));
    EXPECT_EQ(talk->script.files[0].start, int32_t(scriptSize));
    // The bottom frame is the talk's own. Jumps and calls put frames on top of it, and a return
    // with nothing above it ends the talk.
    ASSERT_EQ(talk->script.jumpStack.size(), 1u);

    // Goes to the next full page: the first press ends the current wait, the ones after it
    // complete the reveal. It stops at a key wait or at the end fade and tries five more presses
    // at most.
    const auto nextPage = [&] {
        Step(kTalkInputConfirm);
        for (int i = 0; i < 5 && talk->flow.state != CTalkManager::KeyWait && talk->flow.state != CTalkManager::Ending; ++i) {
            Step(kTalkInputConfirm);
        }
        return talk->message.GetLines();
    };
    Step(kTalkInputConfirm);
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"Start"});
    EXPECT_EQ(nextPage(), std::vector<std::string>{"In sub"});
    EXPECT_EQ(talk->script.jumpStack.size(), 2u);
    EXPECT_EQ(nextPage(), std::vector<std::string>{"Back"}) << "back after the call";
    EXPECT_EQ(talk->script.jumpStack.size(), 1u);
    EXPECT_EQ(nextPage(), std::vector<std::string>{"Still"}) << "a missing label drops the call";
    EXPECT_EQ(talk->script.jumpStack.size(), 1u);
    // The label stands twice in the file. The search starts at the place where the file was
    // appended and takes the first one, so both of its pages are read before the return.
    EXPECT_EQ(nextPage(), std::vector<std::string>{"First L"}) << "the first label after the file's start";
    ASSERT_EQ(talk->script.files.size(), 2u);
    // Keeps the number and not the pointer, to compare it with the place found after the second
    // jump: an unchanged start shows that the file was not appended again.
    const int32_t moreStart = talk->script.FindFile("BattleRes/talk/script/ab/more.txt")->start;
    EXPECT_EQ(nextPage(), std::vector<std::string>{"Second L"});
    EXPECT_EQ(nextPage(), std::vector<std::string>{"After"}) << "a jump's frame is returned to";
    EXPECT_EQ(nextPage(), std::vector<std::string>{"First L"});
    EXPECT_EQ(talk->script.files.size(), 2u) << "a file jumped into twice is appended once";
    EXPECT_EQ(talk->script.FindFile("BattleRes/talk/script/ab/more.txt")->start, moreStart);
    EXPECT_EQ(nextPage(), std::vector<std::string>{"Second L"});
    EXPECT_EQ(nextPage(), std::vector<std::string>{"Base"});
    // The last return finds the talk's own frame alone on the stack, so there is nowhere to go
    // back to.
    Step(kTalkInputConfirm);
    Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::Ending) << "a return with only the talk's frame ends it with the fade";

    // A file that cannot be read whole leaves the buffer as it was.
    const uint32_t size = talk->script.Size();
    EXPECT_EQ(talk->script.AppendFile("BattleRes/talk/script/ab/empty.txt"), 0);
    EXPECT_EQ(talk->script.AppendFile("BattleRes/talk/script/ab/missing.txt"), 0);
    EXPECT_EQ(talk->script.Size(), size);
    // Asking for a file that is already there counts as success and leaves the size alone, while
    // an empty and a missing file answer 0.
    EXPECT_EQ(talk->script.AppendFile("BattleRes/talk/script/sub.txt"), 1) << "already in the buffer";
    EXPECT_EQ(talk->script.Size(), size);
}

TEST_F(TalkPlayer, CompanionScriptTimesWaitsAndFollowsTheShake)
{
    // The companion script runs in this machine, a local of the test. The talk must therefore be
    // ended and the pointer taken back before the test returns and the machine is destroyed.
    CSquirrel battle(2048);
    SetBattleScriptVM(&battle);
    ASSERT_TRUE(RegisterTalkSqCallback());
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_00.txt", "a\\sqw<1>b\\sqw<0>c\\k\\@SQ_CALL@<9>d\\k");
    // The log table stands beside the Talk table and not inside it, so the counts can still be
    // read after the talk has finalized its companion. Wait answers 0 for argument 0 at once, and
    // for others once 30 updates have been counted.
    folder.Write("BattleRes/talk/script/ab/talk_ab_00_sq.txt",
                 "log <- { init = 0, frames = 0, waits = 0, called = 0, x = 0, y = 0, finals = 0 };\n"
                 "Talk <- {\n"
                 "  function Initialize() { ::log.init += 1; }\n"
                 "  function Update() { ::log.frames += 1; }\n"
                 "  function Render(x, y) { ::log.x = x; ::log.y = y; }\n"
                 "  function Wait(n) { ::log.waits += 1; if (n == 0) return 0; return ::log.frames < 30 ? 1 : 0; }\n"
                 "  function Call(n) { ::log.called = n; }\n"
                 "  function Finalize() { ::log.finals += 1; }\n"
                 "};\n");
    const auto logged = [&](const char* key) {
        const Sqrat::Object log = Sqrat::RootTable(battle.GetVM()).GetSlot("log");
        return SqObjectToInt(log.GetSlot(key), -1);
    };
    ASSERT_EQ(StartTalk00(0), 1);
    EXPECT_EQ(g_stageShake, std::make_pair(0, 0)) << "a new talk puts the stage back in place";
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    ASSERT_TRUE(talk->HasCompanionScript());
    EXPECT_EQ(logged("init"), 1);
    while (talk->flow.state != CTalkManager::ScriptWait && talk->flow.state != CTalkManager::KeyWait) Step(0);
    ASSERT_EQ(talk->flow.state, CTalkManager::ScriptWait);
    int32_t frames = 0;
    while (talk->flow.state == CTalkManager::ScriptWait && frames < 100) {
        Step(0);
        ++frames;
    }
    // The flow asks the companion again on each frame of the wait, and the companion's own update
    // counter is what finally lets it go.
    EXPECT_GE(logged("frames"), 30) << "Wait 1 holds until the companion's count is reached";
    // The second wait's first "Wait" answers 0: one step, one call, and the wait is over.
    while (talk->flow.state != CTalkManager::ScriptWait && frames < 200) {
        Step(0);
        ++frames;
    }
    // Taken on entering the second wait: exactly one more call after the next step shows that
    // entering did not ask, and that a 0 ends the wait without a further question.
    const int32_t waits = logged("waits");
    Step(0);
    EXPECT_NE(talk->flow.state, CTalkManager::ScriptWait);
    EXPECT_EQ(logged("waits"), waits + 1);
    while (talk->flow.state != CTalkManager::KeyWait && frames < 300) {
        Step(0);
        ++frames;
    }
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"abc"});
    // The draw shifts the scene and the battle stage by minus the shake's offsets and hands that
    // shift to "Render".
    talk->screen.shake.offsetX = -5;
    talk->screen.shake.offsetY = 3;
    DrawTalkScene();
    // The signs are turned round: offsets of -5 and 3 come out as 5 and -3. The companion and the
    // stage get the same pair, so both move together with the scene.
    EXPECT_EQ(logged("x"), 5);
    EXPECT_EQ(logged("y"), -3);
    EXPECT_EQ(g_stageShake, std::make_pair(5, -3));
    Step(kTalkInputConfirm);
    Step(kTalkInputConfirm);
    EXPECT_EQ(logged("called"), 9);
    EndTalk();
    // One call for the whole talk, made while it is being ended.
    EXPECT_EQ(logged("finals"), 1);
    EXPECT_EQ(g_stageShake, std::make_pair(0, 0)) << "the ended talk leaves the stage in place";
    SetBattleScriptVM(nullptr);
}

namespace {

// A recording graphics device and a 20-pixel grid font, for the talk's rendered texts.
class TalkPlayerOnScreen : public TalkPlayer {
protected:
    // The fixture below comes first, as the data folder and hooks it prepares are used here. The
    // font goes into slot 0, and the glyph draw list is needed before a talk renders its first
    // page.
    void SetUp() override
    {
        TalkPlayer::SetUp();
        const auto font = WriteFnt(MakeGridFntDesc(20, {}, "page.png"));
        folder.Write("grid.fnt", std::string(font.begin(), font.end()));
        LoadBMFontSlot("grid.fnt", 0, 0, 0);
        InitGlyphDrawList();
    }
    // The talk's textures go back before the device they came from.
    void TearDown() override
    {
        // The talk goes before the message configurations, glyph list and fonts that its pages
        // were rendered with. The base's TearDown ends the talk a second time, which does nothing
        // then.
        EndTalk();
        UnloadTalkMessageConfigs();
        ReleaseGlyphDrawList();
        ReleaseAllBMFontSlots();
        TalkPlayer::TearDown();
    }
    // Starts talk 40 with the script and steps it through its loading.
    CTalkManager* StartScript(const std::string& script)
    {
        // Answers null when a step fails, so callers must check the pointer before they use it.
        // The message configuration has to be loaded before the start, because starting a talk is
        // what chooses the layout it uses.
        WriteTalkResources();
        folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", script);
        // The arcade's layout, as the game loads it at start-up.
        if (!LoadTalkMessageConfig("BattleRes/talk/script/ArcadeTalkMessageConfig.ini")) return nullptr;
        if (StartTalk40(0) != 1) return nullptr;
        Step(0);
        return FinishLoad() ? GetTalkManager() : nullptr;
    }

    // A member, so it exists before SetUp and is destroyed after TearDown has released the
    // textures made with it.
    RecordingGraphics graphics;
};

TEST_F(TalkPlayerOnScreen, PagesRenderIntoTheMessageTextureWithTheirColours)
{
    CTalkManager* talk = StartScript("AB\\@COLOR@<255,0,0,255>CD\\nEF\\k");
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(talk->page.messageTexture.HasTexture());
    // The colour tag stays in the lines for the renderer and opens the next line too; it is no
    // character of the page.
    EXPECT_EQ(talk->message.GetLines(),
              (std::vector<std::string>{"AB\\@COLOR@<255,0,0,255>CD", "\\@COLOR@<255,0,0,255>EF"}));
    // Six letters at 100 each. The colour tag, though it is kept in both lines, adds nothing to
    // the reveal.
    EXPECT_EQ(talk->flow.revealTotal, 600);
    const std::vector<int>& widths = talk->page.messageTexture.texture().GetLineWidths();
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[1], 0);
    EXPECT_EQ(widths[0], 2 * widths[1]) << "the tag takes no room";
    // The division rounds up: glyphs of 24 pixels with one of spacing make lines of 100 and 50
    // pixels, and (150 + 11) / 12 gives 13 cells, the last one partly filled.
    EXPECT_EQ(talk->page.messageTexture.GetDrawnCells(), (widths[0] + widths[1] + 11) / 12) << "12-pixel cells";

    // The mark waits after the last line's rendered end.
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    ASSERT_NE(talk->screen.keyWaitMark.Anime(), nullptr);
    // Marks are placed from the middle of the 1280-pixel screen, hence the 640 taken off, and
    // stand 12 pixels behind the end of the last line.
    EXPECT_EQ(talk->screen.keyWaitMark.Anime()->x, talk->page.messageX + widths[1] + 12 - 640);

    // A fresh page empties the texture.
    Step(kTalkInputConfirm);
    while (talk->flow.state == CTalkManager::AfterKeyWait) Step(0);
    EXPECT_EQ(talk->page.messageTexture.GetDrawnCells(), 0);
}

TEST_F(TalkPlayerOnScreen, TheLargeFontAppliesFromWhereItStandsUntilItIsRestored)
{
    CTalkManager* talk =
        StartScript("AB\\nCD\\@FONT_SIZE_CHANGE@<>EF\\nGH\\kIJ\\@COLOR@<255,0,0,255>K\\@FONT_SIZE_RESTORE@<>LM\\k");
    ASSERT_NE(talk, nullptr);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    EXPECT_EQ(talk->message.GetFontRuns(),
              (std::vector<TalkFontRun>{{0, 0, 0, false}, {1, 0, 2, false}, {1, 2, 4, true}, {2, 0, 6, true}}));
    // Glyphs of the configured 24 pixels, then of 36, each with a pixel of spacing: the lines
    // before the change keep their size, the line it stands in changes where it stands.
    const CMessageTexture& page = talk->page.messageTexture.texture();
    EXPECT_EQ(page.GetLineWidths(), (std::vector<int>{2 * 25, 2 * 25 + 2 * 37, 2 * 37}));
    // Rows: the configured line height, then 41 pixels below the ruby line for lines that hold
    // large glyphs.
    EXPECT_EQ(page.GetRowHeight(0), 24 + 8 + 4);
    EXPECT_EQ(page.GetRowHeight(1), 8 + 41);
    EXPECT_EQ(page.GetRowTop(1), 36);
    // The three rows follow each other without a gap: 36 pixels for the first and 49 for the
    // second put the third at 85.
    EXPECT_EQ(page.GetRowTop(2), 36 + 49);
    // The reveal shows the cells of the characters revealed, whatever their font.
    EXPECT_EQ(talk->page.messageTexture.CellsRevealed(200), (50 + 11) / 12);
    // Cells run on through the lines as one strip. Four characters revealed are two lines of 50
    // pixels, 100 in all, or 9 cells; the fifth is the first large glyph and brings 37 more, which
    // makes 12.
    EXPECT_EQ(talk->page.messageTexture.CellsRevealed(400), (100 + 11) / 12);
    EXPECT_EQ(talk->page.messageTexture.CellsRevealed(500), (137 + 11) / 12);
    EXPECT_EQ(talk->page.messageTexture.CellsRevealed(800), talk->page.messageTexture.GetDrawnCells());
    ASSERT_NE(talk->screen.keyWaitMark.Anime(), nullptr);
    // The row starts at 85, half its height of 49 is 24, and the 360 shifts the origin to the
    // middle of the screen.
    EXPECT_EQ(talk->screen.keyWaitMark.Anime()->y, talk->page.messageY + 85 + 49 / 2 - 360) << "mid-way down the last row";

    // The large font holds over the next page until it is restored; the colour goes on after it.
    Step(kTalkInputConfirm);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    // The offset counts the text as stored, tags included: "IJ", the 21 characters of the colour
    // tag and "K" put the restore at 24, while only 3 of these are characters of the page.
    EXPECT_EQ(talk->message.GetFontRuns(), (std::vector<TalkFontRun>{{0, 0, 0, true}, {0, 24, 3, false}}));
    EXPECT_EQ(page.GetLineWidths(), (std::vector<int>{3 * 37 + 2 * 25}));
    EXPECT_FALSE(talk->message.IsLargeFont());
}

TEST_F(TalkPlayerOnScreen, TheFontMetricsScaleThePageGlyphsAndTheLargeFontsApart)
{
    const std::string script = "AB\\nCD\\@FONT_SIZE_CHANGE@<>EF\\k";
    CTalkManager* talk = StartScript(script);
    ASSERT_NE(talk, nullptr);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    const std::vector<int> unscaled = talk->page.messageTexture.texture().GetLineWidths();
    ASSERT_EQ(unscaled, (std::vector<int>{2 * 25, 2 * 25 + 2 * 37})) << "the default scales are 100 %";
    // A page keeps the size it was rendered with, so the comparison needs a new talk started after
    // the metrics have been replaced.
    EndTalk();

    // Rows 4 and 5 halve the page's glyphs across; rows 6 and 7 double the large font's.
    std::string csv = "jp,24\r\n,11\r\n,5\r\n,-4\r\n,50\r\n,100\r\n,200\r\n,100\r\n";
    folder.Write("BattleRes/talk/script/talk_font_draw_info.csv", csv);
    ASSERT_TRUE(LoadTalkFontDrawInfoForLanguage(0));
    talk = StartScript(script);
    ASSERT_NE(talk, nullptr);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    const std::vector<int> scaled = talk->page.messageTexture.texture().GetLineWidths();
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_LT(scaled[0], unscaled[0]) << "normal glyphs narrower";
    EXPECT_GT(scaled[0], 0);
    // The second line's normal run is as wide as the first line; its large run is the rest.
    EXPECT_GT(scaled[1] - scaled[0], unscaled[1] - unscaled[0]) << "large glyphs wider";
    // The metrics are shared by later talks. Loading with the file gone answers false and restores
    // the defaults, which the tests that follow expect.
    std::filesystem::remove(folder.host_path("BattleRes/talk/script/talk_font_draw_info.csv"));
    EXPECT_FALSE(LoadTalkFontDrawInfoForLanguage(0)) << "the metrics back at their defaults";
}

TEST_F(TalkPlayerOnScreen, TheNarrationLayoutDrawsThePageAtItsPlaceOverADimmedScreen)
{
    // Rows 0, 1 and 8 of the font metrics make the narration's top, row 9 its x.
    std::string csv = "jp,30\r\n,12\r\n,0\r\n,0\r\n";
    // Fills rows 4 to 7 with 100 so that the glyph scales stay as they are, and so that the next
    // two values land in rows 8 and 9. The narration's top is then 30 + 12 + 5 = 47 and its left
    // edge 60.
    for (int32_t row = 4; row < 8; ++row) csv += ",100\r\n";
    csv += ",5\r\n,60\r\n";
    folder.Write("BattleRes/talk/script/talk_font_draw_info.csv", csv);
    ASSERT_TRUE(LoadTalkFontDrawInfoForLanguage(0));
    CTalkManager* talk = StartScript("\\@CHANGE@<1>Told\\k\\@CHANGE@<0>Said\\k");
    ASSERT_NE(talk, nullptr);
    // Where each frame draws the page and whether a dim of alpha 200 over the whole screen lies
    // under it (drawn before it); false, -1 when the page is not drawn.
    const auto drawn = [&] {
        // Emptied first, so that the primitives of this one frame are looked at and not those of
        // an earlier draw.
        ResetDrawList(nullptr);
        DrawTalkScene();
        bool dimmed = false;
        // The list is walked in drawing order and left at the page, so the dim counts only if it
        // was drawn before the page. One drawn over the text would not be found.
        for (const DRAW_PRIM* prim : CollectDrawPrims(GetDefaultDrawList())) {
            const SCREEN_VERTEX& corner = prim->screen[0];
            if (prim->texture == nullptr && prim->screen[3].x - corner.x == 1280.0f && corner.diffuse >> 24 == 200) {
                dimmed = true;
            }
            EXPECT_NE(prim->screen[3].x - corner.x, 1120.0f) << "no stand-in window box";
            const D3DTEX_ST* page = talk->page.messageTexture.texture().mainTexture();
            // The page is known by its texture, since its place is what the test wants to find
            // out.
            if (prim->texture != nullptr && page != nullptr && prim->texture == page->tex->texture) {
                return std::make_tuple(dimmed, int32_t(corner.x), int32_t(corner.y));
            }
        }
        return std::make_tuple(false, -1, -1);
    };
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    EXPECT_TRUE(talk->page.alternateLayout);
    EXPECT_EQ(std::make_pair(talk->page.messageX, talk->page.messageY), std::make_pair(60, 30 + 12 + 5));
    const auto [narrationDimmed, narrationX, narrationY] = drawn();
    EXPECT_TRUE(narrationDimmed) << "the page over the dim";
    EXPECT_EQ(narrationY, 30 + 12 + 5);

    Step(kTalkInputConfirm);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    EXPECT_FALSE(talk->page.alternateLayout);
    const int32_t x = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessagePosX);
    const int32_t y = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessagePosY);
    EXPECT_EQ(std::make_pair(talk->page.messageX, talk->page.messageY), std::make_pair(x, y));
    const auto [dimmed, drawnX, drawnY] = drawn();
    EXPECT_FALSE(dimmed) << "the message place, undimmed";
    EXPECT_EQ(drawnY, y);
    // The left edge of the drawn page differs from the configured place by some offset of its own.
    // The comparison asks that it be the same in both layouts without fixing its size.
    EXPECT_EQ(narrationX - 60, drawnX - x) << "both pages start their text alike from their places";
    ResetDrawList(nullptr);
    std::filesystem::remove(folder.host_path("BattleRes/talk/script/talk_font_draw_info.csv"));
    EXPECT_FALSE(LoadTalkFontDrawInfoForLanguage(0)) << "the metrics back at their defaults";
}

// Stands in for the shared message options: word 0 is 1 while the window is shown, word 1 is 1 for
// instant text.
int32_t g_messageWords[2] = {1, 0};

TEST_F(TalkPlayerOnScreen, AHiddenWindowBlinksItsMarkUntilThePlayerAsksForTheText)
{
    TalkHostHooks hooks = GetTalkHostHooks();
    // Hands out a reference, so the talk not only reads the option but also writes it when the
    // player brings the window back.
    hooks.messageSetting = [](int32_t word) -> int32_t& { return g_messageWords[word & 1]; };
    SetTalkHostHooks(hooks);
    g_messageWords[0] = 0;  // the window off in the message options
    g_messageWords[1] = 0;
    PrepareTalkManager(0);
    EXPECT_EQ(GetTalkManager()->windowHidden, 1) << "taken from the setting";
    CTalkManager* talk = StartScript("ABCDEF\\kGH\\k");
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->windowHidden, 1);
    Step(0);
    ASSERT_NE(talk->screen.keyWaitMarkAuto.Anime(), nullptr);
    EXPECT_TRUE(talk->screen.keyWaitMarkAuto.IsPlaying()) << "the hidden mark blinks while the page is revealed";
    EXPECT_EQ(talk->screen.keyWaitMarkAuto.Anime()->x, 580);
    EXPECT_EQ(talk->screen.keyWaitMarkAuto.Anime()->y, 280);
    while (talk->flow.state != CTalkManager::KeyWait) Step(0);
    for (int i = 0; i < 5; ++i) Step(0);
    ASSERT_NE(talk->screen.keyWaitMark.Anime(), nullptr);
    EXPECT_EQ(talk->screen.keyWaitMark.Anime()->GetView(), 0) << "the key-wait mark is suppressed while hidden";

    // The player's confirm shows the window again, in the setting too, and the hidden mark goes;
    // with instant text the next page shows whole at once.
    g_messageWords[1] = 1;
    // A single press does all of it: it brings the window back, ends the wait and reads the next
    // page, which the instant text shows whole in the same frame.
    Step(kTalkInputConfirm);
    EXPECT_EQ(g_messageWords[0], 1);
    EXPECT_EQ(talk->windowHidden, 0);
    EXPECT_FALSE(talk->screen.keyWaitMarkAuto.IsPlaying());
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"GH"});
    EXPECT_EQ(talk->flow.revealed, talk->flow.revealTotal);
    // Word 0 went back to 1 with the press, so resetting this one leaves both options as they were
    // defined.
    g_messageWords[1] = 0;
}

// The stage the host holds, -1 for none, and how often it was asked to let one go.
int32_t g_loadedStage = -1, g_stageReleases = 0;
std::vector<int32_t> g_stageLoads;
// The stages whose scenes were read, and whether off the game thread.
std::vector<std::pair<int32_t, bool>> g_stageScenes;
// Set by the tests that check which thread a hook runs on.
std::thread::id g_mainThread;

TEST_F(TalkPlayer, TheStageCommandReleasesTheBattleStageAndLoadsItsOwn)
{
    // These hooks act as a small host that remembers its stage: a release leaves none and a load
    // sets the new one, so the talk's next question about the loaded stage gets a true answer.
    TalkHostHooks hooks = GetTalkHostHooks();
    hooks.loadedStage = [] { return g_loadedStage; };
    hooks.stageRelease = [] {
        ++g_stageReleases;
        g_loadedStage = -1;
    };
    // The scene is read on the loader thread, the battle resources then on the game thread.
    hooks.stageSceneLoad = [](int32_t stage) {
        // Filled on the loader thread; the test looks at the list after the talk has come out of
        // its loads.
        g_stageScenes.push_back({stage, std::this_thread::get_id() != g_mainThread});
        return 1;
    };
    hooks.stageLoad = [](int32_t stage) {
        EXPECT_EQ(std::this_thread::get_id(), g_mainThread);
        g_stageLoads.push_back(stage);
        g_loadedStage = stage;
    };
    SetTalkHostHooks(hooks);
    g_mainThread = std::this_thread::get_id();
    g_stageScenes.clear();
    g_loadedStage = 1;
    g_stageReleases = 0;
    g_stageLoads.clear();
    WriteTalkResources();
    // The battle's own stage, a new one, the talk's current one again, then stage 0.
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt",
                 "\\@LOAD_BATTLE_BG@<1>a\\@LOAD_BATTLE_BG@<2>b\\@LOAD_BATTLE_BG@<2>c\\@LOAD_BATTLE_BG@<0>d\\k");
    ASSERT_EQ(StartTalk40(0), 1);
    CTalkManager* talk = GetTalkManager();
    // Each stage command that needs a load puts the talk back into loading, so loading and
    // stepping alternate until the key wait. A plain wait for the first load would stop at stage
    // 2.
    for (int i = 0; i < 100 && talk->flow.state != CTalkManager::KeyWait; ++i) {
        ASSERT_TRUE(FinishLoad());
        Step(0);
    }
    ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"abcd"});
    // The host starts with stage 1, so the first command has nothing to do. The second replaces 1
    // by 2, the third asks for 2 again, and the last replaces 2 by 0, which is a stage like the
    // others and not a request for none.
    EXPECT_EQ(g_stageReleases, 2) << "the battle's stage and the talk's current one release nothing";
    EXPECT_EQ(g_stageLoads, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(g_stageScenes, (std::vector<std::pair<int32_t, bool>>{{2, true}, {0, true}}))
        << "each scene read off the game thread";
    EXPECT_EQ(talk->battle.stageLoadPending, 0);
    EXPECT_EQ(TalkStageRequest(), 0);
}

// What the talk asked of the character-slot loader, one line a call.
std::vector<std::string> g_npcCalls;
// Atomic because it is written from the loader thread while the test runs on the game thread.
std::atomic<bool> g_npcLoadedOffThread{false};

TEST_F(TalkPlayer, TalkCharactersLoadIntoBattleSlotsBehindNowLoadingAndStandWhereAsked)
{
    TalkHostHooks hooks = GetTalkHostHooks();
    hooks.npcSlots.request = [](int32_t slot, int32_t chara, int32_t colour) {
        g_npcCalls.push_back("request " + std::to_string(slot) + " " + std::to_string(chara) + " " + std::to_string(colour));
    };
    hooks.npcSlots.load = [](int32_t slot) {
        g_npcLoadedOffThread = std::this_thread::get_id() != g_mainThread;
        g_npcCalls.push_back("load " + std::to_string(slot));
    };
    hooks.npcSlots.finish = [](int32_t slot) { g_npcCalls.push_back("finish " + std::to_string(slot)); };
    hooks.npcSlots.place = [](int32_t slot, int32_t x, int32_t y, int32_t facing) {
        g_npcCalls.push_back("place " + std::to_string(slot) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                             std::to_string(facing));
    };
    hooks.battleCharas.setMove = [](int32_t slot, const char* move) {
        g_npcCalls.push_back("move " + std::to_string(slot) + " " + move);
    };
    SetTalkHostHooks(hooks);
    g_mainThread = std::this_thread::get_id();
    WriteTalkResources();
    // Slot 4 loads a character; two requests for slot 5 each load; -1 frees slot 6 without a
    // load; -2 places slot 4's character again at once; slot 3 is no talk character's slot.
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt",
                 "\\@NPC_LOAD_SYNC@<4,3,300,600,0>a\\@NPC_LOAD_ASYNC@<5,1>b\\@NPC_LOAD_ASYNC@<5,2,10,20,1>c"
                 "\\@NPC_LOAD_SYNC@<6,-1>\\@NPC_LOAD_SYNC@<4,-2,50,60,-1>\\@NPC_LOAD_SYNC@<3,1>d\\k");
    g_npcCalls.clear();
    ASSERT_EQ(StartTalk40(0), 1);
    CTalkManager* talk = GetTalkManager();
    // Seven slots, one request for each. They are cleared away so that the list compared below
    // starts with the script's own commands.
    EXPECT_EQ(g_npcCalls.size(), 7u) << "preparing the talk empties slots 4-10";
    g_npcCalls.clear();
    for (int i = 0; i < 100 && talk->flow.state != CTalkManager::KeyWait; ++i) {
        ASSERT_TRUE(FinishLoad());
        Step(0);
    }
    ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
    EXPECT_TRUE(g_npcLoadedOffThread) << "the files are read on the talk's loader thread";
    EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"abcd"});
    // A load goes request, load, finish, place and then the neutral move, and one character is
    // complete before the next begins. A command without coordinates places at 0 0 0. Character -1
    // ends with its request, -2 gives a place without a request, and the command for slot 3 leaves
    // no line at all.
    const std::vector<std::string> expected{
        "request 4 3 999", "load 4", "finish 4", "place 4 300 600 0", "move 4 TalkMv_Neutral",
        "request 5 1 999", "load 5", "finish 5", "place 5 0 0 0",     "move 5 TalkMv_Neutral",
        "request 5 2 999", "load 5", "finish 5", "place 5 10 20 1",   "move 5 TalkMv_Neutral",
        "request 6 -1 999", "place 4 50 60 -1",
    };
    EXPECT_EQ(g_npcCalls, expected) << "each character request stops the text for its load";
    EXPECT_EQ(talk->battle.npcLoadPending, 0);

    g_npcCalls.clear();
    EndTalk();
    EXPECT_EQ(g_npcCalls.size(), 7u) << "ending the talk empties slots 4-10 again";
    EXPECT_EQ(g_npcCalls.front(), "request 4 -1 999");
}

TEST_F(TalkPlayer, PagesGoToTheBackLogWhichTheKeyOpensOverTheWait)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt", "sample\r\nFirst page\\kSecond\\pThird\\k");
    ASSERT_EQ(StartTalk50(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    // The entry is there as soon as the page has been read, before its characters are revealed, so
    // a player who opens the log early finds the current page in it.
    ASSERT_EQ(talk->backLog.Entries().size(), 1u) << "the page is logged when it is read";
    EXPECT_EQ(talk->backLog.Entries()[0].name, "Sample Fighter");
    EXPECT_EQ(talk->backLog.Entries()[0].lines, std::vector<std::string>{"First page"});

    constexpr uint32_t kBackLogKey = 1u << CTalkInput::Button0;
    Step(kTalkInputConfirm);
    ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
    Step(kBackLogKey);
    ASSERT_EQ(talk->flow.state, CTalkManager::BackLogView);
    // Start would end the talk or open its menu at a key wait; held for ten frames here it reaches
    // neither, because the view takes the input.
    for (int i = 0; i < 10; ++i) Step(kTalkInputStart);
    EXPECT_EQ(talk->flow.state, CTalkManager::BackLogView) << "start does not end the talk under the view";
    EXPECT_EQ(talk->backLog.GetState(), CTalkBackLog::Shown);
    Step(1u << CTalkInput::Cancel);
    // Cancel starts the view's closing, which takes some frames before the kept state returns.
    for (int i = 0; i < 11; ++i) Step(0);
    EXPECT_EQ(talk->flow.state, CTalkManager::KeyWait) << "the talk waits where it was";

    // A page kept over a wait logs only what follows the wait.
    Step(kTalkInputConfirm);
    Step(kTalkInputConfirm);
    Step(kTalkInputConfirm);
    ASSERT_EQ(talk->backLog.Entries().size(), 3u);
    // Both texts stand together on the screen as one page, yet the log holds them as two entries,
    // split at the wait.
    EXPECT_EQ(talk->backLog.Entries()[1].lines, std::vector<std::string>{"Second"});
    EXPECT_EQ(talk->backLog.Entries()[2].lines, std::vector<std::string>{"Third"});
    EXPECT_EQ(talk->backLog.Entries()[1].name, "") << "the page named no speaker";
}

// A narration page names no speaker, even on a speaker line; a page keeps the voice its script
// started, whether or not the file played.
TEST_F(TalkPlayer, TheBackLogTakesSpeakersOutsideTheNarrationAndEveryVoiceTheScriptNames)
{
    WriteTalkResources();
    // The same speaker line is used twice, once in the normal layout and once after the change to
    // narration, so the difference in the log comes from the layout alone. The voice file is not
    // written anywhere.
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt",
                 "sample\r\nFirst\\k\\@CHANGE@<1>sample\r\nTold\\k\\@CHANGE@<0>\\@VOICE_PLAY@<0,\"absent\",80>Said\\k");
    ASSERT_EQ(StartTalk50(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    for (int i = 0; i < 10 && talk->backLog.Entries().size() < 3; ++i) Step(kTalkInputConfirm);
    ASSERT_EQ(talk->backLog.Entries().size(), 3u);
    const auto& entries = talk->backLog.Entries();
    EXPECT_EQ(entries[0].name, "Sample Fighter");
    EXPECT_EQ(entries[1].lines, std::vector<std::string>{"Told"});
    EXPECT_EQ(entries[1].name, "") << "the narration's speaker line names nobody";
    EXPECT_EQ(entries[2].name, "");
    EXPECT_EQ(entries[2].voice.flag, 1) << "the voice that did not play is kept for the back-log";
    EXPECT_EQ(entries[2].voice.file, "absent");
    EXPECT_EQ(entries[2].voice.volume, 80);
    EXPECT_EQ(talk->sound.waitFlags & 1, 0) << "the page does not wait for it";
}

// A cleared page takes its easy message with it; a kept page keeps it.
TEST_F(TalkPlayer, TheEasyMessageGoesWithTheClearedPage)
{
    WriteTalkResources();
    // Two waits of different kinds follow the note: the first keeps the page, the second clears
    // it.
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt",
                 "\\@EMG_SETUP@<24,8,8,0,28,20,2>\\@EMG_PRINT@<\"Note\",3,100,200>First\\pKept\\kNext\\k");
    ASSERT_EQ(StartTalk50(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    EXPECT_EQ(talk->easyMessage.GetLines(), std::vector<std::string>{"Note"});
    // A second log entry marks the moment the text behind the first wait has been read; the third
    // one below marks the cleared page.
    for (int i = 0; i < 10 && talk->backLog.Entries().size() < 2; ++i) Step(kTalkInputConfirm);
    EXPECT_EQ(talk->easyMessage.GetLines(), std::vector<std::string>{"Note"}) << "the page was kept over its wait";
    for (int i = 0; i < 10 && talk->backLog.Entries().size() < 3; ++i) Step(kTalkInputConfirm);
    ASSERT_EQ(talk->backLog.Entries().size(), 3u);
    EXPECT_TRUE(talk->easyMessage.GetLines().empty()) << "the page was cleared";
}

// A collection run reads every page without a player, files what it uses and draws nothing.
TEST_F(TalkPlayer, ACollectionRunReadsThroughUnseen)
{
    RecordingGraphics graphics;
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_50_01.txt", "sample\r\nOne\\kTwo\\kThree\\k");
    // Installed before the start, so the talk runs as a collection run from its first frame. The
    // recorder is handed over and is deleted by FreeTalkResourceRecorder.
    InstallTalkResourceRecorder(std::make_unique<CTalkResourceRecorder>());
    ASSERT_EQ(StartTalk50(0), 1);
    CTalkManager* talk = GetTalkManager();
    Step(0);
    ASSERT_TRUE(FinishLoad());
    // Start is pressed on each frame on purpose: in a normal talk it would open the pause menu or
    // skip the text, and the three entries would not come together.
    for (int i = 0; i < 200 && talk->backLog.Entries().size() < 3; ++i) Step(kTalkInputStart);
    EXPECT_EQ(talk->backLog.Entries().size(), 3u) << "every page went on by itself";
    EXPECT_NE(talk->flow.state, CTalkManager::PauseMenu) << "start is not seen";
    ResetDrawList(nullptr);
    DrawTalkScene();
    EXPECT_TRUE(CollectDrawPrims(GetDefaultDrawList()).empty());
    FreeTalkResourceRecorder();
    EXPECT_EQ(GetTalkManager(), nullptr) << "ending the run ends its talk";
}

}  // namespace

namespace {

// The talk with an offline sound device, whose mix plays the talk's voices only as far as the
// test renders it.
class TalkPlayerVoiced : public TalkPlayer {
protected:
    // The global sound state is moved aside and replaced by a fresh one that points to this
    // fixture's device. The device is offline: its mix moves on when PlayMix renders it, so a
    // voice lasts as long as the test wants, however many frames the talk is stepped.
    void SetUp() override
    {
        TalkPlayer::SetUp();
        saved_ = std::move(GetSoundEffectManagerState());
        GetSoundEffectManagerState() = SoundEffectManagerState{};
        device_.InitOffline();
        SoundEffectManagerState& sound = GetSoundEffectManagerState();
        sound.device = &device_;
        sound.volumes[0] = sound.volumes[1] = 10000;
        SetSoundDeviceForTesting(&device_);
        // A voice of one second.
        folder.WriteBytes("se/talk/line.wav",
                          soundfile::WriteWav(1, 44100, 16, soundfile::FloatToPcm(std::vector<float>(44100, 0.5f), 16)));
    }
    // The talk is ended while the device still stands behind its voices. Then the device is taken
    // out of use and the saved state put back, before the member it pointed to is destroyed.
    void TearDown() override
    {
        EndTalk();
        SetSoundDeviceForTesting(nullptr);
        GetSoundEffectManagerState() = std::move(saved_);
        TalkPlayer::TearDown();
    }
    // Plays the mix on for the given number of sample frames.
    void PlayMix(size_t frames)
    {
        // Two values for each sample frame, left and right. The rendered sound is thrown away;
        // only the progress of the voices counts.
        std::vector<float> stereo(frames * 2);
        device_.GetMixer()->RenderFloat(stereo);
    }

    CDSoundDevice device_;
    SoundEffectManagerState saved_;
};

// A talk brings its own music: preparing one stops the game's.
TEST_F(TalkPlayerVoiced, PreparingATalkStopsTheGamesMusic)
{
    folder.Write("Bgm/bgm.txt", "[BGM_001]\r\nIsLoop = 1\r\nFile = title\r\n");
    folder.Write("BattleRes/talk/st_bgm/bgm.txt", "[BGM_120]\r\nFile = talk\r\n");
    folder.WriteBytes("Bgm/title.ogg", soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 22050, 220.0, 0.3f)));
    LoadBgmTable();
    ASSERT_EQ(OpenBgmStream(1), 1);
    StartBgm();
    // Makes sure that music really is playing, as otherwise the check after preparing the talk
    // would pass for nothing.
    ASSERT_EQ(GetBgmState().musicState, 1);
    PrepareTalkManager(0);
    EXPECT_EQ(GetBgmState().musicState, 0);
    EndTalk();
    CloseBgm();
    GetBgmState() = BgmMusicState{};
    // The music table outlives the test, so it is loaded once more without this file.
    std::filesystem::remove(folder.host_path("Bgm/bgm.txt"));
    LoadBgmTable();
}

TEST_F(TalkPlayerVoiced, APageWithAVoiceGoesOnByItselfOnlyOnceTheVoiceHasEnded)
{
    WriteTalkResources();
    folder.Write("BattleRes/talk/script/ab/talk_ab_40_01.txt", "\\@VOICE_PLAY@<0,\"line\",100>Spoken\\kNext\\k");
    // The window hidden by the player, and auto mode: either way the page goes on by itself.
    for (const bool autoMode : {false, true}) {
        SCOPED_TRACE(autoMode ? "auto mode" : "hidden window");
        ASSERT_EQ(StartTalk40(0), 1);
        CTalkManager* talk = GetTalkManager();
        Step(0);
        ASSERT_TRUE(FinishLoad());
        // The last two numbers are the short frame counts of auto mode, small enough to run out in
        // the dozen frames stepped after the voice has ended.
        if (autoMode) talk->flow.SetAutoMode(true, 100, 10, 10);
        else talk->windowHidden = 1;
        for (int i = 0; i < 20 && talk->flow.state != CTalkManager::KeyWait; ++i) Step(0);
        ASSERT_EQ(talk->flow.state, CTalkManager::KeyWait);
        ASSERT_TRUE(talk->sound.voices[0].stream.IsPlaying());
        // Far past the hold and minimum frames, the voice still speaks and the page waits for it.
        for (int i = 0; i < 400; ++i) Step(0);
        // 400 frames are more than the 300 a hidden window waits without a voice, so the voice is
        // what holds the page here.
        EXPECT_EQ(talk->flow.state, CTalkManager::KeyWait);
        EXPECT_TRUE(talk->sound.voices[0].stream.IsPlaying()) << "the voice is not cut off";
        // More than the 44100 sample frames of the voice, so it has surely run to its end.
        PlayMix(50000);
        ASSERT_FALSE(talk->sound.voices[0].stream.IsPlaying());
        // Then the page's hold frames (auto mode's wait with a voice) run out.
        for (int i = 0; i < 12; ++i) Step(0);
        EXPECT_EQ(talk->message.GetLines(), std::vector<std::string>{"Next"}) << "the next page once it ended";
        // Ends this round's talk, so that the next way of going on is tried with a new player and
        // a new voice.
        EndTalk();
    }
}

}  // namespace
