/*
 * Checks the episode table, the unlock rules and the list window without running scene 48. The
 * tests build small tables in memory and drive the list frame by frame through its public fields.
 * The unlock test works on the shared save data and story progress, so it has to put the save back
 * for the tests after it.
 */
#include "code/scene/single/memoryepisode.h"

#include <gtest/gtest.h>

#include <string>

#include "code/savedata/systemsavedata.h"
#include "code/scene/story/storyprogress.h"
#include "code/talk/talkplayer.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(MemoryEpisodes, TableSkipsHeaderEmptyAndForeignRows)
{
    // Each dropped row stands for one rule: the header by its position, "-1" and the empty cell by
    // their first column, and 28 as the first character past the save rows. Two of the six lines
    // remain.
    const auto table = ParseMemoryEpisodeTable(Bytes("header\r\n"
                                                     "3,_a,First,0,2,5\r\n"
                                                     "-1,_x,Skipped,0,0,0\r\n"
                                                     ",_y,Skipped too,0,0,0\r\n"
                                                     "28,_z,Outside the save rows,0,0,0\r\n"
                                                     "3,_b,Short row,1,4\r\n"));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].suffix, "_a");
    EXPECT_EQ(table[0].title, "First");
    EXPECT_EQ(table[0].unlockValue, 2);
    EXPECT_EQ(table[0].talkVariant, 5);
    EXPECT_EQ(table[1].unlockKind, 1);
    EXPECT_EQ(table[1].talkVariant, -1) << "a row of five cells has no variant";
    EXPECT_TRUE(ParseMemoryEpisodeTable({}).empty());
    EXPECT_EQ(BuildMemoryEpisodePath(3, "_a"), "BattleRes/talk/script/chr003/talk_chr003_a.txt");
}

TEST(MemoryEpisodes, LocksFollowStagesWinsAndTheStory)
{
    CSystemSaveData& save = GetSystemSaveData();
    // The save data is one global object. The checks below are EXPECTs, which carry on after a
    // failure, so the restore at the end is still reached.
    const CSystemSaveData saved = save;
    save.bytes.fill(0);
    GetStoryProgress().storyState = 0;
    save.RaiseLevel(5, 3);
    save.SetVersusFlag(5, 7);
    const struct {
        MEMORY_EPISODE_ENTRY entry;
        bool unlocked;
    } cases[] = {
        {{5, "", "", 0, 3, 1}, true},    // stage 3 reached
        {{5, "", "", 0, 4, 1}, false},   // stage 4 not
        {{5, "", "", 1, 7, -1}, true},   // beat character 7
        {{5, "", "", 1, 8, -1}, false},  // not character 8
        {{5, "", "", 2, 99, 1}, true},   // no condition
        {{5, "", "", 2, 0, 0}, false},   // variant 0 waits for the story
    };
    for (const auto& c : cases) EXPECT_EQ(IsMemoryEpisodeUnlocked(c.entry), c.unlocked) << c.entry.unlockKind << "/" << c.entry.unlockValue;
    GetStoryProgress().storyState = 2;
    EXPECT_TRUE(IsMemoryEpisodeUnlocked({5, "", "", 2, 0, 0}));
    GetStoryProgress().storyState = 0;
    save = saved;
}

void OpenListOf(CMemoryEpisodeList& list, int32_t episodes)
{
    std::vector<MEMORY_EPISODE_ENTRY> table;
    // Kind 2 with variant 1 has no condition, so the rows come out unlocked whatever the save
    // holds.
    for (int32_t i = 0; i < episodes; ++i) table.push_back({1, "_e", "Episode", 2, 0, 1});
    list.Open(1, 5, table, "Close");
}

TEST(MemoryEpisodes, ListScrollsPastSixRowsAndWrapsBothWays)
{
    CMemoryEpisodeList seven;
    OpenListOf(seven, 6);
    ASSERT_EQ(seven.rows.size(), 7u);
    // Five steps take the cursor from 0 to 5; the sixth finds it at the window's bottom and
    // scrolls by one instead.
    for (int i = 0; i < 6; ++i) seven.MoveDown();
    EXPECT_EQ(seven.cursor, 5);
    EXPECT_EQ(seven.scroll, 1);
    EXPECT_TRUE(seven.IsLastRow(seven.CurrentRow()));
    seven.MoveDown();
    EXPECT_EQ(seven.CurrentRow(), 0) << "down from the last row returns to the first";
    seven.MoveUp();
    EXPECT_EQ(seven.cursor, 5);
    EXPECT_EQ(seven.scroll, 1) << "up from the first row goes to the end";

    CMemoryEpisodeList one;
    OpenListOf(one, 0);
    ASSERT_EQ(one.rows.size(), 1u) << "only the closing row";
    one.MoveUp();
    EXPECT_EQ(one.CurrentRow(), 0);
    CMemoryEpisodeList three;
    OpenListOf(three, 2);
    three.MoveUp();
    EXPECT_EQ(three.cursor, 2);
    three.MoveDown();
    EXPECT_EQ(three.cursor, 0);
}

TEST(MemoryEpisodes, WindowFadesInAndOutAndDropsItsRows)
{
    CMemoryEpisodeList list;
    OpenListOf(list, 2);
    // Ten steps of 0.1 land so close to 1 that float rounding decides whether the limit is passed;
    // the eleventh settles it. The fade out below has the same margin.
    for (int i = 0; i < 11; ++i) list.Fade();
    EXPECT_EQ(list.state, 2);
    list.state = 3;
    for (int i = 0; i < 11; ++i) list.Fade();
    EXPECT_EQ(list.state, 4);
    EXPECT_TRUE(list.rows.empty());
}

// The row cursor is the list window's animated dialog cursor, placed on the cursor row as the
// window is drawn and at the window's alpha; the level light and head close in on the title as the
// window fades in and stand where the loader first placed them once it is open.
TEST(MemoryEpisodes, WindowCursorFollowsTheRowAndTheLevelLightClosesIn)
{
    CMemoryEpisodeList list;
    OpenListOf(list, 8);
    for (int i = 0; i < 11; ++i) list.Fade();
    // Two steps put the cursor on position 2, so it is expected at 360 - (91 - 80) = 349.
    list.MoveDown();
    list.MoveDown();
    list.StepCursor();
    // The cursor's place and alpha are written while drawing, so they can be checked only after
    // this call.
    list.Draw("Name", "Story", "guide");
    EXPECT_EQ(list.dialogCursor.x, 640);
    EXPECT_EQ(list.dialogCursor.y, 360 - (91 - 40 * 2));
    EXPECT_EQ(list.dialogCursor.alpha, 255);
    EXPECT_EQ(list.dialogCursor.visible, 1);
    EXPECT_EQ(list.dialogCursor.layer, 160);
    list.state = 3;
    // One step out leaves alpha near 0.9, which the drawing turns into 229.
    list.Fade();
    list.Draw("Name", "Story", "guide");
    EXPECT_EQ(list.dialogCursor.alpha, int32_t(list.alpha * 255.0f)) << "the cursor fades with the window";

    EXPECT_EQ(CMemoryEpisodeList::LevelLightY(1.0f), 206);
    EXPECT_EQ(CMemoryEpisodeList::LevelHeadY(1.0f), 300);
    EXPECT_GT(CMemoryEpisodeList::LevelLightY(0.0f), 206) << "closed, the light stands lower";
    EXPECT_GT(CMemoryEpisodeList::LevelHeadY(0.0f), 300);
}

}  // namespace
