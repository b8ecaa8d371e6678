/*
 * Steps the modal message dialog, the system message queue and the point-gain notice frame by
 * frame and checks what they decide and draw. A scripted reader stands in for the pads: a test
 * fills g_press, the next input step consumes it, and the outcome is read from the dialog's
 * fields, the sound play queue or the glyph quads caught in sink. The reader, strings, sound lists
 * and lock levels are shared state, so the fixture sets them before each test and clears them
 * afterwards. Input tests step through the eight opening frames before they press.
 */
#include "code/scene_sub/scenedlgbase.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/scene_sub/sysmessage.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

// What the scripted pads press on the next input step.
CSceneDlgInput g_press;
// The player mask of each input step, in order, so that a test can check whose pads the dialog
// asked for.
std::vector<int32_t> g_masks;

// Copies only the three outputs and then empties g_press, so a press lasts for one read and can't
// repeat on the next frame.
void SceneDlgScriptedPads(CSceneDlgInput& input)
{
    g_masks.push_back(input.playerMask);
    input.direction = g_press.direction;
    input.confirm = g_press.confirm;
    input.cancel = g_press.cancel;
    g_press = CSceneDlgInput{};
}

class MessageDialog : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        SetSceneDlgInputReader(SceneDlgScriptedPads);
        g_press = CSceneDlgInput{};
        g_masks.clear();
        ClearInputLockLevels();
        CSoundEffect_Manager::RemoveAllLists();
        CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
        // The dialogs play elements 143, 150 and 156 of this list, so 160 empty elements cover
        // every number used.
        for (int i = 0; i < 160; ++i) list->elements.push_back(std::make_unique<CSoundEffect_Element>());
        GetSoundEffectManagerState().playQueue.clear();
        folder.Write("System/str_jp/sysstring.ini",
                     "[STRINGTABLE]\r\nACCEPT=Accept\r\nCANCEL=Cancel\r\nYES_E=Yes\r\nNO_E=No\r\nOK_E=OK\r\n"
                     "SELECT=Select\r\nEN_TIME=Time\r\n");
        LoadSystemStrings();
    }
    void TearDown() override
    {
        FreeSysStrings();
        CSoundEffect_Manager::RemoveAllLists();
        SetSceneDlgInputReader(nullptr);
        ClearInputLockLevels();
        ScreenWidgetTest::TearDown();
    }
    // Empties the queue as it reads it, so each table case sees only its own sounds.
    static std::vector<int32_t> Sounds()
    {
        std::vector<int32_t> out;
        for (const SE_PLAY_REQUEST& r : GetSoundEffectManagerState().playQueue) out.push_back(r.element);
        GetSoundEffectManagerState().playQueue.clear();
        return out;
    }
    // Opens the dialog and steps it through the 8 opening frames.
    static void OpenFully(CSceneMessageDlg& dlg)
    {
        dlg.Open();
        for (int i = 0; i < 8; ++i) dlg.Update();
        ASSERT_EQ(dlg.state, 2);
    }
    static void Step(CSceneMessageDlg& dlg, int confirm, int cancel, int direction)
    {
        g_press.confirm = confirm;
        g_press.cancel = cancel;
        g_press.direction = direction;
        dlg.Update();
    }
    // The limit of 40 frames ends the loop for dialogs that stay open, such as kinds 2 and 4 in
    // the table below.
    static void RunOut(CSceneMessageDlg& dlg)
    {
        for (int i = 0; i < 40 && dlg.state != 0; ++i) dlg.Update();
    }
};

