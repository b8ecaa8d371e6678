// The ranking list's cursor: the held-direction rhythm, the stops and wraps at either end, paging
// by 100, and the list screen's drawing of a prepared page (row limit, empty text, scroll bar).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "code/scene/networkmenucs/ranking/networkrankingmode.h"
#include "code/scene/networkmenucs/ranking/rankinglistprocess.h"
#include "code/scene/networkmenucs/ranking/rankingpagedata.h"
#include "code/scene/networkmenucs/ranking/rankingtestfixture.h"

namespace {

// The default group shows 8 rows, so 60 rows leave 52 as the last window top. From held frame 159
// on every frame is a moving frame, so 400 frames offer far more than the 59 steps from row 0 to
// row 59; the surplus is what tests the stop at the end.
TEST(NetworkRankingCursor, HoldingDownMovesOnTheRhythmAndStopsAtTheLastRow)
{
    CNetworkRankingMode mode;
    mode.total = 60;
    std::vector<int32_t> moved;
    for (int32_t n = 0; n < 400; ++n) {
        if (mode.MoveRow(1, n)) moved.push_back(n);
    }
    ASSERT_GE(moved.size(), 4u);
    // The second move waits for frame 19 and the following ones come 4 frames apart: 19, 23, 27.
    EXPECT_EQ((std::vector<int32_t>(moved.begin(), moved.begin() + 4)), (std::vector<int32_t>{0, 19, 23, 27}));
    EXPECT_EQ(moved.size(), 59u) << "one move per row, none past the last";
    EXPECT_EQ(mode.cursor, 59);
    EXPECT_EQ(mode.topRow, 52);
    // A fresh press on the last row wraps to the top; up from there wraps back.
    EXPECT_TRUE(mode.MoveRow(1, 0));
    // Held frame 0 counts as a fresh press, the one case in which the cursor may pass an end. The
    // window has to follow in both directions, so topRow is checked along with the cursor.
    EXPECT_EQ(mode.cursor, 0);
    EXPECT_EQ(mode.topRow, 0);
    EXPECT_TRUE(mode.MoveRow(-1, 0));
    EXPECT_EQ(mode.cursor, 59);
    EXPECT_EQ(mode.topRow, 52);
    // Held up past the first row stops there.
    mode.cursor = mode.topRow = 0;
    // Frame 39 is a moving frame (19 + 5 * 4), so the refusal here comes from the stop at the
    // first row and not from the rhythm.
    EXPECT_FALSE(mode.MoveRow(-1, 40 - 1));
    EXPECT_EQ(mode.cursor, 0);
}

// A page step larger than the list is cut to its ends: 100 rows down from row 0 in a list of 30
// lands on row 29, with the window top at 30 - 8 = 22.
TEST(NetworkRankingCursor, PagingStaysInsideTheListAndAnEmptyListDoesNotMove)
{
    CNetworkRankingMode mode;
    mode.total = 30;
    EXPECT_TRUE(mode.PageBy(100));
    EXPECT_EQ(mode.cursor, 29);
    EXPECT_EQ(mode.topRow, 22);
    EXPECT_TRUE(mode.PageBy(-100));
    EXPECT_EQ(mode.cursor, 0);
    // With no rows even a fresh press, which would otherwise wrap, must report no move and leave
    // the cursor at 0 rather than at -1.
    mode.total = 0;
    EXPECT_FALSE(mode.PageBy(100));
    EXPECT_FALSE(mode.MoveRow(1, 0));
    EXPECT_EQ(mode.cursor, 0);
}

// Boards above the limit are scaled with the fraction dropped: 12340 * 1000 / 250000 is 49.36 and
// gives 49. A total of 999 is still small enough to pass through unchanged.
TEST(NetworkRankingCursor, TheScrollBarScalesLargeBoardsTo1000)
{
    const RankingScrollPosition big = ScaleRankingScrollPosition(12340, 250000);
    EXPECT_EQ(big.first, 49);
    EXPECT_EQ(big.total, 1000);
    // The product 2000000000 * 1000 does not fit in 32 bits, so this case fails if the scaling is
    // done in int32_t; the exact quotient is about 952.4.
    const RankingScrollPosition huge = ScaleRankingScrollPosition(2000000000, 2100000000);
    EXPECT_EQ(huge.first, 952) << "no overflow on the largest boards";
    const RankingScrollPosition small = ScaleRankingScrollPosition(5, 999);
    EXPECT_EQ(small.first, 5);
    EXPECT_EQ(small.total, 999);
}

// Draws the list screen into the fixture's sink and counts the quads. The rows come from the page
// data shared through GetRankingPageData, so each test must leave that store empty for the next.
class RankingListProcessTest : public RankingTextTest {
protected:
    void TearDown() override
    {
        // The shared store outlives the test object, so rows and status left in it would show up
        // in the next test.
        GetRankingPageData().Reset();
        RankingTextTest::TearDown();
    }
    // The glyphs one draw of the open list adds over the header and scroll bar alone.
    size_t RowGlyphs(RankingListStatus status)
    {
        CNetworkRankingListProcess list;
        list.Open(0);
        // The limit of 20 updates turns a screen that never opens into a failed expectation
        // instead of an endless loop.
        for (int i = 0; i < 20 && list.state == RankingListState::kOpening; ++i) list.Update();
        EXPECT_EQ(list.state, RankingListState::kOpen);
        // The first draw, in the status that adds neither rows nor text, gives the baseline that
        // is subtracted at the end.
        GetRankingPageData().listStatus = RankingListStatus::kFirstPageLoading;
        sink.quads.clear();
        list.Draw();
        const size_t frame = sink.quads.size();
        GetRankingPageData().listStatus = status;
        // Cleared again so that the sink ends up holding the second draw alone; the page test
        // reads those quads after this call returns.
        sink.quads.clear();
        list.Draw();
        return sink.quads.size() - frame;
    }
};

TEST_F(RankingListProcessTest, APageDrawsTenRowsAtMostOrTheEmptyText)
{
    CNetworkRankingPageData& store = GetRankingPageData();
    store.columnKind = 0;
    store.displayedKind = 0;
    // More rows than fit are added on purpose: 32 stored rows must still give 10 drawn ones, each
    // with the three glyphs of the loading text.
    for (int32_t i = 0; i < 32; ++i) store.AddLoadingRow(-1);
    EXPECT_EQ(RowGlyphs(RankingListStatus::kRowsLoading), 10u * 3u) << "ten rows of \"r67\", no ranks";

    store.ClearRows();
    const size_t empty = RowGlyphs(RankingListStatus::kShown);
    // An assertion rather than an expectation, because the bounds measured below mean nothing
    // unless the text was drawn.
    ASSERT_EQ(empty, 3u) << "\"r66\"";
    // The text's glyphs.
    int32_t left = 1280, right = 0;
    // The bounds start reversed, so the first glyph replaces both, and if no glyph passes the
    // filter the check on the left edge fails.
    for (const auto& q : sink.quads) {
        if (q.x >= 1200 || q.y < 300) continue;  // not the scroll bar, not the captions
        left = std::min(left, int32_t(q.x));
        right = std::max(right, int32_t(q.x + q.width));
    }
    EXPECT_LT(left, 640);
    EXPECT_GT(right, 640) << "centred on x 640";
}

TEST_F(RankingListProcessTest, ACancelWaitsUntilTheScreenIsOpen)
{
    CNetworkRankingListProcess list;
    list.Open(1);
    // Set before the first update, the earliest a cancel can come; the flag has to survive the
    // whole opening.
    list.closeRequest = true;
    EXPECT_EQ(list.state, RankingListState::kOpening);
    int frames = 0;
    for (; frames < 20 && list.state == RankingListState::kOpening; ++frames) list.Update();
    EXPECT_EQ(list.state, RankingListState::kOpen) << "the request is taken once the screen is shown";
    EXPECT_GE(frames, 7) << "the parts fade in first";
    list.Update();
    EXPECT_EQ(list.state, RankingListState::kClosingOnRequest);
    // The screen fades to black before the cancel is reported.
    for (int i = 0; i < 20 && list.state == RankingListState::kClosingOnRequest; ++i) list.Update();
    EXPECT_EQ(list.state, RankingListState::kClosedOnRequest);
    EXPECT_TRUE(list.finished);
    EXPECT_EQ(list.finishedResult, 3);

    // The same object is opened again, so Open has to clear the earlier finish: otherwise the last
    // loop would not run and the result would still be 3. A close through RequestClose reports 1
    // instead.
    list.Open(0);
    for (int i = 0; i < 20 && list.state == RankingListState::kOpening; ++i) list.Update();
    list.RequestClose();
    for (int i = 0; i < 20 && !list.finished; ++i) list.Update();
    EXPECT_TRUE(list.finished);
    EXPECT_EQ(list.finishedResult, 1);
}

// Rankings and replay lists differ in page dots and in rows per page, 8 against 9.
TEST_F(RankingListProcessTest, TheScreenShowsDotsForRankingsOnlyAndFollowsTheRow)
{
    CRankingListScreenVisual visual;
    visual.Open(0, 2, 27, 0);
    EXPECT_TRUE(visual.HasPageDots());
    EXPECT_EQ(visual.RowsPerPage(), 8);
    for (int i = 0; i < 20 && visual.state == RankingScreenState::kOpening; ++i) visual.Update();
    ASSERT_EQ(visual.state, RankingScreenState::kShown);
    // A row change while shown moves the body there in 5 frames.
    visual.cursorRow = 3;
    visual.Update();
    // Counting starts at 1 because the update just above already made the first step of the move.
    int frames = 1;
    for (; frames < 20 && visual.bodyY.state != PosMoverState::kArrived; ++frames) visual.Update();
    EXPECT_EQ(frames, 5);
    EXPECT_NEAR(visual.bodyY.position, CRankingListScreenVisual::RowY(3), 0.5f);

    CRankingListScreenVisual replays;
    replays.Open(1);
    EXPECT_FALSE(replays.HasPageDots());
    EXPECT_EQ(replays.RowsPerPage(), 9);
    for (int i = 0; i < 20 && replays.state == RankingScreenState::kOpening; ++i) replays.Update();
    EXPECT_EQ(replays.state, RankingScreenState::kShown) << "ready without page dots";
}

// The row cursor is the kind's slide cursor: it fades in with the body, slides to a new row in the
// body's 5 frames and closes with the screen; the replay lists mark at most ten shown entries.
TEST_F(RankingListProcessTest, TheRowCursorOpensSlidesAndClosesWithTheBody)
{
    // The animations are loaded before either screen opens and released at the end of the test,
    // while the data they were loaded with still exists.
    CPaniData data;
    LoadRankingCursorAnime(&data);
    LoadReplayCursorAnime(&data);
    CRankingListScreenVisual visual;
    visual.Open(0, 0, 27, 1);
    // A reference into the screen, so the later checks see the cursor's current state without
    // fetching it again.
    const CNetworkRankingCursor& cursor = visual.rankingCursor;
    EXPECT_EQ(cursor.state, SlideCursorState::kOpening);
    EXPECT_EQ(cursor.X(), 640);
    EXPECT_EQ(cursor.Y(), int32_t(CRankingListScreenVisual::RowY(1)));
    EXPECT_EQ(cursor.layer, 108);
    EXPECT_EQ(visual.replayCursor.state, SlideCursorState::kUnset) << "the rankings use the ranking cursor only";
    for (int i = 0; i < 20 && visual.state == RankingScreenState::kOpening; ++i) visual.Update();
    ASSERT_EQ(visual.state, RankingScreenState::kShown);
    EXPECT_EQ(cursor.state, SlideCursorState::kShown);
    visual.cursorRow = 4;
    // Exactly five updates with no early exit: a slower slide would leave the cursor short of row
    // 4.
    for (int i = 0; i < 5; ++i) visual.Update();
    EXPECT_EQ(cursor.Y(), int32_t(CRankingListScreenVisual::RowY(4)));
    visual.Close();
    for (int i = 0; i < 30 && visual.state == RankingScreenState::kClosing; ++i) visual.Update();
    EXPECT_EQ(visual.state, RankingScreenState::kClosed);
    // Either state is accepted, since the cursor may still be fading when the screen already
    // counts as closed.
    EXPECT_TRUE(cursor.state == SlideCursorState::kClosing || cursor.state == SlideCursorState::kClosed)
        << "the cursor fades out with the screen";

    CRankingListScreenVisual replays;
    replays.Open(1, 0, 27, 2);
    EXPECT_EQ(replays.replayCursor.state, SlideCursorState::kOpening);
    EXPECT_EQ(replays.rankingCursor.state, SlideCursorState::kUnset);
    // Pairs of shown entries and expected marks: 3 and 0 pass through, 12 is cut to 10.
    for (const auto& [entries, marks] : {std::pair{3, 3}, std::pair{0, 0}, std::pair{12, 10}}) {
        replays.DrawCursor(entries);
        EXPECT_EQ(replays.replayCursor.markCount, marks) << entries;
    }
    ReleaseRankingCursorAnime();
    ReleaseReplayCursorAnime();
}

}  // namespace
