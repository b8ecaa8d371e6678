/*
 * Checks the path of a win quote from its number to its drawable text: a weighted table picks the
 * number, a text script or its companion CSV supplies the lines, and "@LINE_CG@" tags in a line
 * place pictures. Apart from the tag tests, the cases write small files into a temporary data
 * folder and read them back through "./" paths. The table tests share a fixture that needs a
 * loaded character table, a script VM and a battle world before a lot is drawn. The layout that
 * decides a quote's height on screen is program-wide state, so the test that changes it also puts
 * it back.
 */
#include "code/sceneproc/battle/winmessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineCgTag, FillsTheNamedRecordAndConsumesTheTag)
{
    LineCgRecords records;
    // The first number picks the record, the second is its line, the third its x and the tenth its
    // sourceHeight. Checking both ends of the list would show a field that had slipped by one.
    const std::string text = "@LINE_CG@<2,1,10,20,30,40,5,6,7,8>rest";
    const char* cursor = text.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 1);
    EXPECT_STREQ(cursor, "rest");
    EXPECT_EQ(records[2].line, 1);
    EXPECT_EQ(records[2].x, 10);
    EXPECT_EQ(records[2].sourceHeight, 8);

    // Reading stops at the first missing value: the rest keep their defaults.
    const std::string partial = "@LINE_CG@<3,0,4>x";
    cursor = partial.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 1);
    EXPECT_EQ(records[3].line, 0);
    EXPECT_EQ(records[3].x, 4);
    EXPECT_EQ(records[3].y, 0);
    EXPECT_EQ(records[3].sourceHeight, 0);

    // Indexes above 9 and negative ones store nothing but are consumed.
    for (const char* bad : {"@LINE_CG@<10,1,1>a", "@LINE_CG@<-1,1,1>a"}) {
        // Fresh records for each bad tag, so a line still at its default of -1 proves that nothing
        // was stored by this tag.
        LineCgRecords untouched;
        cursor = bad;
        EXPECT_EQ(ParseLineCgTag(untouched, cursor), 1) << bad;
        EXPECT_STREQ(cursor, "a") << bad;
        for (const LINE_CG_RECORD& r : untouched) EXPECT_EQ(r.line, -1) << bad;
    }

    // Without "<" record 0 is reset; without ">" the cursor stops at the end of the text.
    records[0].line = 4;
    const std::string bare = "@LINE_CG@ tail";
    cursor = bare.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 1);
    EXPECT_EQ(records[0].line, -1);
    EXPECT_EQ(*cursor, '\0');

    // A mere beginning of the tag name is no tag: the result is 0 and the cursor has not moved,
    // which leaves the characters to be handled as ordinary text.
    const std::string plain = "@LINE_C";
    cursor = plain.c_str();
    EXPECT_EQ(ParseLineCgTag(records, cursor), 0);
    EXPECT_EQ(cursor, plain.c_str());
}

}  // namespace

#include "code/btlfunc/world/btlglobals.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Gives each test two characters, a script VM and a battle world. The numbers passed to Lot follow
// the order of the Status list, so 0 is Ava and 1 is Bo, and the names in the CSV are those of
// name_master, not of the shorter name fields.
class WinMessageTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("System/BtlCharaTbl.txt",
                     "Chara_Table <- { Status = [\n"
                     "  { name_short = \"a\", name_long = \"A\", name_str = \"A\", name_master = \"Ava\" },\n"
                     "  { name_short = \"b\", name_long = \"B\", name_str = \"B\", name_master = \"Bo\" },\n"
                     "] };\n");
        ASSERT_TRUE(LoadBtlCharaTable());
        SetBattleScriptVM(&vm);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed: the table is emptied while the VM is
        // still set, and the global VM pointer is cleared before vm itself goes away.
        table.Clear();
        SetBattleScriptVM(nullptr);
    }
    // Two entries; Ava's line against Bo weighs 3, 0, 1.
    void WriteTable(const char* extra = "")
    {
        // The first row announces the number of entries, a row starting with the bytes 81 A1 opens
        // an entry for a speaker, and the rows below it hold an opponent and one weight per quote.
        // The literals are split after \xA1 because the A of "Ava" and the B of "Bo" are hex
        // digits and would otherwise be taken into the escape.
        folder.Write("BattleRes/win_mes/win_mes_table.csv",
                     std::string("table,2\r\n"
                                 "\x81\xA1" "Ava,q0,q1,q2\r\n"
                                 "Ava,1,1,1\r\n"
                                 "Bo,3,0,1\r\n"
                                 "note\r\n"
                                 "\x81\xA1" "Bo,q0\r\n"
                                 "Ava,-4\r\n"
                                 "Bo,2\r\n") + extra);
    }
    TempDataFolder folder;
    CSquirrel vm{1024};
    CBattleWorld world;
    // Declared after the world it refers to, so it is built later and destroyed earlier.
    CBattleScope scope{world};
    CWinMessageTableCSV table;
};

