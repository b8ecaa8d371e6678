/*
 * Runs the three cursors against the shared animation sets, frame by frame. The fixture fills the
 * sets before each test and releases them afterwards, and the tests drive the cursors through
 * open, update, move, draw and close. They check frame counts, the values written into the
 * animations, and how member rows are taken, reused and forgotten.
 */
#include "code/scene_sub/netwidgets/netslidecursors.h"

#include <gtest/gtest.h>

namespace {

// The sets are static and outlive a test, so the teardown keeps animations of one test from
// reaching the next.
class NetworkSlideCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadRankingCursorAnime(&data);
        LoadReplayCursorAnime(&data);
        SetMemberCursorAnimeData(&data);
    }
    void TearDown() override
    {
        ReleaseRankingCursorAnime();
        ReleaseReplayCursorAnime();
        ReleaseMemberCursorAnime();
    }
    // Updates until the cursor leaves the state; the updates taken (-1 after the limit).
    template <class Cursor>
    static int UpdatesWhile(Cursor& cursor, SlideCursorState from, int limit = 100)
    {
        // Counts from 1, so the result includes the update that changed the state.
        for (int n = 1; n <= limit; ++n) {
            cursor.Update();
            if (cursor.state != from) return n;
        }
        return -1;
    }
    static CPaniData_Anime& Anime(CNetworkCursorAnimeSet& set, const char* name)
    {
        // The name has to exist in the set; there is no check for a missing one.
        return *set.manager.animes[size_t(set.manager.FindAnimeIndex(name))];
    }
    CPaniData data;
};

}  // namespace

TEST_F(NetworkSlideCursorTest, RankingCursorFadesInSlidesAndFadesOut)
{
    CNetworkRankingCursor cursor;
    cursor.Open(200);
    EXPECT_EQ(cursor.X(), 640);
    EXPECT_EQ(cursor.Y(), 200);
    EXPECT_EQ(cursor.layer, 108);
    EXPECT_EQ(UpdatesWhile(cursor, SlideCursorState::kOpening), 7) << "the fade in takes 7 frames";
    EXPECT_EQ(cursor.AlphaColour() >> 24, 255u);

    cursor.MoveTo(270);
    // The cursor is already shown here, which the slide needs in order to advance.
    for (int i = 0; i < 5; ++i) cursor.Update();
    EXPECT_EQ(cursor.Y(), 270) << "a move takes 5 frames";

    cursor.Draw();
    CPaniData_Anime& anime = Anime(RankingCursorAnime(), "Cursor");
    EXPECT_EQ(anime.GetY(), 270);
    EXPECT_EQ(anime.priority, 108);

    cursor.RequestClose();
    // This update only enters the closing state without moving the alpha, so the seven counted
    // below come on top of it.
    cursor.Update();
    EXPECT_EQ(cursor.state, SlideCursorState::kClosing);
    EXPECT_EQ(UpdatesWhile(cursor, SlideCursorState::kClosing), 7);
    EXPECT_EQ(cursor.state, SlideCursorState::kClosed);
    EXPECT_EQ(UpdatesWhile(cursor, SlideCursorState::kClosed, 20), -1) << "a closed cursor stays closed";
}

TEST_F(NetworkSlideCursorTest, NothingMovesOrDrawsBeforeTheManagerIsReady)
{
    ReleaseRankingCursorAnime();
    CNetworkRankingCursor cursor;
    cursor.Open(100);
    // Far more than the 7 frames of a fade, yet the state holds because an unready set stops the
    // whole step.
    for (int i = 0; i < 20; ++i) cursor.Update();
    EXPECT_EQ(cursor.state, SlideCursorState::kOpening);
    LoadRankingCursorAnime(&data);
    CPaniData_Anime& anime = Anime(RankingCursorAnime(), "Cursor");
    anime.SetPosition(-1, -1);
    ReleaseRankingCursorAnime();
    cursor.Draw();  // must not touch the emptied manager
    EXPECT_TRUE(RankingCursorAnime().manager.animes.empty());
}

