// The single-player menu's grid walk, the hand-over to the light select, and a start without its
// text tables (the loader still ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>
#include <thread>

#include "code/playerresult/unlockavail.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/charaselect/charaselectlite.h"
#include "code/scene/ending/endingbook.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/single/singlecharavoice.h"
#include "code/scene/single/singlemenu.h"
#include "code/scene/single/singlerecords.h"
#include "code/scene_sub/padselect.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// The points balloon shows one, two or three digits (left hundreds, centre tens, right ones); an
// amount above 999 shows 999 and a negative one 0.
TEST(SinglePointBalloon, ShowsTheDigitsTheAmountNeeds)
{
    const struct {
        int64_t amount;
        std::array<int32_t, 3> value;
        std::array<bool, 3> shown;
    } cases[] = {
        {0, {0, 0, 0}, {false, false, true}},
        {7, {0, 0, 7}, {false, false, true}},
        {40, {0, 4, 0}, {false, true, true}},
        {305, {3, 0, 5}, {true, true, true}},
        {123456, {9, 9, 9}, {true, true, true}},
        {-5, {0, 0, 0}, {false, false, true}},
    };
    for (const auto& c : cases) {
        const SingleBalloonDigits d = SingleBalloonDigitsOf(c.amount);
        EXPECT_EQ(d.value, c.value) << c.amount;
        EXPECT_EQ(d.shown, c.shown) << c.amount;
    }
}

TEST(SingleMenuGrid, NeighboursWrapWithinRowsAndColumns)
{
    const std::vector<SingleGridEntry> grid = BuildSingleGrid();
    ASSERT_EQ(grid.size(), size_t(kSingleGridEntries));
    const struct {
        int32_t entry, left, right, up, down;
    } cases[] = {
        {0, 6, 1, 21, 7},
        {6, 5, 0, 27, 13},
        {10, 9, 11, 3, 17},
        {27, 26, 21, 20, 6},
    };
    for (const auto& c : cases) {
        const auto& n = grid[size_t(c.entry)].neighbour;
        EXPECT_EQ(n[0], c.left) << c.entry;
        EXPECT_EQ(n[1], c.right) << c.entry;
        EXPECT_EQ(n[2], c.up) << c.entry;
        EXPECT_EQ(n[3], c.down) << c.entry;
    }
    for (const SingleGridEntry& e : grid)
        for (int32_t n : e.neighbour) EXPECT_TRUE(n >= 0 && n < kSingleGridEntries);
}

std::vector<uint8_t> SingleMenuBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The mode list table: top items and their groups' sub-items in reading order; reading ends at an
// empty first cell, a row without its last column, or after row 12; rows naming a place outside
// the list or a negative strip are dropped.
TEST(SingleMenuModeList, TableReadsTopItemsAndGroups)
{
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    const SingleModeListTable mixed = ParseSingleModeListTable(
        SingleMenuBytes("h\r\na,0,,2,7\r\nb,-1,,5,1\r\nc,-1,,6,2\r\nd,1,,3,9\r\ne,-1,,4\r\nf,2,,1,1\r\n"));
    ASSERT_EQ(mixed.rows.size(), 4u);
    const int32_t positions[] = {0, -1, -1, 1}, values[] = {7, 1, 2, 9};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mixed.rows[i].position, positions[i]) << i;
        EXPECT_EQ(mixed.rows[i].value, values[i]) << i;
    }
    EXPECT_EQ(mixed.top, (Pairs{{2, 1}, {3, 4}}));
    EXPECT_EQ(mixed.groups[1], (Pairs{{5, 2}, {6, 3}})) << "sub-items belong to the group of the top items before them";
    EXPECT_TRUE(mixed.groups[0].empty());

    const struct {
        const char* text;
        size_t rows;
        Pairs top;
    } cases[] = {
        {"", 0, {}},
        {"h\r\na,0,,0,0\r\n,1,,1,1\r\nc,1,,1,1\r\n", 1, {{0, 1}}},     // empty first cell ends it
        {"h\r\na,9,,0,0\r\nb,0,,-3,0\r\nc,0,,4,0\r\n", 1, {{4, 3}}},   // corrupt rows dropped
        {"h\r\na,2,,0,0\r\n", 0, {{0, 1}}},                                // place without its top item
        {"h\r\n\x01\x02,0\r\n", 0, {}},                                   // garbage
    };
    for (const auto& c : cases) {
        const SingleModeListTable t = ParseSingleModeListTable(SingleMenuBytes(c.text));
        EXPECT_EQ(t.rows.size(), c.rows) << c.text;
        EXPECT_EQ(t.top, c.top) << c.text;
    }
    std::string many = "h\r\n";
    for (int r = 0; r < 14; ++r) many += "x,-1,,0,0\r\n";
    const SingleModeListTable capped = ParseSingleModeListTable(SingleMenuBytes(many));
    EXPECT_EQ(capped.rows.size(), 12u) << "rows 1..12 only";
    EXPECT_EQ(capped.groups[0].size(), size_t(kSingleModeItems)) << "at most six sub-items per group";
}