// Each case replays its presses on a fresh dialog, lets it run out and compares the end state.
// State 0 is closed and 2 is open; direction 8 is up and 2 is down. For kind 1 the cursor starts
// on the first choice, id 2: down moves to id 1, down again wraps back, and confirm yields result
// 2 with sounds 150, 150, 156. Kind 3 ignores confirm and closes on cancel with result 1, no
// chosen id and no sound.
TEST_F(MessageDialog, KindsDecideAsTheirTableSays)
{
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<std::array<int, 3>> presses;  // confirm, cancel, direction per frame
        int32_t state, result, chosen;
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        {"kind 0 starts on cancel", 0, {{1, 0, 0}}, 0, 1, 1, {156}},
        {"kind 0 up then confirm", 0, {{0, 0, 8}, {1, 0, 0}}, 0, 2, 2, {150, 156}},
        {"kind 1 cancel picks NO", 1, {{0, 1, 0}}, 0, 1, 1, {143}},
        {"kind 1 confirm picks YES", 1, {{1, 0, 0}}, 0, 2, 2, {156}},
        {"kind 1 up on the first wraps to the last", 1, {{0, 0, 8}, {1, 0, 0}}, 0, 1, 1, {150, 156}},
        {"kind 1 down on the last wraps to the first", 1, {{0, 0, 2}, {0, 0, 2}, {1, 0, 0}}, 0, 2, 2, {150, 150, 156}},
        {"kind 2 cancel does nothing", 2, {{0, 1, 0}}, 2, 0, 0, {}},
        {"kind 3 cancel closes at once", 3, {{1, 0, 0}, {0, 1, 0}}, 0, 1, 0, {}},
        {"kind 4 ignores every button", 4, {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}, 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        CSceneMessageDlg dlg;
        dlg.Setup(c.kind, 0);
        OpenFully(dlg);
        for (const auto& p : c.presses) Step(dlg, p[0], p[1], p[2]);
        RunOut(dlg);
        EXPECT_EQ(dlg.state, c.state) << c.what;
        EXPECT_EQ(dlg.result, c.result) << c.what;
        EXPECT_EQ(dlg.chosenId, c.chosen) << c.what;
        EXPECT_EQ(Sounds(), c.sounds) << c.what;
    }
}

// Close reports 0 while the dialog hasn't been opened and 1 once it has begun to close an open
// one.
TEST_F(MessageDialog, KindFourEndsOnlyByClose)
{
    CSceneMessageDlg dlg;
    dlg.Setup(4, 0);
    EXPECT_EQ(dlg.Close(0), 0) << "not open yet";
    OpenFully(dlg);
    EXPECT_EQ(dlg.Close(0), 1);
    RunOut(dlg);
    EXPECT_EQ(dlg.result, 1);
}

// The default count of 600 doesn't run during the opening frames, so 600 open steps bring it to 0
// with the dialog still open, and the next one confirms. Then come the 8 default hold frames, in
// which frameCounter stays 0, and 8 closing frames, of which the last sets state 0.
TEST_F(MessageDialog, CountDownDecidesHoldsThenCloses)
{
    CSceneMessageDlg dlg;
    dlg.Setup(1, 0);
    dlg.timeout.enabled = 1;
    dlg.inputDelay = 60;
    OpenFully(dlg);
    for (int frame = 1; frame <= 600; ++frame) {
        Step(dlg, frame <= 60 ? 1 : 0, 0, 0);  // the delay ignores the early presses
        ASSERT_EQ(dlg.state, 2) << frame;
    }
    EXPECT_EQ(dlg.timeout.framesLeft, 0);
    dlg.Update();  // the 601st open frame
    EXPECT_EQ(dlg.state, 3);
    EXPECT_EQ(dlg.chosenId, 2) << "the choice under the cursor";
    for (int i = 0; i < 8; ++i) {
        dlg.Update();
        EXPECT_EQ(dlg.frameCounter, 0) << "held frame " << i;
    }
    for (int i = 0; i < 7; ++i) dlg.Update();
    EXPECT_EQ(dlg.state, 3);
    dlg.Update();
    EXPECT_EQ(dlg.state, 0);
    EXPECT_EQ(dlg.result, 2);
}

// The dialog is never opened here: visible alone drives the ramp. The first step gives 31, an
// eighth of 255 cut down, and the first step back gives 255 - 31 = 224. exposedAlpha doesn't ramp
// down but drops to 0 at once.
TEST_F(MessageDialog, TextAlphaRampsInAnyState)
{
    CSceneMessageDlg dlg;
    dlg.Setup(4, 0);
    dlg.visible = 1;
    dlg.Update();
    EXPECT_EQ(dlg.textAlpha, 31);
    for (int i = 0; i < 10; ++i) dlg.Update();
    EXPECT_EQ(dlg.textAlpha, 255);
    EXPECT_EQ(dlg.exposedAlpha, 255);
    dlg.visible = 0;
    dlg.Update();
    EXPECT_EQ(dlg.textAlpha, 224);
    EXPECT_EQ(dlg.exposedAlpha, 0);
}

// Only the dialog whose level equals the current lock level counts framesAtTop. Reset gives up the
// level of the upper dialog, which puts the lock back to 1 and lets the lower one count again.
TEST_F(MessageDialog, InputLevelsDecideWhoCountsFramesAtTop)
{
    CSceneMessageDlg low, high;
    low.Setup(4, 0);
    high.Setup(4, 0);
    low.PushInputLevel(1);
    high.PushInputLevel(2);
    EXPECT_EQ(GetInputLockLevel(), 2);
    low.Update();
    high.Update();
    EXPECT_EQ(low.framesAtTop, 0);
    EXPECT_EQ(high.framesAtTop, 1);
    high.Reset();
    EXPECT_EQ(GetInputLockLevel(), 1);
    EXPECT_EQ(high.inputLevel, -1);
    low.Update();
    EXPECT_EQ(low.framesAtTop, 1);
}

