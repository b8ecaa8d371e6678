/*
 * Tests course loading against small data folders written for each case. The first test takes a
 * whole course through the stages in their required order, from definition files and scripts to
 * recordings and enemy scripts, and then clears it. The second checks the numbering and count
 * limits, the data-path rule and the success functions in a battle VM. String tables and the
 * battle VM pointer are shared state, so each test puts back what it set.
 */
#include "code/scene/tutorial/tutodefine.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/btltables.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

constexpr const char* kBase = "./grpdat/tutorial/";
constexpr const char* kCourse = "./grpdat/tutorial/_tutorial/";

// Builds a 14-byte recording with the low byte first: three 32-bit ones, then the given word,
// which the reader returns as entry 0 of recording 0.
std::string RecordingFile(uint16_t word)
{
    std::string b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
    };
    u32(1);
    u32(1);
    u32(1);
    b.push_back(char(word));
    b.push_back(char(word >> 8));
    return b;
}

}  // namespace

TEST(TutorialDefinition, CourseFilesItemsAndPerItemFiles)
{
    TempDataFolder folder;
    folder.Write("System/stringfile.csv", "System/list.csv\r\n");
    folder.Write("System/list.csv", "LESSON1,Walking\r\n");
    // The tables must be on disk before this call, and loaded before Load resolves "/LESSON1".
    LoadExStringFile();
    folder.Write("grpdat/tutorial/_tutorial/tutorialdefine.ini",
                 "[data]\r\ncount=3\r\ndata00=../shared.txt\r\ndata01=../../../../outside.txt\r\ndata02=./local.txt\r\n");
    folder.Write("grpdat/shared.txt", "SharedEnemy <- 4;\n");
    // Sets a different value, so running this script after shared.txt would show up as enemy 99
    // instead of 4.
    folder.Write("outside.txt", "SharedEnemy <- 99;\n");
    folder.Write("grpdat/tutorial/local.txt", "LocalTitle <- \"local\";\n");
    folder.Write("grpdat/tutorial/_tutorial/_charadefine.txt", "CharaTitle <- \"/LESSON1\";\n");
    folder.Write("grpdat/tutorial/_tutorial/_info.txt",
                 "Table <- { listcount = 8, list = [\n"
                 "  { title = CharaTitle, explanation = LocalTitle, enemy = SharedEnemy, saveslot = -1, stringID = \"first\",\n"
                 "    enemytype = 19, ko = 5, skill = [ {}, {} ], skillcount = 2, viewtype = 1,\n"
                 "    failed_mv = [ \"Mv_A\", null, 7 ], start = \"\\\\\\\\@WAIT@<3>\", end = \"none\", hint = \"/LESSON1\" },\n"
                 "  { saveslot = 5, title = \"LESSON1\", stringID = \"../../escape\", enemytype = 19 },\n"
                 "  { stringID = \"0123456789012345678901234567890123\" }, {}, {}, {}, {},\n"
                 "  { enemytype = 19 } ],\n"
                 "  menucount = 3, menu = [ { title = \"/NOPE\", category = 1 } ],\n"
                 "  filtercount = 1, filter = [ { compmessage = \"done\\\\nwell\", filter = 2, titlechara = 3 } ] };\n");
    // Each item gets only one file of its pair, so the other pointer has to stay null. Item 7 has
    // no stringID and is found by its index; item 0 is found by "first".
    folder.Write("grpdat/tutorial/_tutorial/007mvp.dat", RecordingFile(0x0601));
    folder.Write("grpdat/tutorial/_tutorial/firstmvc.dat", RecordingFile(0x0202));
    folder.Write("grpdat/tutorial/_tutorial/_com_007.txt", "global_com_tmp <- {};");
    folder.Write("grpdat/tutorial/_tutorial/_com_first.txt", "global_com_tmp <- { guardavg = 1 };");

    CTutorialChara c;
    EXPECT_EQ(c.Load(), 0);  // nothing loaded yet
    ASSERT_EQ(c.LoadDefinitionFiles(kBase, kCourse, false), 1);
    EXPECT_FALSE(c.dataSlots[0].empty());
    EXPECT_TRUE(c.dataSlots[1].empty());  // above the data folder: not read
    EXPECT_FALSE(c.dataSlots[2].empty());
    ASSERT_EQ(c.Load(), 1);
    EXPECT_TRUE(c.courseScript.empty());
    ASSERT_EQ(c.GetItemCount(), 8);
    const CTutorialInfo_Item& first = *c.definition->items[0];
    EXPECT_EQ(first.title, "Walking");
    EXPECT_EQ(first.explanation, "local");
    EXPECT_EQ(first.enemy, 4);
    EXPECT_EQ(first.ko, 1);
    EXPECT_EQ(first.steps.size(), 2u);
    EXPECT_EQ(first.viewtype, 1);
    EXPECT_EQ(first.failed_mv, (std::vector<std::string>{"Mv_A", "", "7"}));
    // Without the leading slash the text is not looked up, although the table has an entry of that
    // name.
    EXPECT_EQ(c.definition->items[1]->title, "LESSON1");
    EXPECT_EQ(c.definition->items[2]->stringID, "");  // 32 bytes or more: ignored
    EXPECT_EQ(c.definition->items[3]->enemy, 1);
    // Save slots: -1, 5, then the defaults numbered in order.
    std::vector<int32_t> slots;
    for (auto& item : c.definition->items) slots.push_back(item->saveslot);
    // Item 0 takes 0, item 1 keeps its 5, and items 2 to 7 take 1 to 6, so 5 occurs twice.
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 5, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(c.definition->menus.size(), 3u);
    // An unknown tag resolves to "*". Only one menu is written, so the other two are defaults.
    EXPECT_EQ(c.definition->menus[0]->title, "*");
    EXPECT_EQ(c.definition->menus[0]->category, 1);
    EXPECT_EQ(c.definition->menus[2]->category, 0);
    ASSERT_EQ(c.definition->filters.size(), 1u);
    // Four backslashes in this source are two in the script file and one in the Squirrel string;
    // that one and the n become the line break.
    EXPECT_EQ(c.definition->filters[0]->compmessage, "done\nwell");
    EXPECT_EQ(c.definition->filters[0]->titlechara, 3);
    ASSERT_NE(c.talks[0][0], nullptr);
    EXPECT_EQ(c.talks[0][0]->items.size(), 1u);
    ASSERT_NE(c.talks[1][0], nullptr);
    // "none" gives a talk without entries, while an item with no key at all, as below, has a null
    // talk.
    EXPECT_TRUE(c.talks[1][0]->items.empty());
    EXPECT_EQ(c.talks[0][1], nullptr);
    EXPECT_EQ(c.hints[0], "/LESSON1");  // hints stay as written
    EXPECT_EQ(c.hints[1], "");

    std::string name;
    EXPECT_EQ(c.GetItemFileName(7, name), 1);
    EXPECT_EQ(name, "007");
    EXPECT_EQ(c.GetItemFileName(1, name), 0);  // a path: its files are not read
    EXPECT_EQ(c.GetItemFileName(8, name), 0);
    ASSERT_EQ(c.LoadItemRecordings(kCourse), 1);
    ASSERT_NE(c.sampleRecordings[7], nullptr);
    EXPECT_EQ(c.sampleRecordings[7]->recordings[0].entries[0], 0x0601);
    ASSERT_NE(c.dummyRecordings[0], nullptr);
    EXPECT_EQ(c.sampleRecordings[0], nullptr);
    ASSERT_EQ(c.LoadItemCpuScripts(kCourse), 1);
    EXPECT_FALSE(c.itemCpuScripts[7].empty());
    EXPECT_FALSE(c.itemCpuScripts[0].empty());
    // Item 1 has enemytype 19 but a stringID that names a path; item 3 has a usable name but
    // another enemytype.
    EXPECT_TRUE(c.itemCpuScripts[1].empty());
    EXPECT_TRUE(c.itemCpuScripts[3].empty());

    c.Clear(true);
    EXPECT_EQ(c.GetItemCount(), 0);
    EXPECT_TRUE(c.hints.empty());
    EXPECT_EQ(c.LoadItemRecordings(kCourse), 0);
    // Empties the shared string table again, so that LESSON1 does not resolve in tests that run
    // later.
    folder.Write("System/stringfile.csv", "");
    LoadExStringFile();
}

