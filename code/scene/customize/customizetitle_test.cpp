// The title page's rules without its pictures: composing up to three words within 26 bytes, the
// answers to its questions (buy one, buy all, set the title), the cursor in short and long groups
// and the owned-only filter.
#include "code/scene/customize/customizetitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/scenedlgbase.h"

namespace {

struct TitleWord {
    int32_t id;
    const char* text;
    int32_t group;
};

// The tests call the page's methods and set its fields directly, without pad input. Save data,
// wallet, record, dialog and word table are shared by the whole process, so they are put back
// around each test.
class TitlePage : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        // Reset leaves the table alone, and some tests fill it with text held in their own local
        // strings. Those strings are gone by now, so the count drops to 0 to keep old entries out
        // of reach.
        TitleWordTable().count = 0;
    }
    void Reset()
    {
        // Ids 0-63 cover each owned flag the tests set; a test that sets a higher one has to widen
        // this range, or its flag leaks into later tests.
        for (uint32_t id = 0; id < 64; ++id) GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, id, 0);
        CustomizeMessageDlg().state = 0;
        SetPointWallet(0);
        GetSystemSaveData().SetPointsSpentTotal(0);
        RecordChangedFlag() = 0;
        GetLocalPlayerResult().SetWord(record_block::kTitleKind, 0);
        GetLocalPlayerResult().SetProfileSlot(2, 0);
    }
    // The table holds the words in slot order; the page's lists are rebuilt from it.
    void Fill(const std::vector<TitleWord>& list)
    {
        TitleWordTableData& table = TitleWordTable();
        table.count = uint32_t(list.size());
        for (size_t s = 0; s < list.size(); ++s) table.slots[s] = {int32_t(s), list[s].id, list[s].text, list[s].group};
        // The visible lists are filtered from the group lists, so those are built first. Filter 0
        // keeps unowned words in view, which lets a test start without owning anything.
        page.BuildGroupLists();
        page.RebuildVisibleLists(0);
    }
    static void Own(int32_t id) { GetSystemSaveData().SetFlag(CSystemSaveData::FlagTable::T8192, uint32_t(id)); }
    static bool Owned(int32_t id) { return GetSystemSaveData().GetFlag(CSystemSaveData::FlagTable::T8192, uint32_t(id)) == 1; }
    static bool DialogOpen() { return CustomizeMessageDlg().state != 0; }
    void CloseDialog() { CustomizeMessageDlg().state = 0; }

    CCustomizeMenuTitle page;
};

TEST_F(TitlePage, WordsComposeWithoutSeparatorAndTheThirdAsksAtOnce)
{
    Fill({{0, "Iron", 1}, {1, "Fist", 1}, {2, "King", 1}});
    page.AddWord(0);
    page.AddWord(1);
    EXPECT_STREQ(page.composition, "IronFist");
    EXPECT_FALSE(DialogOpen());
    page.AddWord(2);
    EXPECT_EQ(page.wordCount, 3u);
    EXPECT_TRUE(DialogOpen());
    // Notices and questions share one dialog, so this field tells that the title question is the
    // one showing.
    EXPECT_EQ(page.askingSetTitle, 1);
    // NO drops the third word only.
    CloseDialog();
    EXPECT_EQ(page.ApplyDialogAnswer(false), -1);
    EXPECT_EQ(page.wordCount, 2u);
    EXPECT_STREQ(page.composition, "IronFist");
    page.AddWord(2);  // a fourth call with three words chosen adds nothing
    CloseDialog();
    page.AddWord(1);
    EXPECT_EQ(page.wordCount, 3u);
}

TEST_F(TitlePage, AWordThatPassesTwentySixBytesIsRemovedWithANoticeAndALongerWordNeverAdded)
{
    Fill({{0, "Thunderstorm", 1}, {1, "Unbreakable", 1}, {2, "Unstoppable", 1}, {3, "Extraordinarily-long-title", 1},
          {4, "Extraordinarily-long-title!", 1}});
    page.AddWord(0);
    page.AddWord(1);  // 23 bytes
    page.AddWord(2);  // 34 bytes: removed again
    EXPECT_EQ(page.wordCount, 2u);
    EXPECT_STREQ(page.composition, "ThunderstormUnbreakable");
    EXPECT_TRUE(DialogOpen());
    // The rejected third word raises a notice and not the title question, so the next answer must
    // not set the title.
    EXPECT_EQ(page.askingSetTitle, 0);
    CloseDialog();
    // Zeroing the count is enough to start over: the old text in words lies past the count and
    // does not enter the next composition.
    page.wordCount = 0;
    page.AddWord(3);  // exactly 26 bytes fits
    EXPECT_EQ(page.wordCount, 1u);
    page.wordCount = 0;
    page.AddWord(4);  // 27 bytes: nothing, and no notice
    EXPECT_EQ(page.wordCount, 0u);
    CloseDialog();
    EXPECT_FALSE(DialogOpen());
}

