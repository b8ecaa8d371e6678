#include "code/scene_sub/commandview.h"

#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sceneproc/battle/commandlist.h"
#include "code/sceneproc/framework/screentables.h"
#include "tools/sample_battledata.h"
#include "tools/sample_commandlist.h"
#include "tools/sampledata.h"

#include <chrono>
#include <thread>

namespace {

TEST(CommandViewCursor, StepsOverThirtyEntries)
{
    struct Case { int32_t cursor, scroll, step, wantCursor, wantScroll; } cases[] = {
        {15, 10, 10, 25, 17},  // a big step moves the window with it
        {25, 17, 10, 29, 20},  // and stops on the last entry
        {29, 20, 10, 0, 0},    // from the last entry it wraps
        {5, 0, -10, 0, 0},     // a big step back stops on the first entry
        {29, 20, 1, 0, 0},     // +1 at the end wraps
        {0, 0, -1, 29, 20},    // -1 at the start wraps
        {8, 0, 1, 9, 1},       // the window follows one row before its edge
        {3, 2, -1, 2, 1},
    };
    for (const Case& c : cases) {
        int32_t cursor = c.cursor, scroll = c.scroll;
        StepCommandListCursor(cursor, scroll, c.step, 30);
        EXPECT_EQ(cursor, c.wantCursor) << c.cursor << " " << c.step;
        EXPECT_EQ(scroll, c.wantScroll) << c.cursor << " " << c.step;
    }
    // An empty page: nothing moves below 0.
    int32_t cursor = 0, scroll = 0;
    StepCommandListCursor(cursor, scroll, -1, 0);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(scroll, 0);
}

class CommandView : public ScreenWidgetTest {
protected:
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        FreeCommandViewLists();
        std::string script = "CmdList <- [\n";
        for (int i = 0; i < 30; ++i) {
            script += "{ type = 1, text = \"m" + std::to_string(i) + "\", cmd = \"@26A*/nX\", info = \"i" +
                      std::to_string(i) + "\" },\n";
        }
        script += "];\n";
        GetCommandList(100)->SetText(script);
        LoadCommandListFile(*GetCommandList(100));
        GetCommandList(0)->SetText("CmdList <- [ { type = 1, text = \"p\" } ];");
        LoadCommandListFile(*GetCommandList(0));
    }
    void TearDown() override
    {
        FreeCommandViewLists();
        ScreenWidgetTest::TearDown();
    }
    static void Run(CCommandView& view, int frames)
    {
        for (int i = 0; i < frames; ++i) view.Update();
    }
};

TEST_F(CommandView, OpensFadesInLoadsAndPages)
{
    CCommandView view;
    view.sideCharacters[0] = 0;
    view.sideCharacters[1] = 1;
    view.side = 1;
    view.Reset(0);
    EXPECT_EQ(view.pageCount, 3);
    EXPECT_EQ(view.currentId, 1);
    Run(view, 1);
    EXPECT_EQ(view.state, 1);
    EXPECT_EQ(view.page, 2);
    Run(view, 12);
    EXPECT_EQ(view.state, 2);
    EXPECT_EQ(view.alpha, 255);
    // Character 1 has no name in the table: the list never becomes ready.
    EXPECT_EQ(view.ready, 0);

    // Paging: R1 on the last page wraps to the shared list with the cursor back at the top.
    view.cursor = view.scroll = 4;
    view.ChangePage(1);
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(view.cursor, 0);
    EXPECT_EQ(view.entryCount, 30);
    view.ChangePage(-1);
    EXPECT_EQ(view.page, 2);
    EXPECT_EQ(view.entryCount, 0);
    view.JoinThread();
}

