// The online menus' resources: text tables and menu-info records, the chat message table, the
// chat sound lists, the BGM list and its saved choice, the holder's release and poll, the drawing
// helpers and the constant tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "code/savedata/systemsavedata.h"
#include "code/scene/networkmenucs/netwidgetsteps.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/bgmlist.h"
#include "code/scene/networkmenucs/resources/tables/chatselist.h"
#include "code/scene/networkmenucs/resources/tables/netmenuconstants.h"
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/netwidgets/netconfigwindow.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/netwidgets/nethelpicon.h"
#include "code/scene_sub/netwidgets/netmenuheader.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/screenwidget_testfixture.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

using Scope = CNetworkMenuResourceData::ReleaseScope;

// The returned pointer aims into one static string, so the next call overwrites the path the last
// one gave. Use it within the same expression, with one call per expression. "key.csv" gives
// "grpdat/Network/csv/key.csv".
const char* NetMenuCsvPath(const char* file)
{
    static std::string path;
    path = std::string("grpdat/Network/csv/") + file;
    return path.c_str();
}

// ---- text tables ------------------------------------------------------------------------------

TEST(NetworkTextTable, CellsFollowTheCsvRulesAndAReloadPointsIntoTheNewBuffer)
{
    TempDataFolder folder;
    // The quoted cells may hold a comma or a line break, so the third row spans two lines of the
    // file and still counts as one. That puts the empty line at row 3 and "last" at row 4.
    folder.Write(NetMenuCsvPath("player_match.csv"), "   \r\n\"a, b\"\r\n\"two\r\nlines\"\r\n\r\nlast\r\n");
    // Row 0: cells 0-2 present, 3 empty, 4 present.
    folder.Write(NetMenuCsvPath("player_match_create_setting.csv"), "n0,n1,n2,,n4\r\nm0\r\n");
    CNetworkMenuTexts texts;
    texts.Load();
    const CNetworkTextTable& players = texts.Table(NetworkTextTableId::PlayerMatch);
    EXPECT_STREQ(players.Cell(0), "   ") << "a cell of spaces is present";
    EXPECT_STREQ(players.Cell(1), "a, b");
    EXPECT_STREQ(players.Cell(2), "two\r\nlines");
    EXPECT_EQ(players.Cell(3), nullptr) << "an empty line has no cells";
    EXPECT_STREQ(players.Cell(4), "last");
    EXPECT_EQ(players.Cell(5), nullptr);
    // Text turns an absent cell into an empty string where Cell gives null, so a caller may print
    // its result without a check.
    EXPECT_STREQ(players.Text(64), "");
    const CNetworkTextTable& create = texts.Table(NetworkTextTableId::PlayerMatchCreateSetting);
    EXPECT_STREQ(create.Cell(0, 2), "n2");
    EXPECT_EQ(create.Cell(0, 3), nullptr);
    EXPECT_STREQ(create.Cell(0, 4), "n4");
    EXPECT_STREQ(create.Cell(1, 0), "m0");
    EXPECT_EQ(texts.Table(NetworkTextTableId::Key).Cell(0), nullptr) << "a missing file leaves its table empty";

    // Release, a changed file, load: every cell lies in the new buffer.
    texts.ReleaseAll(false);
    // The reference taken before the release stays good, because the table belongs to `texts` and
    // only its contents go. Cell pointers fetched before the release do not.
    EXPECT_EQ(players.Cell(4), nullptr);
    folder.Write(NetMenuCsvPath("player_match.csv"), "new0\r\nnew1\r\n");
    texts.Load();
    CNetworkTextTable& reloaded = texts.Table(NetworkTextTableId::PlayerMatch);
    const char* buffer = reloaded.BufferText();
    for (int row : {0, 1}) {
        const char* cell = reloaded.Cell(row);
        ASSERT_NE(cell, nullptr);
        // The new file is 12 bytes long, so a cell within 16 bytes of the buffer's start lies in
        // the new text. A cell pointer kept from the first load would not pass.
        EXPECT_TRUE(cell >= buffer && cell < buffer + 16);
    }
    // Row 4 held "last" in the first file. The shorter file has to leave it absent rather than
    // show the old cell.
    EXPECT_EQ(reloaded.Cell(4), nullptr);
}