TEST_F(NetworkSlideCursorTest, ReplayCursorShowsItsFirstMarks)
{
    CNetworkReplayCursor cursor;
    cursor.Open(147);
    // Has to follow Open, which sets the count back to 0.
    cursor.SetMarkCount(3);
    // Draw sets only layer, colour and visibility of the marks, so their y values checked below
    // come from this call.
    PlaceReplayMarks();
    cursor.Draw(120);
    EXPECT_EQ(cursor.layer, 120);
    for (int i = 0; i < 10; ++i) {
        const std::string name = "Cursor_Na_" + std::to_string(i);
        CPaniData_Anime& mark = Anime(ReplayCursorAnime(), name.c_str());
        EXPECT_EQ(mark.GetView(), i < 3 ? 1 : 0) << name;
        EXPECT_EQ(mark.priority, 119);
        EXPECT_EQ(mark.GetY(), 147 + 60 * i);
    }
}

TEST_F(NetworkSlideCursorTest, MemberCursorLeavesATrailAndReusesRows)
{
    CNetworkMemberCursor cursor;
    cursor.Open(400, 144);
    const auto usedRows = [&] {
        int n = 0;
        for (const CNetworkMemberCursorRow& row : cursor.rows) n += row.used ? 1 : 0;
        return n;
    };
    EXPECT_EQ(usedRows(), 1);
    EXPECT_TRUE(cursor.rows[8].used) << "the last free row is taken first";

    // The rows 204, 264 and 324 take slots 7, 6 and 5.
    for (int32_t r = 1; r <= 3; ++r) cursor.MoveToRow(144 + 60 * r);
    EXPECT_EQ(usedRows(), 4);
    EXPECT_EQ(MemberCursorAnime().manager.animes.size(), 4u);
    // The row left last plays its leave frames and keeps its last one.
    const auto& trail = cursor.rows[6].anime->tags;
    // Slot 6 holds row 264, left by the last move: four leave frames and the end entry make five.
    ASSERT_EQ(trail.size(), 5u);
    EXPECT_STREQ(trail[0]->GetPatternName(), "member_cursor_ac_200");
    EXPECT_EQ(trail.back()->type, CPaniData_AniFrameTag::kEnd);

    cursor.MoveToRow(144);
    // Slot 8 still holds 144, so it is found by its y before a free slot is looked for.
    EXPECT_EQ(usedRows(), 4) << "going back rebuilds that row instead of taking another";
    EXPECT_EQ(MemberCursorAnime().manager.animes.size(), 4u);

    const size_t tags = cursor.rows[8].anime->tags.size();
    cursor.MoveToRow(144);
    EXPECT_EQ(cursor.rows[8].anime->tags.size(), tags) << "the current row again changes nothing";

    // Five more rows, 384 to 624, fill slots 4 down to 0.
    for (int32_t r = 4; r < 9; ++r) cursor.MoveToRow(144 + 60 * r);
    EXPECT_EQ(usedRows(), 9);
    // Row 684 finds no free slot; the cursor still moves there, but no animation is added.
    cursor.MoveToRow(144 + 60 * 9);
    EXPECT_EQ(usedRows(), 9) << "a tenth row gets no highlight until the cursor opens again";
    EXPECT_EQ(MemberCursorAnime().manager.animes.size(), 9u);

    cursor.Open(400, 144);
    EXPECT_EQ(usedRows(), 1);
}

TEST_F(NetworkSlideCursorTest, MemberRowsForgetAnEmptiedManager)
{
    CNetworkMemberCursor cursor;
    cursor.Open(400, 144);
    // Releasing raises the generation, and loading again makes the set ready with an empty
    // manager.
    ReleaseMemberCursorAnime();
    SetMemberCursorAnimeData(&data);
    cursor.MoveToRow(204);  // the old row's animation went with the manager: never touched
    cursor.Draw(0);
    // Only row 204 was built after the reload; the slot of row 144 stays used but without an
    // animation.
    EXPECT_EQ(MemberCursorAnime().manager.animes.size(), 1u);
    EXPECT_NE(cursor.rows[7].anime, nullptr);
}