TEST_F(CommandView, BothSidesOnOneCharacterGiveTwoPagesAndTheBasicListLoads)
{
    CCommandView view;
    view.sideCharacters[0] = view.sideCharacters[1] = 100;
    view.Reset(0);
    EXPECT_EQ(view.pageCount, 2);
    Run(view, 1);
    EXPECT_EQ(view.page, 1);
    // The loader runs on its own thread: frames go on until it has reported.
    for (int i = 0; i < 500 && !view.ready; ++i) {
        Run(view, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(view.ready, 1);
    EXPECT_EQ(view.entryCount, 30);
    Run(view, 10);
    EXPECT_EQ(view.state, 2);
    EXPECT_EQ(view.infoAvailable, 1);

    // A side without a character opens the other side's page; page ids keep -1 (an empty page).
    CCommandView other;
    other.sideCharacters[0] = -1;
    other.sideCharacters[1] = 0;
    other.Reset(0);
    EXPECT_EQ(other.openingSide, 1);
    EXPECT_EQ(other.currentId, 0);
    other.ChangePage(1);
    EXPECT_EQ(other.page, 1);
    EXPECT_EQ(other.entryCount, 0);
}

TEST_F(CommandView, PageRowsCountCommandLinesAndDrawTheSelectedInfo)
{
    CommandListPage page;
    page.id = 100;
    page.layer = -1;
    // Each command has one line break: ten rows give 20 lines, nothing is drawn.
    EXPECT_EQ(DrawCommandListPage(page), 20);
    EXPECT_EQ(page.entryCount, 30);
    EXPECT_TRUE(sink.quads.empty());

    page.layer = 10;
    page.cursor = 2;
    page.x = 180;
    page.y = 94;
    DrawCommandListPage(page);
    bool infoDrawn = false;
    for (const BMGlyphQuad& q : sink.quads) infoDrawn |= q.layer == 16 && q.y >= 586 && q.x == 200;
    EXPECT_TRUE(infoDrawn);
    // Ids outside the lists: nothing, no entries.
    for (int32_t id : {-1, 101}) {
        CommandListPage none;
        none.id = id;
        EXPECT_EQ(DrawCommandListPage(none), 0);
        EXPECT_EQ(none.entryCount, 0);
    }
}

TEST_F(CommandView, SampleListsPageFromBasicToTheSampleCharacter)
{
    TempDataFolder data;
    CSampleDataBuilder builder(data.path().string());
    AddBattleDataSampleData(builder);
    AddCommandListSampleData(builder);
    ASSERT_TRUE(builder.Finish(nullptr));
    ASSERT_TRUE(LoadBtlCharaTable());
    const int32_t sample = FindCharaByShortName("sample");
    ASSERT_GE(sample, 0);
    ASSERT_TRUE(LoadCommandDefinitions());
    ASSERT_TRUE(ReloadCommandLists());
    ASSERT_EQ(GetCommandList(100)->entries.size(), 5u);
    EXPECT_STREQ(GetCommandList(100)->entries[0]->GetText(), "Walk");
    EXPECT_EQ(uint32_t(GetCommandList(100)->entries[0]->GetColour()), 0xFFFF8000u);
    const auto& moves = GetCommandList(sample)->entries;
    ASSERT_GT(moves.size(), 11u);
    EXPECT_STREQ(moves[0]->GetInfo(), "A quick jab.");
    EXPECT_STREQ(moves[1]->GetText(), "Sample Fighter");

    CCommandView view;
    view.sideCharacters[0] = view.sideCharacters[1] = sample;
    view.Reset(0);
    for (int i = 0; i < 500 && !(view.ready && view.state == 2); ++i) {
        Run(view, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(view.ready, 1);
    EXPECT_EQ(view.page, 1);
    EXPECT_EQ(view.entryCount, int32_t(moves.size()));
    sink.quads.clear();
    view.Draw();
    EXPECT_FALSE(sink.quads.empty());
    // The page past the character wraps to the shared list, and on to the character again.
    view.ChangePage(1);
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(view.entryCount, 5);
    sink.quads.clear();
    view.Draw();
    EXPECT_FALSE(sink.quads.empty());
    view.ChangePage(1);
    EXPECT_EQ(view.page, 1);
    view.Close();
}

} // namespace