TEST(NetworkTextTable, MenuInfoRecordsTakeTheirRowsAndSkipTheUnreadOnes)
{
    TempDataFolder folder;
    std::string rows;
    // Row r is "r<r>a,r<r>b,r<r>c", so a text read back names both the row and the column it came
    // from.
    for (int r = 0; r < 10; ++r) rows += "r" + std::to_string(r) + "a,r" + std::to_string(r) + "b,r" + std::to_string(r) + "c\r\n";
    folder.Write(NetMenuCsvPath("rank_match_setting_menu_info.csv"), rows);
    folder.Write(NetMenuCsvPath("battle.csv"), "b0\r\n\r\nb2\r\n");
    CNetworkMenuTexts texts;
    texts.Load();
    const CMenuInfoFile& setting = texts.MenuInfo(MenuInfoFileId::RankMatchSettingMenuInfo);
    EXPECT_STREQ(setting.Text(0, 1), "r0b");
    // The file does have "r0c" in that place; the record's own size, not the row's, decides how
    // many texts are taken.
    EXPECT_STREQ(setting.Text(0, 2), "") << "record 0 takes two texts";
    EXPECT_STREQ(setting.Text(6, 0), "r6a");
    // Record 6 still takes row 6, and record 7 takes row 8, so from there the record number and
    // the row number differ by one.
    EXPECT_STREQ(setting.Text(7, 0), "r8a") << "row 7 is never read";
    // Row 9 exists in the file, but there is no record 8 to take it. An item out of range gives an
    // empty string, not null.
    EXPECT_STREQ(setting.Text(8, 0), "") << "an item past the records";
    const CMenuInfoFile& battle = texts.MenuInfo(MenuInfoFileId::Battle);
    // In this file record 0 takes its texts down the rows, one from each: rows 0, 1 and 2 become
    // texts 0, 1 and 2. The empty row 1 keeps its place as an empty text, so "b2" does not move
    // up.
    EXPECT_STREQ(battle.Text(0, 0), "b0");
    EXPECT_STREQ(battle.Text(0, 1), "");
    EXPECT_STREQ(battle.Text(0, 2), "b2");
}

// ---- message table ----------------------------------------------------------------------------

NetworkMessageTable ParseMessages(std::string text)
{
    // The text is taken by value so that a terminator can be added, and the length passed on
    // leaves that terminator out. The buffer is gone when the caller reads the table, so the table
    // has to hold its own copies of names and texts.
    NetworkMessageTable table;
    text.push_back('\0');
    ParseNetworkMessages(table, text.data(), uint32_t(text.size() - 1));
    return table;
}