TEST_F(MessageDialog, TextsLinesAndKeyGuide)
{
    CSceneMessageDlg dlg;
    dlg.Setup(4, 0);
    dlg.SetMessageText("one\r\n\r\ntwo", 0);
    // The empty line between the two texts is dropped, so "two" has index 1.
    ASSERT_EQ(dlg.lines.Count(), 2);
    EXPECT_STREQ(dlg.lines.At(1)->text.get(), "two");

    const std::string longText(300, 'k');
    dlg.SetKeyGuideText(longText.c_str());
    EXPECT_EQ(std::strlen(dlg.keyGuideText), 255u) << "cut to the field";

    char line[512];
    const struct {
        int32_t kind;
        const char* expected;
    } guides[] = {{0, "%DPAD_V%Select %OK%Accept %CANCEL%Cancel"}, {2, ""}, {3, "%DPAD_V%Select %OK%Accept"}, {4, ""},
                  {5, "%OK%Accept %CANCEL%Cancel "}};
    for (const auto& g : guides) {
        // Setup on the same dialog must also discard the long guide text set above, or kinds 2 and
        // 4 wouldn't give an empty line.
        dlg.Setup(g.kind, 0);
        dlg.BuildKeyGuideLine(line, sizeof line);
        EXPECT_STREQ(line, g.expected) << g.kind;
    }
    dlg.SetInputOption(0, 3);
    dlg.SetInputOption(0, 1);
    // Player bits add up: 1 << 3 and 1 << 1 make 8 + 2 = 10, without the default mask's bit 0. A
    // player bit of -1 clears the mask.
    EXPECT_EQ(dlg.playerMask, 10);
    dlg.SetInputOption(2, -1);
    EXPECT_EQ(dlg.playerMask, 0);
}

// Ten glyphs of 10 pixels plus 64 make a window 164 wide, centred on x 640.
TEST_F(MessageDialog, FittedWindowIsTextPlus64)
{
    CSceneMessageDlg dlg;
    dlg.Setup(4, 1);
    dlg.AddLine("ABCDEFGHIJ", 0);  // 100 pixels
    dlg.visible = 1;
    for (int i = 0; i < 9; ++i) dlg.Update();
    ASSERT_EQ(dlg.textAlpha, 255);
    dlg.Draw();
    // The balloon's left column stands 32 left of the window's left edge: 640 - 164 / 2 - 32.
    bool found = false;
    for (const BMGlyphQuad& q : sink.quads)
        if (q.srcX == 368 && q.x == 526) found = true;
    EXPECT_TRUE(found);
}

TEST_F(MessageDialog, TagsOfLinesAndKeyGuideDrawAsButtonIcons)
{
    CSceneMessageDlg dlg;
    dlg.Setup(4, 0);
    dlg.AddLine("Press %OK% to go on", 0);
    dlg.SetKeyGuideText("%DPAD_V%Select %CANCEL%Back");
    dlg.visible = 1;
    for (int i = 0; i < 9; ++i) dlg.Update();
    dlg.Draw();
    // Icon 5 for the line's "%OK%", 2 and 4 for the guide's "%DPAD_V%" and "%CANCEL%".
    std::vector<int> icons;
    for (const BMGlyphQuad& q : sink.quads) {
        // Other sheets may use the same source rectangle, so the texture is compared first.
        if (q.texture != GetKeyGuideButtonSheet()) continue;
        for (int icon : {2, 4, 5}) {
            const ButtonIconRect r = GetButtonIconRect(icon);
            if (q.srcX == r.srcX && q.srcY == r.srcY && q.width == r.width) icons.push_back(icon);
        }
    }
    // Sorted because the test checks which icons appear, not the order they are drawn in.
    std::sort(icons.begin(), icons.end());
    EXPECT_EQ(icons, (std::vector<int>{2, 4, 5}));
}