TEST_F(WinMessageTable, WeightsGiveCandidatesAndRequestsPickThem)
{
    WriteTable();
    EXPECT_EQ(table.Load(0, "./BattleRes/win_mes/win_mes_table.csv"), -3);  // no lot script: file weights
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[0].messageCount, 3);
    // Candidates (0, 3) and (2, 4).
    EXPECT_EQ(table.Lot(0, 1, 0), 0);
    EXPECT_EQ(table.Lot(0, 1, 1), 2);
    // Position 2 lies past the two candidates and gives quote 0. It does not wrap round: the lot
    // script test gets 0 for position 1 although its single candidate is message 2.
    EXPECT_EQ(table.Lot(0, 1, 2), 0);
    world.random.Seed(1234);
    int seen[3] = {};
    // A request of -1 draws by weight, so message 0 should come up about 150 times in 200 and
    // message 2 about 50 times. Only the order of the counts is checked, which leaves room for a
    // different random sequence.
    for (int i = 0; i < 200; ++i) ++seen[table.Lot(0, 1, -1)];
    EXPECT_GT(seen[0], seen[2]);
    EXPECT_GT(seen[2], 0);
    EXPECT_EQ(seen[1], 0);
    // A negative weight counts as none; unknown characters give quote 0.
    EXPECT_EQ(table.Lot(1, 0, 0), 0);
    EXPECT_EQ(table.Lot(1, 0, -1), 0);
    EXPECT_EQ(table.Lot(5, 0, -1), 0);
}

TEST_F(WinMessageTable, TheLotScriptCanZeroAWeight)
{
    WriteTable();
    // The callback writes Average for messages 0 and 2 and leaves it alone for message 1, which
    // shows what an unwritten slot does to the weight.
    folder.Write("BattleRes/win_mes/win_mes_table.txt",
                 "WinMesTableLotCallback <- {\n"
                 "  Initialize = function() {}, Finalize = function() {}, Begin = function() {}, End = function() {},\n"
                 "  Callback = function() {\n"
                 "    local info = tWinMessageTableCSVCallback.GetWinMesTableLotCallbackInfo();\n"
                 "    if (info.MessageNo == 0) WinMesTableLotCallback.Average <- 0;\n"
                 "    if (info.MessageNo == 2) WinMesTableLotCallback.Average <- 5;\n"
                 "  }\n"
                 "};\n");
    // The callback uses tWinMessageTableCSVCallback, which the script does not define itself, so
    // the binding has to be in the VM before a lot runs the callback.
    BindSceneWinDemoStatus(vm.GetVM());
    ASSERT_EQ(table.Load(0, "./BattleRes/win_mes/win_mes_table.csv"), 0);
    // Message 0 weighs 0; the slot keeps that value for message 1; message 2 weighs 5: one candidate.
    EXPECT_EQ(table.Lot(0, 1, 0), 2);
    // With one candidate, position 1 is already past the end and falls back to quote 0, even
    // though the script gave that quote no weight.
    EXPECT_EQ(table.Lot(0, 1, 1), 0);
    EXPECT_EQ(table.Lot(0, 1, -1), 2);
}

TEST_F(WinMessageTable, MissingAndShortFiles)
{
    EXPECT_EQ(table.Load(0, "./BattleRes/win_mes/none.csv"), -1);
    EXPECT_EQ(table.Lot(0, 1, -1), 0);
    // The file announces three entries and holds one. Load answers -2 here, against -1 for an
    // absent table and -3 for an absent lot script, and the entry that was read stays usable.
    folder.Write("BattleRes/win_mes/short.csv", "table,3\r\n\x81\xA1" "Ava,q0\r\nBo,5\r\n");
    EXPECT_EQ(table.Load(0, "./BattleRes/win_mes/short.csv"), -2);
    ASSERT_EQ(table.Entries().size(), 1u);  // the entry read before stays, its lines end with the file
    EXPECT_EQ(table.Entries()[0].opponents.size(), 1u);
    EXPECT_EQ(table.Lot(0, 1, 0), 0);
}

}  // namespace