TEST(NetworkMessageTable, HeadersMessagesAndSoundNumbers)
{
    // A header needs the exact prefix "%CATEGORY%". The lower-case row and the one without the
    // closing percent sign are plain messages, which makes five under Greet. The 7 after the
    // header's name is not part of the name.
    const NetworkMessageTable table = ParseMessages(
        "%CATEGORY%Greet,7\r\n"
        "Hello,3\r\n"
        "%category%Greet,\r\n"
        "%CATEGORY Greet,\r\n"
        "Number,abc\r\n"
        "None,\r\n"
        "%CATEGORY%Second\r\n"
        "x\r\n"
        ",\r\n"
        "after the end\r\n");
    ASSERT_EQ(table.categoryCount, 2);
    const NetworkMessageCategory& greet = table.categories[0];
    EXPECT_STREQ(greet.name, "Greet");
    ASSERT_EQ(greet.messageCount, 5);
    const struct {
        const char* text;
        // An absent or empty second cell means no sound and gives -1, while a cell that is not a
        // number gives 0. The two must stay apart, as 0 is not the mark for "no sound".
        int32_t sound;
    } kExpected[] = {{"Hello", 3}, {"%category%Greet", -1}, {"%CATEGORY Greet", -1}, {"Number", 0}, {"None", -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(greet.messages[size_t(i)].text, kExpected[i].text) << i;
        EXPECT_EQ(greet.messages[size_t(i)].sound, kExpected[i].sound) << i;
    }
    EXPECT_STREQ(table.categories[1].name, "Second");
    EXPECT_EQ(table.categories[1].messageCount, 1) << "the row with an empty first cell ends the table";
}

TEST(NetworkMessageTable, RowsPastTheLimitsAreDroppedAndLongTextsCutOnACharacterBoundary)
{
    std::string text = "orphan before any header\r\n";
    // Headers C0 to C32 are one more than the table's 32 places, so the message rows added below
    // all follow the dropped C32. They must not fall to C31, the last category that was kept.
    for (int c = 0; c < 33; ++c) text += "%CATEGORY%C" + std::to_string(c) + "\r\n";
    // The last category (the 32nd) gets 65 messages, the first one an 80-byte text whose 64th byte
    // starts a two-byte character.
    text += std::string(63, 'a') + "\x82\xA0" + std::string(15, 'b') + "\r\n";
    for (int m = 1; m < 65; ++m) text += "m" + std::to_string(m) + "\r\n";
    const NetworkMessageTable table = ParseMessages(text);
    EXPECT_EQ(table.categoryCount, 32);
    EXPECT_STREQ(table.categories[31].name, "C31");
    EXPECT_EQ(table.categories[0].messageCount, 0) << "the orphan row belongs to no category";
    // The 33rd header has no room: its messages are dropped with it.
    EXPECT_EQ(table.categories[31].messageCount, 0);
}

TEST(NetworkMessageTable, LongTextIsCutBeforeATwoByteCharacterAndTheTableHoldsSixtyFourMessages)
{
    // 63 letters, a two-byte character and 15 more letters make 80 bytes. The lead byte 0x82 is
    // the 64th, and keeping it alone would leave half a character at the end of the text.
    std::string text = "%CATEGORY%C\r\n" + std::string(63, 'a') + "\x82\xA0" + std::string(15, 'b') + "\r\n";
    // With the long text as message 0, the rows m1 to m64 make 65 messages. The table keeps 64, so
    // m63 is the last at index 63 and m64 is dropped.
    for (int m = 1; m < 65; ++m) text += "m" + std::to_string(m) + "\r\n";
    const NetworkMessageTable table = ParseMessages(text);
    ASSERT_EQ(table.categories[0].messageCount, 64);
    EXPECT_EQ(std::strlen(table.categories[0].messages[0].text), 63u) << "the two-byte character does not fit";
    EXPECT_STREQ(table.categories[0].messages[63].text, "m63");
}

TEST(NetworkMessageTable, LoadingTwiceGivesTheSameTableAndAMissingFileAnEmptyOne)
{
    TempDataFolder folder;
    EXPECT_FALSE(LoadNetworkMessageCsv());
    EXPECT_EQ(GetNetworkMessageTable().categoryCount, 0);
    folder.Write(NetMenuCsvPath("message.csv"), "%CATEGORY%A\r\nhi,2\r\n");
    ASSERT_TRUE(LoadNetworkMessageCsv());
    // The second load has to replace the first. If it appended, the category count below would be
    // 2.
    ASSERT_TRUE(LoadNetworkMessageCsv());
    EXPECT_EQ(GetNetworkMessageTable().categoryCount, 1);
    EXPECT_EQ(GetNetworkMessageTable().categories[0].messageCount, 1);
    ClearNetworkMessageTable();
    // A cleared message reads -1, the mark for no sound, and not 0, which could pass for a sound
    // number.
    EXPECT_EQ(GetNetworkMessageTable().categories[0].messages[0].sound, -1);
}

// ---- chat sounds ------------------------------------------------------------------------------

TEST(ChatSeLists, RowsFillEntriesUpToTheFirstIncompleteRow)
{
    TempDataFolder folder;
    // The row "2" has no name and ends the list, so the complete row for 3 after it is not read.
    // Entries 0 and 1 are the ones in use.
    folder.Write(NetMenuCsvPath("chat_se/chat_se_00.csv"), "1,Se/a\r\n1,Se/b\r\n2\r\n3,Se/c\r\n");
    // A name of 64 bytes is one too long, but its row is complete, so reading goes on and number 5
    // is still found. Only a row that lacks a cell ends the list.
    folder.Write(NetMenuCsvPath("chat_se/chat_se_01.csv"), "4," + std::string(64, 'x') + "\r\n5,Se/d\r\n");
    ChatSeLists lists;
    LoadChatSeLists(lists);
    EXPECT_EQ(lists[0].entries[0].used + lists[0].entries[1].used + lists[0].entries[2].used, 2);
    EXPECT_STREQ(FindChatSe(lists[0], 1), "Se/a") << "the first entry with the number wins";
    EXPECT_EQ(FindChatSe(lists[0], 3), nullptr);
    // A message without a sound carries -1, so a lookup with that number must find nothing.
    EXPECT_EQ(FindChatSe(lists[0], -1), nullptr);
    EXPECT_EQ(FindChatSe(lists[1], 4), nullptr) << "a name over 63 bytes leaves its entry unused";
    EXPECT_STREQ(FindChatSe(lists[1], 5), "Se/d");
    EXPECT_FALSE(lists[2].buffer.IsLoaded());
    EmptyChatSeList(lists[0]);
    EXPECT_EQ(FindChatSe(lists[0], 1), nullptr);
}

TEST(ChatSeLists, ALoadFillsTheSlotAndAnUnknownNumberEmptiesIt)
{
    TempDataFolder folder;
    folder.Write(NetMenuCsvPath("chat_se/chat_se_00.csv"), "1,Se/a\r\n");
    ChatSeLists lists;
    LoadChatSeLists(lists);
    CNetworkSeLoadThread& thread = GetNetworkSeLoadThread();
    // The loader thread is shared by the whole program and keeps a pointer to the lists it
    // searches. `lists` is local, so the pointer has to be set back before the test ends.
    thread.SetLists(&lists);
    ChatSeSlot slot;
    // The thread writes the result through the slot's address. The slot must outlive the request
    // and may be read only after the Join.
    ASSERT_TRUE(thread.Request({0, 0, 1, &slot}));
    thread.Join();
    EXPECT_NE(slot, nullptr);
    // Number 9 is not in the list. The slot still holds the sound from the first request, so the
    // null shows that a failed lookup empties it instead of leaving the old sound.
    ASSERT_TRUE(thread.Request({0, 0, 9, &slot}));
    thread.Join();
    EXPECT_EQ(slot, nullptr);
    ASSERT_TRUE(thread.Request({0, 40, 1, &slot}));
    thread.Join();
    EXPECT_EQ(slot, nullptr);
    thread.SetLists(&GetNetworkMenuResourceData().chatSe);
}

// ---- BGM list ---------------------------------------------------------------------------------

class BgmListTest : public ::testing::Test {
protected:
    // The loader, the list and the selection outlive a test. The thread is joined first, so that
    // no preview is still at work on them when they are reset.
    void SetUp() override
    {
        GetBgmLoadThread().Join();
        MarkBgmListUnloaded();
        GetBgmSelection() = BgmSelectionState{};
    }
    void TearDown() override
    {
        GetBgmLoadThread().Join();
        MarkBgmListUnloaded();
        GetBgmSelection() = BgmSelectionState{};
    }
    // As a member of the fixture the folder is destroyed after TearDown, so the loader has been
    // joined by the time its files go away.
    TempDataFolder folder;
};

TEST_F(BgmListTest, SectionsFollowTheThreeFixedEntries)
{
    // The three sections cover the partial cases: a complete one, one without a num, which gets 1
    // and whose name ends at the tab, and one without a name, which keeps an empty name. They
    // become entries 3 to 5, after the fixed ones.
    folder.Write("grpdat/CSel/bgmselect.txt", "[00]\r\nname=One\r\nnum=5\r\n[01]\r\nname=Two\tx\r\n[05]\r\nnum=9\r\n");
    LoadBgmList();
    const std::vector<BgmListEntry>& entries = GetBgmList().entries;
    ASSERT_EQ(entries.size(), 6u);
    const int32_t kNumbers[6] = {41, -1, -2, 5, 1, 9};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(entries[i].number, kNumbers[i]) << i;
    EXPECT_EQ(entries[3].name, "One");
    EXPECT_EQ(entries[4].name, "Two");
    EXPECT_EQ(entries[5].name, "");
    // Entries 1 and 2 carry the negative numbers for no BGM and random, and a draw must not return
    // them. An even draw over all six entries would miss both fifty times running less than once
    // in a hundred million tries.
    for (int draw = 0; draw < 50; ++draw) EXPECT_GT(PickRandomBgm(), 0);
}

TEST_F(BgmListTest, NoneAndRandomArePreviewedAsChosen)
{
    LoadBgmList();
    ASSERT_EQ(GetBgmList().entries.size(), 3u) << "a missing file leaves the fixed entries";

    // No BGM (entry 2): the music stops and the selection is no BGM.
    EXPECT_EQ(RequestBgmPreview(0, 2), 0);
    while (PollBgmPreviewLoad()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above ends when the poll reports no load under way, so the music and the selection
    // can be read here without racing the loader.
    EXPECT_EQ(GetCurrentBgm(), -1);
    EXPECT_EQ(GetBgmSelectionNumber(0), kBgmNone);

    // Random (entry 1): the selection stays random.
    RequestBgmPreview(0, 1);
    while (PollBgmPreviewLoad()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(GetBgmSelectionNumber(0), kBgmRandom);
    // The three fixed entries have the indexes 0 to 2, so 3 is the first one past the list. The
    // returned 3 equals the entry count and tells a refused index from an accepted one, which
    // returns 0.
    EXPECT_EQ(RequestBgmPreview(0, 3), 3) << "an index past the list returns the count";
    EXPECT_EQ(RequestBgmPreview(1, 0), 0);
}

TEST_F(BgmListTest, AReleaseWaitsForAPreviewBeforeItClosesTheStream)
{
    LoadBgmList();
    RequestBgmPreview(0, 0);
    EXPECT_EQ(GetBgmSelection().pending, 1);
    // A release of the holder waits for the preview before it closes the stream.
    GetNetworkMenuResourceData().Release(Scope::kEverything, 0);
    // Nothing polled or joined the loader since the request, so a stopped thread here means that
    // Release itself waited for it.
    EXPECT_EQ(GetBgmLoadThread().IsRunning(), 0);
    EXPECT_FALSE(PollBgmPreviewLoad());
}

// ---- the holder -------------------------------------------------------------------------------

TEST(NetworkMenuResourceData, ReleaseKeepsThePlayerMatchTableOnlyWhenAsked)
{
    TempDataFolder folder;
    folder.Write(NetMenuCsvPath("player_match.csv"), "p0\r\n");
    folder.Write(NetMenuCsvPath("key.csv"), "k0\r\n");
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.Release(Scope::kEverything, 0);
    // The spare group holds nothing of its own and shows that such a group may stand in the list.
    data.groupList = {NetworkResourceGroup::Texts, NetworkResourceGroup::Spare};
    LoadNetworkMenuResourcesNow(0);
    ASSERT_STREQ(data.Table(NetworkTextTableId::Key).Cell(0), "k0");
    EXPECT_EQ(data.textGap, 8);

    data.Release(Scope::kAllButScene, 1);
    EXPECT_STREQ(data.Table(NetworkTextTableId::Key).Cell(0), "k0") << "the partial release keeps the shared tables";
    // This time the keep flag matters: the full release empties the key table but spares the
    // player-match table.
    data.Release(Scope::kEverything, 1);
    EXPECT_EQ(data.Table(NetworkTextTableId::Key).Cell(0), nullptr);
    EXPECT_STREQ(data.Table(NetworkTextTableId::PlayerMatch).Cell(0), "p0");
    // The group list outlives the full release above, which is why the texts group is still there
    // to be released by name.
    data.Release(Scope::kListedGroups, 0);
    EXPECT_EQ(data.Table(NetworkTextTableId::PlayerMatch).Cell(0), nullptr)
        << "the texts group's release ignores the keep flag";
    // The groups are already empty here; releasing them again must do no harm.
    data.Release(Scope::kListedGroups, 0);
    data.Release(Scope::kEverything, 0);
    // The holder is shared by all the tests, so a list left behind would steer the next load or
    // release by list.
    data.groupList.clear();
}

TEST(NetworkMenuResourceData, PollIsDoneWithoutAThreadAndNotDoneAfterAReleaseWhileItRuns)
{
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.thread.Join();
    // Release clears load-finished, so the 1 checked below can come only from the poll.
    data.Release(Scope::kEverything, 0);
    EXPECT_TRUE(PollNetworkMenuResourceLoad()) << "no thread: done at once";
    EXPECT_EQ(data.thread.loadFinished, 1);

    // The spare group loads nothing of its own; a module step holds the loader until the test lets go.
    std::atomic<bool> release{false};
    std::atomic<int> listResets{0};
    NetworkResourceModuleHooks& hooks = GetNetworkResourceModuleHooks();
    // The step runs on the loader thread and waits for the flag, which keeps the load unfinished
    // for as long as the test needs. The flag is atomic because two threads use it.
    hooks.Group(NetworkResourceGroup::Spare).load = [&] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    hooks.resetListStates = [&] { ++listResets; };
    data.groupList = {NetworkResourceGroup::Spare};
    ASSERT_EQ(StartNetworkMenuResourceLoad(1), 1);
    EXPECT_FALSE(PollNetworkMenuResourceLoad());
    // The loader's step is still waiting for the flag, so a Release that joined the thread here
    // would hang for good. It clears load-finished and returns while the load goes on.
    data.Release(Scope::kAllButScene, 0);
    EXPECT_FALSE(PollNetworkMenuResourceLoad()) << "load-finished cleared, the thread still runs";
    release = true;
    while (!PollNetworkMenuResourceLoad()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(listResets.load(), 1);
    EXPECT_TRUE(PollNetworkMenuResourceLoad());
    EXPECT_EQ(listResets.load(), 1) << "only the first poll that sees the end resets the lists";
    // The hooks refer to this test's locals and must go before those do. The polls above have seen
    // the thread end, so the loader is not calling a step while it is replaced.
    hooks.Group(NetworkResourceGroup::Spare).load = nullptr;
    hooks.resetListStates = nullptr;
    data.groupList.clear();
    data.Release(Scope::kEverything, 0);
}

TEST(NetworkMenuResourceData, GroupsFillTheWidgetKitAndReleasesEmptyIt)
{
    TempDataFolder folder;
    // Rows of one cell each, the listed rows at their numbers.
    auto rows = [](int first, std::initializer_list<const char*> texts) {
        // Filler rows r0, r1 and so on take the numbers below `first`, so the listed texts start
        // at row `first`. With 15, "wins" is row 15 and "100.00" is row 19.
        std::string csv;
        for (int row = 0; row < first; ++row) csv += "r" + std::to_string(row) + "\r\n";
        for (const char* text : texts) csv += std::string(text) + "\r\n";
        return csv;
    };
    folder.Write(NetMenuCsvPath("rank_match.csv"), rows(15, {"wins", "losses", "matches", "points", "100.00"}));
    folder.Write(NetMenuCsvPath("ranking.csv"), rows(52, {"rate", "plays"}));
    folder.Write(NetMenuCsvPath("player_name.csv"), rows(28, {"Stranger"}));
    // The front end installs the widgets' steps with its scenes; the holder alone has none.
    InstallNetworkWidgetResourceSteps();
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.Release(Scope::kEverything, 0);
    // The menu animation file is missing: its slot still counts as loaded and the header's sets
    // are built empty.
    data.groupList = {NetworkResourceGroup::WidgetAnimeManagers, NetworkResourceGroup::MenuAnimation,
                      NetworkResourceGroup::Texts};
    LoadNetworkMenuResourcesNow(0);
    EXPECT_TRUE(AreConfigWindowAnimesReady());
    EXPECT_TRUE(IsNetworkHelpBarIconAnimeLoaded());
    EXPECT_TRUE(CNetworkMenuHeader::Get().IsBuilt());
    // The labels alternate between the two files: rows 15 and 16 of rank_match, row 52 of ranking,
    // rows 17 and 18 of rank_match, then row 53 of ranking. Row 19, "100.00", is the separate
    // label and so is not among the six.
    const char* words[6] = {"wins", "losses", "rate", "matches", "points", "plays"};
    for (int k = 0; k < 6; ++k) EXPECT_STREQ(GetNetworkMenuUnitWord(k), words[k]) << k;
    EXPECT_EQ(GetNetworkMenuTextState().numberGap, 8);
    EXPECT_STREQ(GetCharacterDisplayName(28), "Stranger");

    // The group-by-group release empties what the groups filled; the unit words keep their texts.
    data.Release(Scope::kListedGroups, 0);
    EXPECT_FALSE(AreConfigWindowAnimesReady());
    EXPECT_FALSE(IsNetworkHelpBarIconAnimeLoaded());
    EXPECT_FALSE(CNetworkMenuHeader::Get().IsBuilt());
    EXPECT_STREQ(GetCharacterDisplayName(28), "");
    EXPECT_STREQ(GetNetworkMenuUnitWord(2), "rate");

    // The scene's partial release keeps the header sets and the shared managers; the full release
    // empties them and forgets the parts sheet.
    LoadNetworkMenuResourcesNow(0);
    data.Release(Scope::kAllButScene, 0);
    EXPECT_TRUE(CNetworkMenuHeader::Get().IsBuilt());
    EXPECT_TRUE(AreConfigWindowAnimesReady());
    EXPECT_STREQ(GetCharacterDisplayName(28), "Stranger") << "the partial release keeps the player-name table";
    // The holder's own address serves as a non-null handle. It is no texture, so nothing may draw
    // with it, and the full release must forget it without releasing it.
    SetNetworkPartsTexture(reinterpret_cast<D3DTEX_ST*>(&data));
    data.Release(Scope::kEverything, 0);
    EXPECT_FALSE(CNetworkMenuHeader::Get().IsBuilt());
    EXPECT_FALSE(AreConfigWindowAnimesReady());
    EXPECT_EQ(GetNetworkPartsTexture(), nullptr);
    EXPECT_STREQ(GetCharacterDisplayName(28), "");
    data.groupList.clear();
}

TEST(NetworkMenuResourceData, TheSceneListHoldsTheKeptOrTheNewMenuBackground)
{
    using G = NetworkResourceGroup;
    CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
    data.BuildMenuResourceList(false);
    // One of the 31 groups is left out, the menu background that does not apply.
    EXPECT_EQ(data.groupList.size(), 30u);
    EXPECT_NE(std::find(data.groupList.begin(), data.groupList.end(), G::KeptMenuBackground), data.groupList.end());
    data.BuildMenuResourceList(true);
    // The second build starts the list afresh. If it added to the first one, the kept background
    // would still be found.
    EXPECT_EQ(std::find(data.groupList.begin(), data.groupList.end(), G::KeptMenuBackground), data.groupList.end());
    EXPECT_NE(std::find(data.groupList.begin(), data.groupList.end(), G::NewMenuBackground), data.groupList.end());
    data.groupList.clear();
}

// ---- drawing helpers --------------------------------------------------------------------------

class NetworkDrawTest : public ScreenWidgetTest {
protected:
    // The holder's textures are shared with the other tests, so they are put aside here and put
    // back in TearDown. Each sheet gets its own number, by which a recorded quad shows the texture
    // it was cut from.
    void SetUp() override
    {
        ScreenWidgetTest::SetUp();
        CNetworkMenuResourceData& data = GetNetworkMenuResourceData();
        saved_ = data.textures;
        data.textures.fill(nullptr);
        data.textures[CNetworkMenuResourceData::kNewIcons1] = Sheet(90);
        data.textures[CNetworkMenuResourceData::kFpsLevelIcons] = Sheet(91);
        data.textures[CNetworkMenuResourceData::kNewIcons0] = Sheet(92);
    }
    void TearDown() override
    {
        GetNetworkMenuResourceData().textures = saved_;
        ScreenWidgetTest::TearDown();
    }
    std::array<D3DTEX_ST*, CNetworkMenuResourceData::kTextureCount> saved_{};
};

TEST_F(NetworkDrawTest, IconsPickTheirCells)
{
    DrawRankIcon(nullptr, 10, 20, 9, 3, 0xFFFFFFFFu, 5);
    ASSERT_EQ(sink.quads.size(), 1u);
    // Grade 9 step 3 is 9 * 4 + 3 = 39. With eight 32-pixel cells to a row that is row 4, column
    // 7, hence the source corner at 224, 128.
    EXPECT_TRUE(sink.Is(0, Sheet(90), 10, 20, 32, 32, 224, 128)) << "grade 9 step 3 is cell 39";
    DrawRankIcon(nullptr, 10, 20, 9, -1, 0xFFFFFFFFu, 5);
    DrawRankIconNoStep(10, 20, 3, 5);
    DrawRankIcon(nullptr, 10, 20, 10, 0, 0xFFFFFFFFu, 5);
    // The count is unchanged after three calls: a step of -1, an icon without a step, and grade 10
    // each draw nothing.
    EXPECT_EQ(sink.quads.size(), 1u);

    sink.quads.clear();
    EXPECT_EQ(DrawFpsLevelIcon(100, 0, 5, 0xFFFFFFFFu, 1), 116);
    EXPECT_TRUE(sink.Is(0, Sheet(91), 100, 0, 16, 32, 0, 0)) << "kind 5 is icon 0";
    // Kind 6 has no icon but still moves x on by 16, so whatever follows keeps its place in the
    // row.
    EXPECT_EQ(DrawFpsLevelIcon(100, 0, 6, 0xFFFFFFFFu, 1), 116);
    EXPECT_EQ(sink.quads.size(), 1u);
    DrawFpsLevelIcon(0, 0, 3, 0xFFFFFFFFu, 1);
    // Kind 3 is icon 4. Four icons of 16 pixels fill a row, so it is the first of the second row,
    // 32 pixels down.
    EXPECT_TRUE(sink.Is(1, Sheet(91), 0, 0, 16, 32, 0, 32)) << "icon 4 starts the second row";

    sink.quads.clear();
    DrawStatusIconPair(50, 0, -1, 0xFFFFFFFFu, 1, 2, true);
    ASSERT_EQ(sink.quads.size(), 1u) << "second -1 draws only the first icon";
    // Source x 32 is icon 2 of the first row, 2 * 16.
    EXPECT_TRUE(sink.Is(0, Sheet(91), 48, 0, 16, 32, 32, 0));
}

TEST_F(NetworkDrawTest, WideWindowAndNinePieceBox)
{
    DrawNetworkWideWindow(200, 255, 10);
    ASSERT_GE(sink.quads.size(), 3u);
    EXPECT_EQ(sink.quads[0].y, 260);
    // The strips meet without a gap: 260 + 64 = 324, and 324 + 128 = 452 for the third.
    EXPECT_EQ(sink.quads[1].y, 324);
    EXPECT_EQ(sink.quads[1].height, 128);
    EXPECT_EQ(sink.quads[2].y, 452);

    // Pieces 0-8 of the table: corners 128 x 48, middle column 32 wide, middle row 192 high.
    const int32_t pieces[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    sink.quads.clear();
    // The box is exactly two corners wide (2 * 128) and two corners high (2 * 48), so nothing is
    // left for the inside. The bottom row then starts at 100 + 48 = 148.
    DrawNinePieceBox(100, 256, 96, Sheet(93), pieces, 0xFFFFFFFFu);
    ASSERT_EQ(sink.quads.size(), 6u) << "no inner height: only the top and bottom rows";
    EXPECT_EQ(sink.quads[1].width, 32) << "no inner width: the middle piece keeps its own width";
    EXPECT_EQ(sink.quads[2].x, 128);
    EXPECT_EQ(sink.quads[3].y, 148);
    sink.quads.clear();
    DrawNinePieceBox(0, 300, 200, Sheet(93), pieces, 0xFFFFFFFFu);
    ASSERT_EQ(sink.quads.size(), 9u);
    // The middle piece fills what the corners leave: 300 - 2 * 128 = 44 wide and 200 - 2 * 48 =
    // 104 high. The last corner therefore starts at 128 + 44 = 172 and 48 + 104 = 152.
    EXPECT_EQ(sink.quads[4].width, 44);
    EXPECT_EQ(sink.quads[4].height, 104);
    EXPECT_EQ(sink.quads[8].x, 172);
    EXPECT_EQ(sink.quads[8].y, 152);
}

// ---- constants --------------------------------------------------------------------------------

TEST(NetworkMenuConstants, LayoutValuesByLanguageAndLimiters)
{
    const struct {
        // Index 10 depends on the language, 840 for 3 and 8 but 432 for 9, while index 9 is 800
        // for both 3 and 9. Index 67 gives 0.
        int32_t index, language, value;
    } kCases[] = {{6, 0, 8}, {9, 3, 800}, {10, 3, 840}, {9, 9, 800}, {10, 9, 432}, {10, 8, 840}, {67, 0, 0}};
    for (const auto& c : kCases) EXPECT_EQ(GetNetworkLayoutValueForLanguage(c.index, c.language), c.value) << c.index << "/" << c.language;
    // The counter range runs from 0 to 99999999, so a negative count becomes 0 and a nine-digit
    // one becomes eight nines.
    EXPECT_EQ(ClampToCounterRange(-5), 0);
    EXPECT_EQ(ClampToCounterRange(123456789), 99999999);
    EXPECT_EQ(ClampTo999999(1000000), 999999u);
    EXPECT_EQ(ClampTo999(5000), 999u);
    EXPECT_EQ(GetNetworkMenuColor(8), 0xFFFF4040u);
    EXPECT_EQ(GetNetworkValueLimit(4), 99999999);
}

}  // namespace