TEST(TutorialDefinition, SaveSlotsCountsAndSuccessFunctions)
{
    CSquirrel sq(1024);
    // The list is one element shorter than its count, the menu count is over the limit and the
    // filter count is negative.
    const std::string script =
        "Table <- { listcount = 3, list = [ { saveslot = 0 }, { saveslot = -1 } ], menucount = 500, filtercount = -2 };";
    ASSERT_EQ(sq.LoadBuffer(script.data(), int32_t(script.size()), "t"), 1);
    std::unique_ptr<CTutorialInfo> info;
    ASSERT_EQ(ReadTutorialInfo(sq.GetVM(), info), 1);
    ASSERT_EQ(info->items.size(), 3u);
    EXPECT_EQ(info->items[0]->saveslot, 0);
    EXPECT_EQ(info->items[1]->saveslot, 0);  // duplicates are kept
    // The third item has no element, so it starts at -1 and takes the next number after the second
    // item's 0.
    EXPECT_EQ(info->items[2]->saveslot, 1);
    EXPECT_EQ(info->menus.size(), size_t(kTutorialMaxMenus));
    EXPECT_TRUE(info->filters.empty());
    EXPECT_EQ(ReadTutorialInfo(nullptr, info), 0);

    // The data-path rule.
    std::string path;
    EXPECT_TRUE(ResolveTutorialDataPath(kBase, "../x/y.txt", path));
    EXPECT_EQ(path, "grpdat/x/y.txt");
    // The first two climbs reach "./"; the third has no folder left to remove.
    EXPECT_FALSE(ResolveTutorialDataPath(kBase, "../../../y.txt", path));
    // The value does not start with "../", so the climbing loop leaves it alone and the later scan
    // for ".." parts refuses it.
    EXPECT_FALSE(ResolveTutorialDataPath(kBase, "a/../../../../y.txt", path));
    EXPECT_FALSE(ResolveTutorialDataPath(kBase, "/etc/passwd", path));

    // Success functions of an arcade challenge course live in the battle VM.
    TempDataFolder folder;
    CSquirrel battle(2048);
    // Load and Clear get the VM through this shared pointer, so it must be set before either is
    // called.
    SetBattleScriptVM(&battle);
    folder.Write("grpdat/tutorial/_scoreattack/_info.txt", "Table <- { listcount = 1, list = [ {} ] };");
    folder.Write("grpdat/tutorial/_scoreattack/_successfunc.txt",
                 "Tutorial_SuccesFuncTable.successfunclist <- [ function() { return 1; }, function() { return 2; },"
                 " function() { return 3; } ];\nTutorial_SuccesFuncTable.successfunccount <- 2;\n");
    {
        // The inner scope ends the course before the battle VM, which its function objects refer
        // to.
        CTutorialChara c;
        c.LoadDefinitionFiles(kBase, "./grpdat/tutorial/_scoreattack/", true);
        ASSERT_EQ(c.Load(), 1);
        // Three functions are listed, but the script's count of 2 limits what is kept.
        EXPECT_EQ(c.successFunctions.size(), 2u);
        EXPECT_EQ(battle.FindScript("SuccessFunc_Make_Begin"), -1);
        c.Clear(true);
        EXPECT_TRUE(Sqrat::RootTable(battle.GetVM()).GetSlot("Tutorial_SuccesFuncTable").IsNull());
    }
    // The VM is a local of this test, so the shared pointer is reset before it goes away.
    SetBattleScriptVM(nullptr);
}