// The grid file: offsets from the screen centre, neighbours as written (0 when missing), the icon
// text without its comment; reading stops at the first missing section, and sections past the 28
// characters are ignored.
TEST(SingleMenuGrid, AnimationTableGivesCellsAndNeighbours)
{
    std::string text =
        "[000]\r\nicon=sp_icon00 // strip\r\nicon_animation_allpattern=3\r\nposition_x=-100\r\nposition_y=40\r\n"
        "delay=8\r\ncursor_left_icon=1\r\ncursor_right_icon=1\r\ncursor_up_icon=-1\r\ncursor_down_icon=40\r\n"
        "[001]\r\nposition_x=100\r\n"
        "[003]\r\nicon=after_the_gap\r\n";
    CIniFile ini;
    ASSERT_TRUE(ini.LoadFromMemory(text.c_str()));
    std::vector<SingleGridEntry> grid = ReadSingleAnimGrid(ini);
    ASSERT_EQ(grid.size(), 2u) << "a missing section ends the table";
    EXPECT_EQ(grid[0].icon, "sp_icon00");
    EXPECT_EQ(grid[0].frameCount, 3);
    EXPECT_EQ(grid[0].duration, 8);
    EXPECT_EQ(grid[0].x, 540);
    EXPECT_EQ(grid[0].y, 400);
    EXPECT_EQ(grid[0].neighbour, (std::array<int32_t, 4>{1, 1, -1, 40}));
    EXPECT_EQ(grid[1].x, 740);
    EXPECT_EQ(grid[1].y, 360);
    EXPECT_EQ(grid[1].frameCount, 5);
    EXPECT_EQ(grid[1].neighbour, (std::array<int32_t, 4>{0, 0, 0, 0}));

    text.clear();
    for (int i = 0; i < 30; ++i) text += "[" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + "]\r\nposition_x=1\r\n";
    CIniFile many;
    ASSERT_TRUE(many.LoadFromMemory(text.c_str()));
    EXPECT_EQ(ReadSingleAnimGrid(many).size(), size_t(kSingleGridEntries)) << "entries past the 28 characters";
}

// An icon's frame names: the plain or the "h" pattern; a '%' from the grid file stays a plain
// character of the name instead of taking part in the number format.
TEST(SingleMenuGrid, IconPatternsKeepTheBaseNameLiteral)
{
    char name[64];
    const std::string plain = SingleIconPattern("sp_icon03", true);
    std::snprintf(name, sizeof name, plain.c_str(), 2);
    EXPECT_STREQ(name, "sp_icon03_002");
    const std::string hidden = SingleIconPattern("sp_icon03", false);
    std::snprintf(name, sizeof name, hidden.c_str(), 0);
    EXPECT_STREQ(name, "sp_icon03_000h");
    const std::string odd = SingleIconPattern("a%s%n", true);
    std::snprintf(name, sizeof name, odd.c_str(), 1);
    EXPECT_STREQ(name, "a%s%n_001");
}

