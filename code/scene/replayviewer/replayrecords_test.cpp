// The replay viewer's list operations over a record buffer written by hand: filters, protection,
// deletion with compaction, the selection and top row, the filter search, and the refusal of
// records whose data cannot be played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/btlfunc/replay/btlreplaylink.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/tablesource.h"
#include "code/replay/replaycontrol.h"
#include "code/scene/replayviewer/replayrecord_fixture.h"
#include "code/scene/replayviewer/replayviewer.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

namespace rr = replayrecord;

class ReplayRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        using V = CTableValue;
        std::vector<V> entries;
        for (int i = 0; i < 5; ++i) {
            const std::string name = "c" + std::to_string(i);
            entries.push_back(V::Table({{"name_short", V::Str(name.c_str())}, {"name_long", V::Str(name.c_str())},
                                        {"name_str", V::Str(name.c_str())}}));
        }
        source_.AddFile("./System/BtlCharaTbl.txt", {{"Chara_Table", V::Table({{"Status", V::Array(entries)}})}});
        ASSERT_TRUE(LoadBtlCharaTable(source_));
        order_ = GetBtlCharaTable().BuildDisplayOrder();
        ASSERT_EQ(order_.size(), 5u);
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        AllocReplayRecordBuffer();
    }
    void TearDown() override
    {
        FreeReplayRecordBuffer();
        GetReplayViewerGlobals() = ReplayViewerGlobals{};
        GetBtlCharaTable().Release();
    }
    // The filter that shows the records of character c.
    int32_t CharaFilter(int32_t c) const
    {
        for (size_t i = 0; i < order_.size(); ++i)
            if (order_[i] == c) return int32_t(i) + 2;
        return -1;
    }
    // Slots of the buffer the filtered list points at.
    static std::vector<size_t> ListedSlots()
    {
        std::vector<size_t> slots;
        for (uint8_t* p : GetReplayViewerGlobals().filtered) slots.push_back(size_t(p - ReplayRecordAt(0)) / rr::kSize);
        return slots;
    }
    // Fills the first n slots with plain records, each with its own day.
    static void FillRecords(int n)
    {
        for (int i = 0; i < n; ++i) HandReplayRecord{.day = uint16_t(i + 1)}.Put(size_t(i));
    }

    CFakeTableSource source_;
    std::vector<int32_t> order_;
};

TEST_F(ReplayRecords, FiltersProtectionAndDeletionCompactTheBuffer)
{
    HandReplayRecord{.day = 1, .chara1 = 0, .chara2 = 1, .isProtected = 1}.Put(0);
    // slot 1 stays empty (year 0)
    HandReplayRecord{.day = 3, .chara1 = 2, .chara2 = 0}.Put(2);
    HandReplayRecord{.day = 4, .chara1 = 3, .chara2 = 3}.Put(3);
    HandReplayRecord{.year = 0, .chara1 = 4}.Put(4);  // year 0: an empty slot whatever else it holds

    EXPECT_EQ(BuildReplayFilterList(0), 3);
    EXPECT_EQ(ListedSlots(), (std::vector<size_t>{0, 2, 3}));
    EXPECT_EQ(BuildReplayFilterList(1), 1);
    EXPECT_EQ(BuildReplayFilterList(CharaFilter(0)), 2) << "either side counts";
    EXPECT_EQ(BuildReplayFilterList(CharaFilter(3)), 1);
    EXPECT_EQ(BuildReplayFilterList(CharaFilter(4)), 0);
    EXPECT_EQ(BuildReplayFilterList(ReplayFilterCount()), 0) << "a filter past the list shows nothing";

    // A character index outside the tables passes no character filter.
    HandReplayRecord{.day = 6, .chara1 = 200, .chara2 = -1}.Put(5);
    EXPECT_EQ(BuildReplayFilterList(0), 4);
    for (int32_t c = 0; c < 5; ++c) {
        BuildReplayFilterList(CharaFilter(c));
        for (size_t slot : ListedSlots()) EXPECT_NE(slot, 5u) << c;
    }

    // Protection toggles and the delete of an unprotected record compacts the buffer in order.
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    g.filter = 0;
    BuildReplayFilterList(0);
    ASSERT_TRUE(ToggleReplayProtection(ReplayRecordAt(2)));
    EXPECT_TRUE(rr::IsProtected(ReplayRecordAt(2)));
    ASSERT_TRUE(ToggleReplayProtection(ReplayRecordAt(2)));
    EXPECT_FALSE(rr::IsProtected(ReplayRecordAt(2)));
    g.selection = 1;
    DeleteReplayRecord(ReplayRecordAt(2));
    EXPECT_EQ(rr::DateField(ReplayRecordAt(0), 3), 1);
    EXPECT_EQ(rr::DateField(ReplayRecordAt(1), 3), 4);
    EXPECT_EQ(rr::DateField(ReplayRecordAt(2), 3), 6);
    for (size_t n = 3; n < rr::kCount; ++n) EXPECT_TRUE(rr::IsEmpty(ReplayRecordAt(n))) << n;
    EXPECT_EQ(rr::SideChara(ReplayRecordAt(4), 0), 0) << "slots behind the kept records are cleared";
    EXPECT_EQ(g.filtered.size(), 3u);
    EXPECT_EQ(g.selection, 1);
}

