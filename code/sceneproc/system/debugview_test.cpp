/*
 * Exercises the debug view settings from list to file to dialog, and separately the choice of
 * notice lines in the frame overlay. The settings tests share a fixture that gives each one a
 * temporary data folder, default values and a freshly built entry list, since the settings are one
 * global object that would otherwise carry values from test to test. The dialog test sends
 * messages straight to a window it creates itself instead of opening the dialog modally. The
 * overlay test needs none of this and compares texts and positions with a table of cases.
 */
#include "code/sceneproc/system/debugview.h"
#include "code/sceneproc/framework/frameoverlay.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btltables.h"
#include "host/events.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

class DebugView : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("winsave/_keep", "");  // the save layer makes the folder at start
        // Assigning a default object also empties the entries, so the list has to be built after
        // this step.
        GetDebugViewSettings() = DebugViewSettings{};
        InitDebugViewSettings();
    }
    void TearDown() override
    {
        ReleaseDebugViewSettings();
        GetDebugViewSettings() = DebugViewSettings{};
    }
    DebugViewSettings& Settings() { return GetDebugViewSettings(); }
    TempDataFolder folder;
};

}  // namespace

TEST_F(DebugView, FortyFiveEntriesWithRadioGroupSizesOnTheFirstButton)
{
    const std::vector<DEBUG_VIEW_SETTING>& entries = Settings().entries;
    ASSERT_EQ(entries.size(), 45u);
    EXPECT_EQ(entries[0].controlId, 1025);
    // The first 23 check boxes take indexes 0 to 22, so the object view starts at 23. Its six
    // buttons put the hit-box group at 29.
    EXPECT_EQ(entries[23].controlId, 1078);
    EXPECT_EQ(entries[23].groupSize, 6);
    EXPECT_EQ(entries[24].groupSize, 0);
    EXPECT_EQ(entries[29].controlId, 1062);
    EXPECT_EQ(entries[29].groupSize, 3);
    EXPECT_EQ(entries[44].controlId, 1031);
    // Building the list only stores addresses, so the one nonzero default survives it.
    EXPECT_EQ(Settings().chuteType, 1);
}

TEST_F(DebugView, IniRoundTripKeepsEverySettingApart)
{
    Settings().skillLog = 1;
    Settings().skillLog2 = 0;  // both skill-log switches once shared one key
    Settings().hitBoxView = 2;
    Settings().objectView = 5;
    // The default is 1, so reading 0 back shows that the file's value replaced it.
    Settings().chuteType = 0;
    Settings().freePlay = 1;
    ASSERT_TRUE(SaveDebugViewSettings());
    const std::string text = folder.Read("winsave/ViewSetDlg.ini");
    EXPECT_NE(text.find("[Data]"), std::string::npos);
    // The blank before the number is part of the expected file format.
    EXPECT_NE(text.find("m_iViewJudra= 2"), std::string::npos) << text;

    // Wipes the values so that the ones checked below can only come from the file. The entries go
    // too, hence the second build.
    GetDebugViewSettings() = DebugViewSettings{};
    InitDebugViewSettings();
    ASSERT_TRUE(LoadDebugViewSettings());
    EXPECT_EQ(Settings().skillLog, 1);
    EXPECT_EQ(Settings().skillLog2, 0);
    EXPECT_EQ(Settings().hitBoxView, 2);
    EXPECT_EQ(Settings().objectView, 5);
    EXPECT_EQ(Settings().chuteType, 0);
    EXPECT_EQ(Settings().freePlay, 1);
}

TEST_F(DebugView, MissingFileKeepsDefaultsAndMissingKeyReadsZero)
{
    // SetUp wrote only the placeholder file, so there is no ini file yet.
    EXPECT_FALSE(LoadDebugViewSettings());
    EXPECT_EQ(Settings().chuteType, 1);
    folder.Write("winsave/ViewSetDlg.ini", "[Data]\r\nm_bFreePlay= 1\r\n");
    ASSERT_TRUE(LoadDebugViewSettings());
    EXPECT_EQ(Settings().freePlay, 1);
    EXPECT_EQ(Settings().chuteType, 0);  // missing key, also for the one whose start value is 1
}