class SingleMenuScene : public PadLayerTest {
protected:
    // Runs the menu's frames until its tables have loaded (at most 2000 frames).
    void RunUntilLoaded()
    {
        for (int i = 0; i < 2000 && (GetSingleMenu() == nullptr || GetSingleMenu()->state < 2); ++i) {
            Frame();
            SingleMenuProc();
            ResetDrawList(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void TearDown() override
    {
        SingleMenuRelease();
        ResetDrawList(nullptr);
        GetSceneState() = SceneState{};
        GetBtlStatus().Reset();
        CPadSelect::Instance().padOfSide[0] = 0;
        CPadSelect::Instance().padOfSide[1] = 1;
    }
    TempDataFolder folder_;
};

TEST_F(SingleMenuScene, BattleSetupGoesToSideZeroWhenTheSideHasNoPad)
{
    GetBtlStatus().localSide = 1;
    CPadSelect::Instance().padOfSide[1] = -1;
    StartSingleBattleSetup(5, 2);
    const CCharaSelectLite& lite = GetCharaSelectLite();
    EXPECT_EQ(lite.side, 0);
    EXPECT_EQ(lite.choice[0].chara, 5);
    EXPECT_EQ(lite.pad[0], 0);
    EXPECT_EQ(lite.modeIndex, 2);
    EXPECT_EQ(GetSceneState().sceneId, 42);
    EXPECT_EQ(GetSceneState().entryParameter, 1);

    CPadSelect::Instance().padOfSide[1] = 3;
    StartSingleBattleSetup(7, 0);
    EXPECT_EQ(GetCharaSelectLite().side, 1);
    EXPECT_EQ(GetCharaSelectLite().pad[1], 3);
    EXPECT_EQ(GetCharaSelectLite().choice[1].chara, 7);
}

TEST_F(SingleMenuScene, MissingTablesStillEndTheLoading)
{
    // An empty data folder: none of the three tables exists.
    ASSERT_TRUE(InitializeInputDevices(nullptr));
    GetSceneState().sceneId = kSingleMenuSceneId;
    GetSceneState().entryParameter = 1;
    RunUntilLoaded();
    ASSERT_NE(GetSingleMenu(), nullptr);
    EXPECT_GE(GetSingleMenu()->state, 2);
    EXPECT_TRUE(GetSingleMenu()->modeText.empty());
    SingleMenuRelease();
    EXPECT_EQ(GetSingleMenu(), nullptr);
}

TEST_F(SingleMenuScene, EntryWithTheModeBitReopensTheModePageAsLeft)
{
    ASSERT_TRUE(InitializeInputDevices(nullptr));
    SingleMenuSelection& saved = GetSingleMenuSelection();
    saved = SingleMenuSelection{3, 2, 0, 2, 0};
    GetSceneState().sceneId = kSingleMenuSceneId;
    GetSceneState().entryParameter = 0x11;
    RunUntilLoaded();
    ASSERT_NE(GetSingleMenu(), nullptr);
    const CSingleMenuCS& menu = *GetSingleMenu();
    EXPECT_EQ(menu.page, kSinglePageMode);
    EXPECT_EQ(menu.modeIndex, 3);
    EXPECT_EQ(menu.chosenChara, 2);
    EXPECT_EQ(menu.gridCursor, 2);
    EXPECT_EQ(menu.transition, 6) << "the grid is already hidden";
    EXPECT_EQ(menu.iconAlpha, 0);
    EXPECT_EQ(menu.recordsAlpha, 255) << "the records panel stands beside the modes";
    saved = SingleMenuSelection{};
}

// The records panel comes in over the 10 frames of the mode list's slide-in and goes over the 5 of
// its slide-out, ending exactly at full and at none.
TEST(SingleMenuModeList, RecordsPanelFollowsTheChangeOfPage)
{
    CSingleMenuCS menu;
    menu.transition = 2;
    std::vector<int32_t> in;
    for (menu.transitionFrames = 0; menu.transitionFrames < 10; ++menu.transitionFrames) {
        StepSinglePageAlphas(menu);
        in.push_back(menu.recordsAlpha);
    }
    EXPECT_EQ(in, (std::vector<int32_t>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    menu.transition = 4;
    std::vector<int32_t> out;
    for (menu.transitionFrames = 0; menu.transitionFrames < 5; ++menu.transitionFrames) {
        StepSinglePageAlphas(menu);
        out.push_back(menu.recordsAlpha);
    }
    EXPECT_EQ(out, (std::vector<int32_t>{204, 153, 102, 51, 0}));
    menu.transition = 6;
    StepSinglePageAlphas(menu);
    EXPECT_EQ(menu.recordsAlpha, 0) << "still while idle";
}

}  // namespace

namespace {

TEST(SingleUnlockMarkers, RowTwentyFourNamesTheCharactersWithoutAClearWhileTheSecretOneIsLocked)
{
    // Row 24 (character 23) names characters 1, 2 and 5; row 2 is read but not consulted here.
    std::string text = "-\r\n";
    for (int r = 0; r < 28; ++r) {
        text += "c" + std::to_string(r);
        for (int c = 0; c < 28; ++c) text += (r == 23 && (c == 1 || c == 2 || c == 5)) || (r == 1 && c == 3) ? ",1" : ",0";
        text += "\r\n";
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const auto table = ParseCharaUnlockTable(bytes);
    ResetCharaClearCounts();  // no character has cleared yet
    EXPECT_EQ(table[23][2], 1);
    EXPECT_EQ(table[1][3], 1);
    EXPECT_EQ(table[23][3], 0);
    EXPECT_EQ(UnlockMarkerEntries(table), (std::vector<int32_t>{1, 2, 5}));
    SetCharaClearCount(2, 1);  // character 2 has cleared: no marker
    EXPECT_EQ(UnlockMarkerEntries(table), (std::vector<int32_t>{1, 5}));
    // The markers follow the secret character's play condition, read from the save's cleared-run
    // counters: seven of the eight condition characters (character 0 among them) leave it locked,
    // the eighth opens it.
    CSystemSaveData& save = GetSystemSaveData();
    const std::vector<uint8_t> savedBytes(save.bytes.begin(), save.bytes.end());
    UnlockDataSources sources;
    sources.charaClearCount = [](int32_t chara) { return GetSystemSaveData().ClearedRunCount(chara); };
    SetUnlockDataSources(sources);
    for (int32_t c : {0, 1, 2, 4, 7, 8, 10}) save.CountUnlockCondition(c);
    EXPECT_EQ(UnlockMarkerEntries(table), (std::vector<int32_t>{1, 5})) << "still locked";
    save.CountUnlockCondition(15);
    EXPECT_TRUE(UnlockMarkerEntries(table).empty()) << "open: nothing left to mark";
    SetUnlockDataSources({});
    std::copy(savedBytes.begin(), savedBytes.end(), save.bytes.begin());
    ResetCharaClearCounts();
    // A short or missing table reads 0.
    EXPECT_TRUE(UnlockMarkerEntries(ParseCharaUnlockTable({})).empty());
}

TEST(SingleRecords, LinesForRecordsAndForNone)
{
    const struct {
        uint64_t value;
        const char* text;
    } numbers[] = {{1234567, "1,234,567"}, {5, "5"}, {1000, "1,000"}, {999, "999"}, {0, "0"},
                   {18446744073709551615ull, "18,446,744,073,709,551,615"}};
    for (const auto& n : numbers) EXPECT_EQ(FormatGroupedNumber(n.value), n.text);
    EXPECT_EQ(FormatRecordTime(3600 + 61), "01'01\"01");
    EXPECT_EQ(FormatRecordTime(360000), "100'00\"00");
    EXPECT_EQ(FormatRecordTime(360001), "99'59\"99");

    const SingleRecordTexts texts{"Not cleared", "Cleared", "Best", "win", "wins"};
    SingleCharaRecord none;
    auto lines = BuildSingleRecordLines(none, texts);
    EXPECT_EQ(lines[0], "Not cleared");
    EXPECT_EQ(lines[1], "Best ----");
    EXPECT_EQ(lines[2], "Best --'--\"--");
    EXPECT_EQ(lines[3], "Best -----");
    EXPECT_EQ(lines[4], "0/0(0%)");

    SingleCharaRecord some{1234567, 7262, 1, 2, 1, 1, 3, 12};
    lines = BuildSingleRecordLines(some, texts);
    EXPECT_EQ(lines[0], "Cleared");
    EXPECT_EQ(lines[1], "Best 1,234,567");
    EXPECT_EQ(lines[2], "Best 02'01\"03");
    EXPECT_EQ(lines[3], "Best 1 win");
    EXPECT_EQ(lines[4], "3/12(25%)");
    some.survivalCount = 4;
    EXPECT_EQ(BuildSingleRecordLines(some, texts)[3], "Best 4 wins");
    some.survivalCount = 0;
    EXPECT_EQ(BuildSingleRecordLines(some, texts)[3], "Best 0 wins") << "played without a win";
    some.score = 0;
    EXPECT_EQ(BuildSingleRecordLines(some, texts)[1], "Best 0") << "played: the zero is shown";
}

}  // namespace

namespace {

TEST(SingleCharaVoiceWorker, RestingOnACharacterPlaysTwoVoicesDecidingTheThird)
{
    TempDataFolder folder;
    CSingleCharaVoice voice;
    voice.StartWorker();
    auto stepUntil = [&voice](int32_t played, int limit) {
        for (int i = 0; i < limit && voice.lastPlayed != played; ++i) {
            voice.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return voice.lastPlayed == played;
    };
    voice.Cue(3);
    for (int f = 0; f < 299; ++f) voice.Step();
    EXPECT_EQ(voice.lastPlayed, -1) << "nothing before 300 frames";
    ASSERT_TRUE(stepUntil(0, 2000)) << "voice 0 once the worker has loaded the character";
    EXPECT_EQ(voice.loadedChara, 3);
    EXPECT_EQ(voice.mode, 2);
    for (int f = 0; f < 299; ++f) voice.Step();
    EXPECT_EQ(voice.lastPlayed, 0);
    ASSERT_TRUE(stepUntil(1, 20));
    EXPECT_EQ(voice.mode, -1);

    // Deciding plays the third voice; a cue while it is pending is ignored.
    voice.Decide(5);
    voice.Cue(6);
    EXPECT_EQ(voice.wantedChara, 5);
    ASSERT_TRUE(stepUntil(2, 2000));
    EXPECT_EQ(voice.loadedChara, 5);

    voice.Stop();
    voice.StopWorker();
    EXPECT_EQ(voice.loadState, 2) << "the worker ended";
}

}  // namespace