namespace {

TEST(WinMessageText, KeysCharaLinesCommentsAndTenLines)
{
    TempDataFolder folder;
    // The reader expects "WinMesScript" as the first line. A quote starts at its key, a two-digit
    // number and a colon, and ends at a line holding a backslash and an e.
    folder.Write("BattleRes/win_mes/script/a/winmes.txt",
                 "WinMesScript\r\n"
                 "WinMes3WinStreak07:\r\n"
                 "chara_type 4\r\n"
                 "chara_type_sub1 6\r\n"
                 "First line // a comment\r\n"
                 "Second /* inside */ line\tafter tab\r\n"
                 "chara_switchframe 30\r\n"
                 "\\e\r\n"
                 "WinMes00:\r\n"
                 "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nchara_type 1\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"
                 "WinMes01:\r\n"
                 "only\r\n");
    folder.Write("BattleRes/win_mes/script/b/winmes.txt", "NotAScript\r\n");
    CWinMessageScript m;
    WinMessageResult r{};
    int32_t found = -1;
    // Kind 1 and number 7 form the key "WinMes3WinStreak07". The return value 99 only says that
    // the file is a quote script; whether the quote itself was there is told by found.
    EXPECT_EQ(ReadWinMessageText(m, "./BattleRes/win_mes/script/a/winmes.txt", 1, 7, r, found), 99);
    EXPECT_EQ(found, 1);
    // Removing a comment leaves the spaces around it, hence the trailing space in the first line
    // and the double space in the second. Everything from a tab onwards is dropped.
    EXPECT_EQ(m.lines, (std::vector<std::string>{"First line ", "Second  line"}));
    // Slot 0 takes the quote number, slot 1 chara_type, slot 3 chara_type_sub1 and slot 6
    // chara_switchframe.
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(r[1], 4);
    EXPECT_EQ(r[3], 6);
    EXPECT_EQ(r[6], 30);
    EXPECT_EQ(m.fontName, "");

    // Ten text lines end a quote without "\e"; "chara_" lines do not count.
    r = {};
    EXPECT_EQ(ReadWinMessageText(m, "./BattleRes/win_mes/script/a/winmes.txt", 0, 0, r, found), 99);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(m.lines.size(), 10u);
    EXPECT_EQ(m.lines.back(), "10");
    // A quote that runs to the end of the file under ten lines is not found.
    EXPECT_EQ(ReadWinMessageText(m, "./BattleRes/win_mes/script/a/winmes.txt", 0, 1, r, found), 99);
    EXPECT_EQ(found, 0);
    // Number 5 has no key in the file. The answer is the same as for an unfinished quote, and the
    // lines are left empty.
    EXPECT_EQ(ReadWinMessageText(m, "./BattleRes/win_mes/script/a/winmes.txt", 0, 5, r, found), 99);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(m.lines.empty());
    // A file with another first line and a file that does not exist both give 0, so the caller
    // cannot tell them apart by the result.
    EXPECT_EQ(ReadWinMessageText(m, "./BattleRes/win_mes/script/b/winmes.txt", 0, 0, r, found), 0);
    EXPECT_EQ(ReadWinMessageText(m, "./BattleRes/win_mes/script/c/winmes.txt", 0, 0, r, found), 0);
    EXPECT_STREQ(WinMessageKeyPrefix(5), "UnlockMes");
    EXPECT_STREQ(WinMessageKeyPrefix(6), "");
}

TEST(WinMessageText, UnlockMessagesTakeSixLinesWithoutTheirCompanionOrCharaTypes)
{
    TempDataFolder folder;
    folder.Write("BattleRes/win_mes/script/chr007/winmes.txt",
                 "WinMesScript\r\n"
                 "WinMes00:\r\nquote\r\n\\e\r\n"
                 "UnlockMes00:\r\n"
                 "chara_type 3\r\nchara_type_sub0 2\r\n"
                 "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    // A companion text is not read for unlock messages.
    folder.Write("BattleRes/win_mes/script/chr007/winmes.csv", "UnlockMes00,other text\r\n");
    CWinMessageScript m;
    // Both start at -1 so that the values checked below must have been written by the call.
    int32_t result = -1, found = -1;
    EXPECT_EQ(ReadUnlockMessage(m, "./BattleRes/win_mes/script/chr007/winmes.txt", result, found), 99);
    EXPECT_EQ(m.lines, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"})) << "eight lines show six";
    EXPECT_EQ(found, 1);
    // Stays 0 although the message carries chara_type 3: the character types are not handed on for
    // unlock messages.
    EXPECT_EQ(result, 0);
    // No such file exists here. The six lines of the call before must be gone, or an old message
    // would remain in the script object.
    EXPECT_EQ(ReadUnlockMessage(m, "./BattleRes/win_mes/script/chr-01/winmes.txt", result, found), 0);
    EXPECT_TRUE(m.lines.empty());
}

TEST(WinMessageText, VerticalAlignmentByLineCount)
{
    TempDataFolder folder;
    folder.Write("w.txt", "WinMesScript\r\nWinMes00:\r\none\r\n\\e\r\nWinMes01:\r\none\r\ntwo\r\n\\e\r\n"
                          "WinMes02:\r\none\r\ntwo\r\nthree\r\n\\e\r\n");
    WinDemoLayout() = WIN_DEMO_LAYOUT{10, 0, 100, 1};
    CWinMessageScript m;
    WinMessageResult r{};
    int32_t found = 0;
    // h = font 10 + ruby 32 + emphasis 32 = 74.
    struct Case { int32_t align, number, y; } cases[] = {{1, 0, 174}, {1, 1, 137}, {1, 2, 100}, {2, 0, 248}, {2, 1, 174}, {0, 0, 100}};
    // Numbers 0, 1 and 2 have one, two and three lines, and three lines fill the full height.
    // Alignment 1 moves a shorter quote down by half the missing height, 100 + 2 * 74 / 2 = 174
    // for one line; alignment 2 moves it by all of it, 100 + 2 * 74 = 248. Alignment 0 stays at
    // 100.
    for (const Case& c : cases) {
        // The position is worked out during the read, so the alignment has to be set before it.
        WinDemoLayout().alignType = c.align;
        ReadWinMessageText(m, "./w.txt", 0, c.number, r, found);
        EXPECT_EQ(m.y, c.y) << c.align << " " << c.number;
    }
    WinDemoLayout() = WIN_DEMO_LAYOUT{};
}

}  // namespace

namespace {

TEST(WinMessageText, TheCompanionGivesTheTextAndTheTextFormTheCharaLines)
{
    TempDataFolder folder;
    folder.Write("m/winmes.txt", "WinMesScript\r\nWinMes00:\r\nchara_type 3\r\nignored text\r\n\\e\r\nWinMes01:\r\nx\r\n\\e\r\n"
                                 "WinMes02:\r\n\\e\r\n");
    // Keys in the companion have no colon. The quoted cell contains a line break, which becomes a
    // break between two text lines, and the empty row stands before WinMes01 on purpose.
    folder.Write("m/winmes.csv", "WinMes00,\"Hello\nWorld\"\r\nWinMes02," + std::string(1100, 'z') + "\r\n\r\nWinMes01,late\r\n");
    CWinMessageScript m;
    WinMessageResult r{};
    int32_t found = 0;
    EXPECT_EQ(ReadWinMessageText(m, "./m/winmes.txt", 0, 0, r, found), 99);
    EXPECT_EQ(m.companionPath, "./m/winmes.csv");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(m.lines, (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(r[1], 3);
    // A row after the first empty row is not searched: no text, not found.
    EXPECT_EQ(ReadWinMessageText(m, "./m/winmes.txt", 0, 1, r, found), 99);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(m.lines.empty());
    // A composition over 1,032 bytes is cut (its end mark with it): the quote counts as not found.
    EXPECT_EQ(ReadWinMessageText(m, "./m/winmes.txt", 0, 2, r, found), 99);
    ASSERT_EQ(m.lines.size(), 1u);
    EXPECT_EQ(m.lines[0].size(), 1032u);
    EXPECT_EQ(found, 0);
}

}  // namespace