// 600 frames is above the five-second limit of 300, so the number is plain white. 250 and 256 are
// both below it but fall in different phases of the blink, hence two shades of red.
TEST_F(MessageDialog, CountDownNumberBlinksInTheLastFiveSeconds)
{
    const struct {
        int32_t framesLeft;
        uint32_t numberColour;
    } cases[] = {{600, 0xFFFFFFFFu}, {250, 0xFFFFD0D0u}, {256, 0xFFFF0000u}};
    for (const auto& c : cases) {
        CSceneMessageDlg dlg;
        dlg.Setup(4, 2);
        dlg.AddLine("ABCDEFGHIJ", 0);
        dlg.visible = 1;
        // Set directly, so that Draw alone is tested, with full opacity and the exact framesLeft
        // of the case.
        dlg.textAlpha = 255;
        dlg.timeout.enabled = 1;
        dlg.timeout.framesLeft = c.framesLeft;
        sink.quads.clear();
        dlg.Draw();
        int numberGlyphs = 0;
        for (const BMGlyphQuad& q : sink.quads)
            if (q.texture == nullptr && q.color == c.numberColour && q.layer == 1000) ++numberGlyphs;
        EXPECT_GE(numberGlyphs, 1) << c.framesLeft;
        // The line stands centred: 100 pixels wide at x 590.
        bool centred = false;
        for (const BMGlyphQuad& q : sink.quads)
            if (q.x == 590 && q.layer == 1000) centred = true;
        EXPECT_TRUE(centred) << c.framesLeft;
    }
}

// Message 0 starts on the negative choice, id 1, so the script moves up before it confirms. After
// the closing frames the queue goes on to kind 1 in the same dialog. Closing that wait leaves busy
// at 1, while the negative answer to message 8 sets it to 0.
TEST_F(MessageDialog, SystemMessageChainFollowsItsKinds)
{
    SystemMessageQueue& queue = GetSystemMessageQueue();
    queue.texts = {"question", "notice"};  // the others are missing: empty lines
    queue.busy = 1;
    ShowSystemMessage(0);
    CSceneMessageDlg& dlg = GetSystemMessageDialog();
    EXPECT_EQ(dlg.choices.At(dlg.cursorIndex)->id, 1);
    for (int i = 0; i < 8; ++i) UpdateSystemMessageQueue();
    g_press.direction = 8;
    UpdateSystemMessageQueue();
    g_press.confirm = 1;
    UpdateSystemMessageQueue();
    for (int i = 0; i < 8; ++i) UpdateSystemMessageQueue();
    EXPECT_EQ(queue.currentKind, 1) << "the positive answer shows the wait";
    EXPECT_EQ(dlg.playerMask, 0) << "a wait without input";
    ASSERT_EQ(dlg.lines.Count(), 0) << "message 2 is missing: no line";
    dlg.Close(1);
    UpdateSystemMessageQueue();
    EXPECT_EQ(queue.queuedKind, kSystemMessageNone);
    EXPECT_EQ(queue.busy, 1);

    queue.busy = 1;
    ShowSystemMessage(8);
    for (int i = 0; i < 8; ++i) UpdateSystemMessageQueue();
    dlg.Close(1);  // result 1: the negative answer
    UpdateSystemMessageQueue();
    EXPECT_EQ(queue.busy, 0);
    EXPECT_EQ(queue.currentKind, 8);
    // Message 8 reads all four players' pads: bits 0 to 3 make 0xF.
    EXPECT_EQ(g_masks.back(), 0xF);
    // The queue and its dialog outlive the test, so both are put back for the next one.
    queue = SystemMessageQueue{};
    dlg.Reset();
}

// Without a loaded text the built-in wording is used. A loaded file gives the words before the
// number on its first line and those after it on its second; with one line nothing follows the
// number. Showing the notice sets the pending points to 0, which is why the last case reads
// "only0".
TEST_F(MessageDialog, PointGainNotice)
{
    FreeIpPlusDialogText();
    PendingPoints() = 12345;
    ShowPointGainNotice();
    EXPECT_STREQ(GetPointGainMessage(), "Gained 12,345.");
    EXPECT_EQ(PendingPoints(), 0);
    EXPECT_EQ(GetPointGainDialog().choices.Count(), 1);
    EXPECT_EQ(GetPointGainDialog().playerMask, 0xF);

    folder.Write("System/str_jp/IpPlusDialog.csv", "You got \r\n points!\r\n");
    ASSERT_TRUE(LoadIpPlusDialogText());
    PendingPoints() = 7;
    ShowPointGainNotice();
    EXPECT_STREQ(GetPointGainMessage(), "You got 7 points!");
    folder.Write("System/str_jp/IpPlusDialog.csv", "only\r\n");
    ASSERT_TRUE(LoadIpPlusDialogText());
    ShowPointGainNotice();
    EXPECT_STREQ(GetPointGainMessage(), "only0");
    FreeIpPlusDialogText();
    GetPointGainDialog().Reset();
}

}  // namespace