TEST_F(TitlePage, BuyingOneWordPaysFiftyOwnsItAndAppendsItEvenWhenTooLong)
{
    // Id 7 sits in slot 2, so flagging the purchase by slot instead of by title id would show up
    // below.
    Fill({{0, "Thunderstorm", 1}, {1, "Unbreakable", 1}, {7, "Unstoppable", 1}});
    SetPointWallet(50);
    Own(0);
    Own(1);
    page.AddWord(0);
    page.AddWord(1);
    page.pendingWord = &TitleWordTable().slots[2];
    EXPECT_EQ(page.ApplyDialogAnswer(true), -1);
    EXPECT_EQ(GetPointWallet(), 0u);
    EXPECT_EQ(GetSystemSaveData().GetPointsSpentTotal(), 50u);
    EXPECT_TRUE(Owned(7));
    EXPECT_EQ(RecordChangedFlag(), 1);
    // Paying and setting the flag do not depend on the append: 12 + 11 + 11 = 34 bytes is refused,
    // yet the 50 points stay spent. The open dialog is the notice about the length.
    EXPECT_EQ(page.wordCount, 2u) << "too long for the composition: bought but not added";
    EXPECT_TRUE(DialogOpen());
}

TEST_F(TitlePage, SettingTheTitleStoresTextWordsAndClearsASpecialTitlesFigure)
{
    Fill({{0, "Iron", 1}, {1, "Fist", 1}});
    CPlayerResult& record = GetLocalPlayerResult();
    GetSystemSaveData().SetSelectionText(2, "Old");
    record.SetWord(record_block::kTitleKind, 1);
    record.SetProfileSlot(2, 4);
    page.AddWord(0);
    page.AddWord(1);
    page.AskSetTitle();
    CloseDialog();
    EXPECT_EQ(page.ApplyDialogAnswer(true), kCustomizeTop);
    EXPECT_STREQ(record.GetTitle(), "IronFist");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(0), "Iron");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(1), "Fist");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(2), "");
    EXPECT_EQ(record.Word(record_block::kTitleKind), 0u);
    EXPECT_EQ(record.GetProfileSlot(2), 0);

    // Title kind 0 leaves the character part alone; no words stores the empty title.
    record.SetProfileSlot(2, 4);
    // The first half has already turned the title kind to 0, so this page takes the path that
    // keeps character part 4.
    CCustomizeMenuTitle empty;
    empty.AskSetTitle();
    CloseDialog();
    EXPECT_EQ(empty.ApplyDialogAnswer(true), kCustomizeTop);
    EXPECT_STREQ(record.GetTitle(), "");
    EXPECT_EQ(GetSystemSaveData().GetSelectionText(0), "");
    EXPECT_EQ(record.GetProfileSlot(2), 4);
}

TEST_F(TitlePage, BuyAllCountsEveryGroupWhateverTheFilterAndIsCheckedAfterYes)
{
    // All strings are made before any c_str() is taken, since growing the vector can move short
    // strings and leave earlier pointers dangling.
    std::vector<std::string> texts;
    for (int i = 0; i < 27; ++i) texts.push_back("w" + std::to_string(i));
    std::vector<TitleWord> list;
    for (int i = 0; i < 27; ++i) list.push_back({i, texts[size_t(i)].c_str(), i % 3});
    Fill(list);
    Own(0);
    Own(1);
    page.RebuildVisibleLists(1);
    // 27 words less the two owned leaves 25, and 25 x 50 = 1250, although the owned-only lists
    // show just two words at this point.
    EXPECT_EQ(page.BuyAllCost(), 1250u);
    page.buyAllCost = 1250;
    // One point short of the price, to test the boundary; the refusal must leave wallet and flags
    // alone.
    SetPointWallet(1249);
    EXPECT_EQ(page.ApplyDialogAnswer(true), -1);
    EXPECT_EQ(GetPointWallet(), 1249u);
    EXPECT_FALSE(Owned(5));
    EXPECT_TRUE(DialogOpen()) << "not enough points";
    CloseDialog();
    SetPointWallet(1250);
    page.buyAllCost = 1250;
    page.ApplyDialogAnswer(true);
    EXPECT_EQ(GetPointWallet(), 0u);
    EXPECT_EQ(page.buyAllCost, 0u);
    EXPECT_EQ(page.BuyAllCost(), 0u);
    // Group 2 had no owned word before the purchase, so nine entries mean the lists were rebuilt
    // with the filter still on.
    EXPECT_EQ(page.visibleLists[2].size(), 9u) << "the owned-only lists show the new words";
}