// The dialog's window, bound to its object through the shared window procedure the way the
// toolkit opens it, fills from the settings; OK or a right click reads, applies and saves.
TEST_F(DebugView, DialogFillsReadsAndSavesOnOkOrRightClick)
{
    struct Case {
        const char* name;
        uint32_t message;
        int32_t command;
        int32_t end;
        bool saved;
    };
    // The right click has no command of its own; its 0 is still packed into the parameter below,
    // but that message is accepted without decoding it.
    const Case cases[] = {
        {"OK", host::WM_COMMAND, CDebugViewSetDlg::kOk, 1, true},
        {"right click", host::WM_RBUTTONUP, 0, 1, true},
        {"cancel", host::WM_COMMAND, CDebugViewSetDlg::kCancel, 0, false},
    };
    RegisterDebugViewSetDlgTemplate();
    const DlgTemplate* dialogTemplate = FindDlgTemplate(CDebugViewSetDlg::kTemplate);
    ASSERT_NE(dialogTemplate, nullptr);
    for (const Case& c : cases) {
        // A folder per case keeps a file saved by one case from being found in the next, which
        // matters for cancel.
        TempDataFolder caseFolder;
        caseFolder.Write("winsave/_keep", "");
        Settings().hitBoxView = 1;
        Settings().debugWords = 1;
        CDebugViewSetDlg dialog;
        CDlgWindow window(*dialogTemplate, nullptr);
        window.SetDialogProc(CWndBaseSharedProc);
        // The last parameter carries the object's address, through which the shared procedure
        // binds it to the window; filling needs that bond.
        window.Send(host::WM_INITDIALOG, 0, reinterpret_cast<intptr_t>(&dialog));
        ASSERT_EQ(dialog.GetWindow(), &window) << c.name;
        EXPECT_TRUE(dialog.IsChecked(1025)) << c.name;
        // The value 1 selects the second button of the group, 1062 + 1.
        EXPECT_TRUE(dialog.IsChecked(1063)) << c.name;
        EXPECT_FALSE(dialog.IsChecked(1062)) << c.name;
        // Moves both controls away from their settings: reading them gives 2 and 0, while cancel
        // must leave 1 and 1.
        window.CheckRadioButton(1062, 1064, 1064);
        window.CheckDlgButton(1025, false);
        EXPECT_EQ(window.Send(c.message, MakeCommandParam(c.command, BN_CLICKED), 0), 1) << c.name;
        EXPECT_TRUE(window.HasEnded()) << c.name;
        EXPECT_EQ(window.GetEndResult(), c.end) << c.name;
        EXPECT_EQ(caseFolder.Exists("winsave/ViewSetDlg.ini"), c.saved) << c.name;
        EXPECT_EQ(Settings().hitBoxView, c.saved ? 2 : 1) << c.name;
        EXPECT_EQ(Settings().debugWords, c.saved ? 0 : 1) << c.name;
        // The battle's mode is global and still holds the 2 from the earlier cases, so checking it
        // after cancel would prove nothing.
        if (c.saved) {
            EXPECT_EQ(BattleHitBoxViewMode(), 2) << c.name;
        }
        DestroyDlgWindow(window);
        EXPECT_EQ(window.GetProp("CPP_CLASS"), nullptr) << "the window is unbound when it ends";
    }
}

TEST(FrameOverlay, NoticeLineChoice)
{
    const std::string hint = "ボタン１を押し続けると、携帯電話やKardoカードのアクセスコードを調べることが出来ます。";
    const std::string offline = "ただいまオフラインとなっており、Kardoを使用してのプレイが出来ません。";
    const std::string closed = "閉店時間になりました。以降のプレイではKardoを使用することはできません。";
    const std::string soon5 = "間もなく閉店時間です。あと5分でKardo受付を終了します。";
    struct Case {
        const char* name;
        FrameOverlayState state;
        std::vector<std::string> texts;
    };
    // The first four cases expect no line although the sixth field is 5. The fifth field switches
    // to the offline text at 121, not at 120. The sixth adds a closing line: 5 gives the
    // five-minute text, -1 the closed text and 0 none.
    const Case cases[] = {
        {"service off", {false, false, 0, 1, 0, 5}, {}},
        {"notices off", {false, false, 1, 0, 0, 5}, {}},
        {"entry lock", {true, false, 1, 1, 0, 5}, {}},
        {"held", {false, true, 1, 1, 0, 5}, {}},
        {"offline counter 120 is still the hint", {false, false, 1, 1, 120, 0}, {hint}},
        {"offline counter 121", {false, false, 1, 1, 121, 0}, {offline}},
        {"closing in 5 minutes", {false, false, 1, 1, 0, 5}, {hint, soon5}},
        {"closed", {false, false, 1, 1, 0, -1}, {hint, closed}},
    };
    for (const Case& c : cases) {
        const std::vector<FrameOverlayLine> lines = ChooseFrameOverlayLines(c.state);
        std::vector<std::string> texts;
        for (const FrameOverlayLine& line : lines) {
            texts.push_back(line.text);
        }
        // Comparing whole vectors checks count and order too, so the hint has to come before the
        // closing line.
        EXPECT_EQ(texts, c.texts) << c.name;
        // Only the two closing cases get here. Their lines stand 36 apart, and each band starts 2
        // above its text.
        if (lines.size() == 2) {
            EXPECT_EQ(lines[0].textY, 580) << c.name;
            EXPECT_EQ(lines[0].bandY, 578) << c.name;
            EXPECT_EQ(lines[1].textY, 616) << c.name;
            EXPECT_EQ(lines[1].bandY, 614) << c.name;
        }
    }
}
