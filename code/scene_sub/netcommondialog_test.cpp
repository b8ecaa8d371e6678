#include "code/scene_sub/netcommondialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "code/scene_sub/scenedlgbase.h"

namespace {

bool g_confirm = false;
// A confirm on every pad; a window reads only the pads of its mask, as from the real pads.
void ScriptedPads(CSceneDlgInput& input)
{
    input.confirm = g_confirm && (input.playerMask & 0xF) != 0 ? 1 : 0;
}

// Rows 0..12 of a hand-written table; row 12 is a notice, row 5 has an empty first line.
const char kTable[] =
    "0,eDlgType_Ok,KEY_TEXT_OK,zero,\r\n"
    "0,eDlgType_YesNo,KEY_TEXT_SEARCH_NO_HIT_NO_OK,one a,one b\r\n"
    "1,eDlgType_OkCancel,KEY_TEXT_WHATEVER,two\r\n"
    "0,eDlgType_Unknown,KEY_TEXT_NONE,three,\r\n"
    "0,eDlgType_Manual,,four\r\n"
    "0,eDlgType_Ok,,,five b\r\n"
    "0\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "0,eDlgType_NoMenu,KEY_TEXT_NONE,twelve\r\n";

std::string KeyTable()
{
    std::string text;
    for (int i = 0; i < kNetworkDialogKeyRows; ++i) text += "key" + std::to_string(i) + "\r\n";
    return text;
}

struct NetworkDialogTest : ::testing::Test {
    void SetUp() override
    {
        SetSceneDlgInputReader(ScriptedPads);
        g_confirm = false;
        ResetNetworkDialogState();
        ParseNetworkDialogTable(kTable, std::strlen(kTable));
        const std::string keys = KeyTable();
        ParseNetworkDialogKeyTable(keys.c_str(), keys.size());
    }
    void TearDown() override
    {
        ResetNetworkDialogState();
        ClearNetworkDialogTable();
        ClearNetworkDialogKeyTable();
        SetSceneDlgInputReader(nullptr);
    }
    static CSceneMessageDlg& Window() { return *GetNetworkCommonDialog().wrapper.window; }
};

}  // namespace

TEST_F(NetworkDialogTest, RowsGiveTypeLinesAndKeyGuide)
{
    struct Case {
        int32_t number, type, windowKind, lines, keyKind;
        const char* keyGuide;
    };
    const Case cases[] = {
        {0, 0, 2, 1, 4, "key4"},   {1, 2, 1, 2, 16, "key16"}, {2, 3, 0, 1, -1, ""}, {3, 3, 0, 1, -1, ""},
        {4, 5, 5, 1, -1, ""},      {5, 0, 2, 0, -1, ""},      {6, 3, 0, 0, -1, ""}, {12, 4, 4, 1, -1, ""},
        // A number without a row: an empty OK dialog the player can dismiss.
        {300, 0, 2, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ShowNetworkDialog(c.number, 200, 0), 1);
        const CNetworkCommonDialog& d = GetNetworkCommonDialog();
        EXPECT_EQ(d.wrapper.type, c.type);
        EXPECT_EQ(Window().kind, c.windowKind);
        EXPECT_EQ(Window().lines.Count(), c.lines);
        EXPECT_EQ(d.keyKind, c.keyKind);
        EXPECT_STREQ(Window().keyGuideText, c.keyGuide);
        EXPECT_EQ(Window().layer, 200);
        EXPECT_TRUE(IsNetworkDialogActive());
    }
    // Row 2 starts on choice id 1 (cancel) of its two choices.
    ShowNetworkDialog(2, 0, 0);
    EXPECT_EQ(Window().choices.At(Window().cursorIndex)->id, 1);
}

TEST_F(NetworkDialogTest, SerialsAndReopening)
{
    const uint16_t first = ShowNetworkDialog(12, 200, 0);
    EXPECT_EQ(first, 1);
    for (int i = 0; i < 3; ++i) UpdateNetworkDialog();
    const CSceneMessageDlg* window = &Window();
    // Opening the open number again changes nothing and keeps its fade.
    EXPECT_EQ(ShowNetworkDialog(12, 200, 0), first);
    EXPECT_EQ(&Window(), window);
    EXPECT_EQ(GetNetworkCommonDialog().wrapper.shownFrames, 3);

    EXPECT_EQ(ShowNetworkDialogText(0, "hello", -1, 0, 10), 2);
    EXPECT_EQ(ShowNetworkDialogText(0, "again", -1, 0, 10), 3);
    EXPECT_TRUE(IsNetworkDialogSerial(3));
    EXPECT_FALSE(IsNetworkDialogSerial(2));
    EXPECT_FALSE(IsNetworkDialogSerial(0));
    EXPECT_EQ(ShowNetworkDialog(12, 200, 0), 1);
    CloseNetworkDialog();
    EXPECT_TRUE(IsNetworkDialogSerial(1));  // closing keeps the serial
    EXPECT_FALSE(UpdateNetworkDialog());
}