TEST_F(TitlePage, TheOwnedOnlyFilterEmptiesEveryGroupWithNothingBought)
{
    Fill({{0, "Iron", 1}, {1, "Fist", 12}, {9000, "Nowhere", 1}, {-1, "Never", 1}});
    EXPECT_EQ(page.groupLists[1].size(), 1u) << "ids without an owned flag are not listed";
    EXPECT_EQ(page.BuyAllCost(), 100u);
    page.RebuildVisibleLists(1);
    for (const auto& list : page.visibleLists) EXPECT_TRUE(list.empty());
    page.group = 1;
    EXPECT_EQ(page.Highlighted(), nullptr);
    EXPECT_FALSE(page.MoveCursor(1));
}

TEST_F(TitlePage, CursorInGroupsOfFiveAndThirty)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 35; ++i) texts.push_back("w" + std::to_string(i));
    std::vector<TitleWord> list;
    for (int i = 0; i < 35; ++i) list.push_back({i, texts[size_t(i)].c_str(), i < 5 ? 0 : 1});
    Fill(list);
    // One case: the state before the move, the two held flags, then the state and return value
    // expected after it.
    struct Move {
        int32_t group, row, top, step;
        bool heldUp, heldDown;
        int32_t wantRow, wantTop;
        bool sound;
    };
    // Thirteen boards show at once, so rows run 0-12 and the word index is top + row. With 30
    // words the last top is 30 - 13 = 17, and 17 + 12 = 29 is the last word. With five words the
    // list fits and top stays 0.
    const Move moves[] = {
        {0, 0, 0, -1, false, false, 4, 0, true},    // up from the first of five wraps
        {0, 4, 0, 1, true, true, 0, 0, true},       // down from the last wraps also while held
        {0, 0, 0, 12, false, false, 0, 0, false},   // right from row 0 lands on row 0 again
        {0, 3, 0, -12, false, false, 4, 0, true},   // left from row 3 goes to row 4
        {1, 12, 17, 1, false, true, 12, 17, false}, // held down stops on the last word silently
        {1, 12, 17, 1, false, false, 0, 0, true},   // a fresh press wraps to the first
        {1, 0, 0, 12, false, false, 12, 0, true},   // right from the first page's row 0
        {1, 12, 0, 12, false, false, 12, 12, true}, // the next right scrolls by 12
        {1, 0, 0, -1, true, false, 0, 0, false},    // held up stops on the first word
    };
    for (const Move& m : moves) {
        page.group = m.group;
        page.cursorRow = m.row;
        page.topIndex[size_t(m.group)] = m.top;
        page.heldUp = m.heldUp;
        page.heldDown = m.heldDown;
        EXPECT_EQ(page.MoveCursor(m.step), m.sound) << m.group << " " << m.row << " " << m.step;
        EXPECT_EQ(page.cursorRow, m.wantRow) << m.group << " " << m.row << " " << m.step;
        EXPECT_EQ(page.topIndex[size_t(m.group)], m.wantTop) << m.group << " " << m.row << " " << m.step;
    }
}

TEST_F(TitlePage, WithoutItsTextFileThePageStillBecomesReady)
{
    // This fills the shared table; fresh has no lists until its own Init builds them from it.
    Fill({{0, "Iron", 1}});
    CCustomizeMenuTitle fresh;
    EXPECT_EQ(fresh.Init(), 0);
    EXPECT_EQ(fresh.ready.load(), 1);
    EXPECT_STREQ(fresh.PageText(0), "");
    EXPECT_EQ(fresh.visibleLists[1].size(), 1u);
}

}  // namespace