TEST_F(ReplayRecords, ProtectingStopsAtNinetyNine)
{
    for (int i = 0; i < 100; ++i) HandReplayRecord{.day = 1, .isProtected = uint8_t(i < 99 ? 1 : 0)}.Put(size_t(i));
    EXPECT_EQ(CountProtectedReplays(), 99);
    EXPECT_FALSE(ToggleReplayProtection(ReplayRecordAt(99)));
    EXPECT_FALSE(rr::IsProtected(ReplayRecordAt(99)));
    EXPECT_TRUE(ToggleReplayProtection(ReplayRecordAt(0))) << "unprotecting always succeeds";
    EXPECT_TRUE(ToggleReplayProtection(ReplayRecordAt(99)));
    EXPECT_EQ(CountProtectedReplays(), 99);
}

TEST_F(ReplayRecords, SelectionAndTopRowKeepTheCursorInEightRows)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    FillRecords(20);
    BuildReplayFilterList(0);
    const struct {
        int32_t selection, top, direction, wantSelection, wantTop;
    } cases[] = {
        {0, 0, 8, 19, 12},  // up from the first of 20 wraps to the last
        {19, 12, 2, 0, 0},  // down from the last wraps to the first
        {7, 0, 2, 8, 1},    // the ninth entry scrolls by one
        {8, 1, 8, 7, 1},    // up inside the shown rows keeps the top
        {1, 1, 8, 0, 0},    // up past the top row scrolls
    };
    for (const auto& c : cases) {
        g.selection = c.selection;
        g.topRow = c.top;
        EXPECT_TRUE(MoveReplaySelection(c.direction));
        EXPECT_EQ(g.selection, c.wantSelection) << c.selection << " " << c.direction;
        EXPECT_EQ(g.topRow, c.wantTop) << c.selection << " " << c.direction;
        EXPECT_LE(g.selection - g.topRow, 7);
    }

    // Deleting the last of nine: the new last entry is selected and the top row moves up by one.
    FreeReplayRecordBuffer();
    AllocReplayRecordBuffer();
    FillRecords(9);
    BuildReplayFilterList(0);
    g.selection = 8;
    g.topRow = 1;
    DeleteReplayRecord(GetSelectedReplayRecord());
    EXPECT_EQ(g.filtered.size(), 8u);
    EXPECT_EQ(g.selection, 7);
    EXPECT_EQ(g.topRow, 0);
}

TEST_F(ReplayRecords, TheFilterSearchSkipsEmptyListsAndFallsBackToAll)
{
    ReplayViewerGlobals& g = GetReplayViewerGlobals();
    // Empty buffer: the search comes back and filter 0 is set.
    g.filter = 0;
    EXPECT_EQ(StepReplayFilter(1), 0);
    EXPECT_TRUE(g.filtered.empty());

    HandReplayRecord{.chara1 = 3, .chara2 = 3}.Put(0);
    g.selection = 5;
    g.topRow = 2;
    EXPECT_EQ(StepReplayFilter(1), CharaFilter(3)) << "the protected list is empty and skipped";
    EXPECT_EQ(g.selection, 0);
    EXPECT_EQ(g.topRow, 0);
    EXPECT_EQ(StepReplayFilter(1), 0) << "past the last filter comes filter 0";
    EXPECT_EQ(StepReplayFilter(-1), CharaFilter(3)) << "below 0 comes the last filter with records";

    // Only the current filter has records: it stays.
    g.filter = CharaFilter(3);
    FreeReplayRecordBuffer();
    AllocReplayRecordBuffer();
    HandReplayRecord{.chara1 = 3, .chara2 = 3, .isProtected = 1}.Put(0);
    EXPECT_EQ(StepReplayFilter(1), 0);
    g.filter = 1;
    EXPECT_EQ(StepReplayFilter(1), CharaFilter(3));
}

