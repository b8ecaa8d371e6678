/*
 * Feeds short route scripts to the table parser and checks the chapters, element types and flag
 * masks that come out, then the chapter locks that follow from them. The scripts are literals
 * handed straight to Parse, so no table file is needed. The lock test builds its own progress
 * block on the stack, which keeps the shared block out of it.
 */
#include "code/scene/story/storyroute.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parse returns 1 even for a broken script, so the result is dropped here and a failure shows as
// an empty route list.
CCsStoryRouteTable Parsed(const std::string& script)
{
    CCsStoryRouteTable table;
    table.Parse(std::vector<uint8_t>(script.begin(), script.end()));
    return table;
}

TEST(StoryRoutes, ChaptersSavePointsAndMarks)
{
    const CCsStoryRouteTable table = Parsed(R"(Route_Table <- {
        scriptpath = "story/",
        List = [
            { StageTable = [
                { type = "talk", script = "001", checkFlag = ["C", "b"] },
                { type = 0 },
                { type = "savepoint", flag = ["a", "Z", "1", 5] },
                { type = "talk", script = "002" },
                { type = 0 },
                { type = "ending" },
            ] },
            { StageTable = [ { type = 0 }, { script = "010" }, { type = "whatever" }, { type = 7 } ] },
            "not a table",
        ]
    };)");
    // The plain string in List still takes a route slot, so the routes after such an entry would
    // keep their indexes.
    ASSERT_EQ(table.routes.size(), 3u);
    EXPECT_EQ(table.scriptPath, "story/");
    const CCsStoryRoute& r = *table.routes[0];
    EXPECT_EQ(r.chapterCount, 2);
    EXPECT_EQ(r.chapterFirstTalk[0], 0);
    EXPECT_EQ(r.chapterFirstTalk[1], 3);
    EXPECT_EQ(r.talksPerChapter[0], 1);
    EXPECT_EQ(r.talksPerChapter[1], 1);
    EXPECT_EQ(r.savePointCount, 1);
    EXPECT_EQ(r.savePoints[0], 2);
    EXPECT_EQ(r.battleCount, 2);
    const auto* save = dynamic_cast<const CCsStoryEle_Restart*>(r.Element(2));
    // The checks below dereference the pointer, so a wrong element class has to stop the test
    // here.
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->talkMark, 1);
    EXPECT_EQ(save->battleMark, 2);
    // "a" gives bit 0 and "Z" gives bit 25; the digit text "1" and the number 5 add nothing.
    EXPECT_EQ(save->flags, (1u << 0) | (1u << 25)) << "letters only";
    const auto* first = dynamic_cast<const CCsStoryEle_Script*>(r.Element(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->requiredFlags, (1u << 2) | (1u << 1));
    EXPECT_EQ(r.ChapterOfTalk(3), 1);
    EXPECT_EQ(r.PositionInChapter(3), 0);
    EXPECT_EQ(r.ChapterOfTalk(1), -1) << "a battle";
    EXPECT_EQ(r.Element(5)->type, kStoryElementEnding);

    const CCsStoryRoute& second = *table.routes[1];
    EXPECT_EQ(second.chapterCount, 1) << "a route that starts with a battle opens chapter 0 at its first talk";
    EXPECT_EQ(second.chapterFirstTalk[0], 1);
    EXPECT_EQ(second.Element(2)->type, kStoryElementTalk) << "an unknown kind text is a talk";
    EXPECT_EQ(second.Element(3)->type, 7);
    // The elements are a battle, two talks and a type 7, with no save point between the talks, so
    // both fall into chapter 0.
    EXPECT_EQ(second.talksPerChapter[0], 2);
    EXPECT_EQ(table.routes[2]->ElementCount(), 0) << "an entry that is not a table gives an empty route";
    EXPECT_EQ(r.Element(1)->Clone()->type, kStoryElementBattle);
}

TEST(StoryRoutes, BrokenScriptsGiveNoRoutes)
{
    EXPECT_TRUE(Parsed("Route_Table <- { List = [ ").routes.empty());
    EXPECT_TRUE(Parsed("Other <- {};").routes.empty());
}

TEST(StoryRoutes, ChapterLocksFollowTheFlags)
{
    // Chapters begin at elements 0, 2 and 4. The first needs nothing, the second flag 1 ("B"), the
    // third flags 1 and 2 ("B" and "C").
    const CCsStoryRouteTable table = Parsed(R"(Route_Table <- { List = [ { StageTable = [
        { script = "a" }, { type = "savepoint", flag = ["B"] },
        { script = "b", checkFlag = ["B"] }, { type = "savepoint" },
        { script = "c", checkFlag = ["B", "C"] } ] } ] };)");
    const CCsStoryRoute& route = *table.routes[0];
    ASSERT_EQ(route.chapterCount, 3);
    CsStoryProgress progress;
    progress.Reset();
    EXPECT_TRUE(progress.HasSignature());
    EXPECT_EQ(progress.ChapterState(0), kChapterSeen);
    UpdateStoryChapterLocks(route, progress);
    EXPECT_EQ(progress.ChapterState(0), kChapterSeen) << "no requirement: unchanged";
    EXPECT_EQ(progress.ChapterState(1), kChapterLocked);
    progress.SetFlag(1, 1);
    // A reach of 3 is stored beforehand so that the check below can see the lock update clear it
    // for a chapter that stays locked.
    progress.SetChapterReach(2, 3);
    EXPECT_TRUE(UpdateStoryChapterLocks(route, progress));
    EXPECT_EQ(progress.ChapterState(1), kChapterNew);
    EXPECT_EQ(progress.ChapterState(2), kChapterLocked);
    EXPECT_EQ(progress.ChapterReach(2), 0);
    EXPECT_FALSE(progress.SetChapterState(60, 1)) << "beyond the 50 chapters of the block";
}

}  // namespace
