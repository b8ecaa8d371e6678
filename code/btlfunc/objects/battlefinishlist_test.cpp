/*
 * Checks the finish list in two stages: first parsing and lookup, with real script files written
 * to a temporary data folder, then the no-announce query of a player whose entries are filled in
 * by hand. Both stages lean on the same rule, that the first entry with equal name and type wins.
 */
#include "code/btlfunc/objects/battlefinishlist.h"

#include <gtest/gtest.h>

#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(FinishList, LoadsEntriesWithDefaultsAndFindsTheFirstExactMatch)
{
    TempDataFolder folder;
    // Five elements, of which the third has no name. The two type 0 "Mv_Finish" entries differ in
    // category and noannounce, which shows which of them a lookup returns.
    folder.Write("data/a/_finish_list.txt",
                 "FinishList_Table <- [\n"
                 "  { name = \"Mv_Finish\", type = 0, category = 0, noannounce = 1 },\n"
                 "  { name = \"Mv_Finish\", type = 1, category = -5 },\n"
                 "  { type = 0, category = 3 },\n"
                 "  { name = \"Mv_Finish\", type = 0, category = 7, noannounce = 0 },\n"
                 "  { name = \"Pat_Big\", category = 7, extra = 99 },\n"
                 "];\n");
    folder.Write("data/a/second.txt", "FinishList_Table <- [ { name = \"Pat_Big\", noannounce = 5 }, { name = \"Late\" } ];\n");
    folder.Write("data/a/empty.txt", "FinishList_Table <- [];\n");
    folder.Write("data/a/none.txt", "Other <- 1;\n");
    folder.Write("data/a/broken.txt", "FinishList_Table <- [ {\n");

    CBtlFinishList list;
    EXPECT_EQ(list.Load("./data/a/_finish_list.txt"), 1);
    ASSERT_EQ(list.entries.size(), 4u);  // the element without a name is skipped
    const FINISH_ENTRY move = list.Find("Mv_Finish", 0);
    EXPECT_EQ(move.category, 1);  // 0 stored as 1
    EXPECT_EQ(move.noAnnounce, 1);  // the first of two equal entries
    EXPECT_EQ(list.Find("Mv_Finish", 1).category, 1);  // -5 stored as 1
    EXPECT_EQ(list.Find("Mv_Finish", 1).noAnnounce, 0);
    // "Pat_Big" gives no type and is found under 0; its unknown key "extra" does no harm.
    EXPECT_EQ(list.Find("Pat_Big", 0).category, 7);
    // Exact names only; no name gives the default entry.
    for (const char* name : {"mv_finish", "Mv_Fin", "Mv_Finish2", ""}) EXPECT_EQ(list.Find(name, 0).name, "") << name;
    const FINISH_ENTRY none = list.Find(nullptr, 0);
    EXPECT_EQ(none.type, 0);
    EXPECT_EQ(none.category, 1);
    EXPECT_EQ(none.noAnnounce, 0);

    // A second file appends; on an equal name and type the first file's entry wins.
    EXPECT_EQ(list.Load("./data/a/second.txt"), 1);
    // Four entries from the first file plus two from the second.
    EXPECT_EQ(list.entries.size(), 6u);
    // The first file's "Pat_Big" has no noannounce and so holds 0; the 5 in the second file is
    // shadowed.
    EXPECT_EQ(list.Find("Pat_Big", 0).noAnnounce, 0);
    EXPECT_EQ(list.Find("Late", 0).name, "Late");

    CBtlFinishList other;
    EXPECT_EQ(other.Load("./data/a/empty.txt"), 1);
    EXPECT_TRUE(other.entries.empty());
    // The three failures differ: the script runs but lacks the slot, the script does not compile,
    // and there is no file.
    for (const char* path : {"./data/a/none.txt", "./data/a/broken.txt", "./data/a/missing.txt"}) {
        EXPECT_EQ(other.Load(path), 0) << path;
        EXPECT_TRUE(other.entries.empty()) << path;
    }
}

TEST(FinishList, AKnockOutIsSilentByTheMoveEntryOrElseThePatternEntry)
{
    CBattleWorld world;
    CBattleScope scope(world);
    PLAYER_DATA& p = world.Player(0);
    p.definition = std::make_unique<CHARA_DEFINITION>();
    // The query looks up the name of the current move, so it has to equal the entries' name below.
    p.currentMove.name = "Mv_Big";
    // Without a list every finish is announced.
    EXPECT_EQ(GetFinishNoAnnounce(p), 0);
    p.finishList = std::make_unique<CBtlFinishList>();
    // The values are name, type, category and no-announce, in that order.
    p.finishList->entries.push_back({"Mv_Big", 0, 1, 0});
    EXPECT_EQ(GetFinishNoAnnounce(p), 0);
    p.finishList->entries.push_back({"Mv_Big", 0, 1, 3});  // second equal entry: not found
    EXPECT_EQ(GetFinishNoAnnounce(p), 0);
    // Changing the front entry changes the answer, and the stored 2 comes back as it is, not
    // reduced to 1.
    p.finishList->entries.front().noAnnounce = 2;
    EXPECT_EQ(GetFinishNoAnnounce(p), 2);
}

} // namespace