TEST_F(ReplayRecords, RecordsThatCannotBePlayedAreRefusedAndStartNothing)
{
    CReplayControl& control = BattleReplayControl();
    control.Init();
    GetSceneState() = SceneState{};
    GetSceneState().sceneId = kSceneReplayViewerId;

    CReplayFile replay;
    replay.RecordInput(0, 1);
    const std::vector<uint8_t> data = replay.SerializeToBytes();
    std::vector<uint8_t> cut = data;
    cut.resize(cut.size() / 2);
    const HandReplayRecord records[] = {
        {.data = data, .lengthOverride = uint32_t(rr::kDataCapacity + 1)},  // would pass the record's end
        {.data = data, .lengthOverride = 0xFFFFFFFFu},
        {.data = cut},                                                     // damaged replay data
        {.data = {}},                                                      // no data at all
        {.chara1 = 0, .chara2 = 1, .data = data},  // characters the (empty) stage and music tables cannot serve
    };
    for (const auto& r : records) {
        const std::vector<uint8_t> bytes = r.Bytes();
        EXPECT_FALSE(CheckReplayRecordPlayable(bytes.data()).empty());
        EXPECT_EQ(StartReplayPlayback(0, bytes.data()), 0);
        EXPECT_FALSE(control.IsPlaying());
        EXPECT_EQ(GetSceneState().sceneId, kSceneReplayViewerId) << "the versus screen is not entered";
        EXPECT_EQ(GetPlayingReplayHeader(), nullptr);
    }
    EXPECT_EQ(rr::DataLength(records[0].Bytes().data()), rr::kDataCapacity + 1);
    EXPECT_TRUE(CheckReplayRecordPlayable(records[0].Bytes().data()).find("passes") != std::string::npos);
    control.Init();
    GetSceneState() = SceneState{};
}

TEST_F(ReplayRecords, RowNamesFollowTheKindAndTheCaptionToggle)
{
    CReplayViewerList list;
    for (int n = 0; n < kReplayViewerTextCount; ++n) {
        list.texts[size_t(n)] = "t" + std::to_string(n);
        list.textPresent[size_t(n)] = true;
    }
    const auto name = [&](uint8_t kind, int side, bool caption) {
        HandReplayRecord r{.kind = kind};
        std::vector<uint8_t> bytes = r.Bytes();
        bytes::StoreU32LE(&bytes[rr::kSide1At + rr::kSideRankAt], 1234567);
        list.kindCaption = caption ? 1 : 0;
        const char* text = list.PlayerNameText(bytes.data(), side);
        return text != nullptr ? std::string(text) : std::string("(none)");
    };
    const struct {
        uint8_t kind;
        bool caption;
        const char* side1;
        const char* side2;
    } cases[] = {
        {0, false, "t19", "(none)"},   {0, true, "t19", "(none)"},  {101, true, "t20", "(none)"},
        {101, false, "t28", "t29"},    {103, true, "t21", "(none)"}, {102, true, "t22", "(none)"},
        {100, true, "t30 1,234,567", "t30 0"}, {100, false, "t28", "t29"}, {7, false, "(none)", "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(c.kind, 0, c.caption), c.side1) << int(c.kind) << c.caption;
        EXPECT_EQ(name(c.kind, 1, c.caption), c.side2) << int(c.kind) << c.caption;
    }
    const std::vector<uint8_t> record = HandReplayRecord{.year = 2026, .day = 9}.Bytes();
    EXPECT_EQ(ReplayDateText(record.data()), "2026/12/09 10:30");
    EXPECT_EQ(ReplayGoldTint(0xFFFFFFFFu), 0xFFFFE860u);
    list.Release();
}

}  // namespace