TEST_F(NetworkDialogTest, PlayerDismissesAndOwnerCloses)
{
    ShowNetworkDialog(0, 0, 0);
    int frames = 0;
    while (!IsNetworkDialogFullyOpen() && frames < 100) {
        UpdateNetworkDialog();
        ++frames;
    }
    EXPECT_TRUE(IsNetworkDialogFullyOpen());
    g_confirm = true;
    while (UpdateNetworkDialog() && frames < 200) ++frames;
    EXPECT_FALSE(IsNetworkDialogActive());
    EXPECT_LT(frames, 200);

    g_confirm = false;
    ShowNetworkDialog(12, 0, 0);
    EXPECT_FALSE(CloseNetworkDialogWindow());  // still fading in
    for (int i = 0; i < 10; ++i) UpdateNetworkDialog();
    EXPECT_TRUE(CloseNetworkDialogWindow());
    frames = 0;
    while (UpdateNetworkDialog() && frames < 100) ++frames;
    EXPECT_LT(frames, 100);
}

TEST_F(NetworkDialogTest, NoticeStaysForTheGivenFrames)
{
    ShowNetworkDialog(12, 0, 0);
    int shown = 0;
    while (true) {
        UpdateNetworkDialog();
        if (!CloseNetworkNoticeAfter(60)) break;
        ++shown;
        ASSERT_LT(shown, 200);
    }
    EXPECT_GE(shown, 60);
    EXPECT_LT(shown, 80);
    EXPECT_EQ(GetNetworkCommonDialog().messageNumber, 0);
    EXPECT_FALSE(CloseNetworkNoticeAfter(60));

    // A notice whose time is over before its window has faded in still closes once it is shown
    // (a download that ends at once must not leave its notice hanging).
    ShowNetworkDialog(12, 0, 0);
    shown = 0;
    while (true) {
        UpdateNetworkDialog();
        if (!CloseNetworkNoticeAfter(1)) break;
        ASSERT_LT(++shown, 100);
    }
    EXPECT_FALSE(IsNetworkDialogActive());
}

TEST_F(NetworkDialogTest, MissingFileKeepsTheTexts)
{
    EXPECT_FALSE(LoadNetworkDialogTable());
    EXPECT_FALSE(LoadNetworkDialogKeyTable());
    EXPECT_EQ(GetNetworkCommonDialog().table[1][3], "one a");
    EXPECT_EQ(GetNetworkCommonDialog().keyTable[24], "key24");
}

// The side panel fades in by 10 a frame, stays for its show time and fades out the same way; a
// negative show time holds it until it is asked to close.
TEST_F(NetworkDialogTest, TheSidePanelOpensStaysAndClosesByTens)
{
    CCompatibleDialog& w = GetNetworkCommonDialog().wrapper;
    auto open = [&w](int32_t showTime) {
        w.modeInUse = 1;
        w.active = 1;
        w.sidePanel = NetworkDialogSidePanel{};
        w.sidePanel.state = 1;
        w.sidePanel.showTime = showTime;
    };
    auto framesWhileOpen = [] {
        int32_t frames = 0;
        while (UpdateNetworkDialog() && frames < 1000) ++frames;
        return frames;
    };
    open(5);
    for (int i = 0; i < 9; ++i) UpdateNetworkDialog();
    EXPECT_FALSE(IsNetworkDialogFullyOpen());
    UpdateNetworkDialog();
    EXPECT_EQ(w.sidePanel.size, 100);
    EXPECT_TRUE(IsNetworkDialogFullyOpen());
    // Five frames shown, ten closing; the frame that reaches 0 still counts as open.
    EXPECT_EQ(framesWhileOpen(), 15);
    EXPECT_EQ(w.sidePanel.closed, 1);
    EXPECT_EQ(w.active, 0);

    open(-1);
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(UpdateNetworkDialog());
    EXPECT_EQ(w.sidePanel.state, 2) << "held";
    EXPECT_TRUE(CloseNetworkDialogWindow());
    EXPECT_TRUE(IsNetworkDialogClosing());
    EXPECT_EQ(w.sidePanel.state, 3);
    EXPECT_EQ(framesWhileOpen(), 10);
    CloseNetworkDialog();
}
