/*
 * Tests the character table through its public queries, feeding it script data built in memory.
 * The fixture installs its own secret mask and unlock flag, loads the global table from a fake
 * source and releases it after each test, since that table is shared by the whole program. The
 * cases cover gaps and names, the selection rules, the grid and display order, names from the ini
 * file, failed loads and the capacity limit.
 */
#include "code/loadcharaset/btlcharatbl.h"

#include <gtest/gtest.h>

#include <string>

#include "code/loadcharaset/tablesource.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

using V = CTableValue;

// Gives a record the three names ReadEntry insists on, so a test states only the keys it is about.
// The other keys take their defaults: living, selectable and order 9999.
V Chara(const char* shortName, std::vector<std::pair<std::string, V>> extra = {})
{
    V t = V::Table({{"name_short", V::Str(shortName)}, {"name_long", V::Str(std::string(shortName) + " Long")},
                    {"name_str", V::Str(std::string(shortName) + " Shown")}});
    for (auto& [k, v] : extra) t.Set(k, v);
    return t;
}

V Ints(std::initializer_list<int> values)
{
    std::vector<V> items;
    for (int v : values) items.push_back(V::Int(v));
    return V::Array(std::move(items));
}

// Kept at file level because the services are plain function pointers and cannot carry state of
// their own.
uint32_t Mask = 0;
uint32_t SecretMask() { return Mask; }
// Flag 5 alone is set, so hide 5 stands for an unlocked character and hide 7 for a locked one.
bool UnlockFlag5(int32_t index) { return index == 5; }

class CharaTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mask = 0;
        // Installed before any load, because loading already asks for the mask. The null third
        // service sends the counted flags to the built-in array, where
        // GetDefaultCharaResultCounted can read them.
        SetBtlCharaTableServices({SecretMask, UnlockFlag5, nullptr, nullptr});
    }
    void TearDown() override
    {
        // Also empties the display order, so the next test starts without this one's characters.
        GetBtlCharaTable().Release();
        SetBtlCharaTableServices({});
    }

    void Load(V status, std::vector<std::pair<std::string, V>> extra = {})
    {
        V table = V::Table({{"Status", std::move(status)}});
        for (auto& [k, v] : extra) table.Set(k, v);
        source.AddFile("./System/BtlCharaTbl.txt", {{"Chara_Table", table}});
        // Goes through the full loading path, so the display order and the counted flags are set
        // as well as the entries.
        ASSERT_TRUE(LoadBtlCharaTable(source));
    }

    TempDataFolder folder;
    CFakeTableSource source;
};

TEST_F(CharaTable, GapsNamesAndQueries)
{
    // Element 3 lacks name_str; element 5 is not living; element 1 has an upper-case short name.
    V status = V::Array({Chara("alba"), Chara("BRUNO"), Chara("cid", {{"tag", V::Int(1)}, {"tag_chara_no1", V::Int(2)}}),
                         V::Table({{"name_short", V::Str("dara")}, {"name_long", V::Str("Dara")}}), Chara("eve"),
                         Chara("fay", {{"isAlive", V::Int(0)}})});
    Load(status);
    // A successful load removes its script from the source under the name it was loaded with.
    EXPECT_EQ(source.removed, std::vector<std::string>{"_CBtlCharaTable"});

    for (uint32_t n : {0u, 1u, 2u, 4u, 5u}) EXPECT_TRUE(IsCharaEntryValid(n)) << n;
    // Two ways to have no entry: 3 is a gap inside the table, 6 lies past its end.
    EXPECT_FALSE(IsCharaEntryValid(3));
    EXPECT_FALSE(IsCharaEntryValid(6));
    std::string text;
    EXPECT_STREQ(FormatCharaLongName(text, 3), "[CharaNo.3]");
    EXPECT_STREQ(FormatCharaLongName(text, 0), "alba Long");

    EXPECT_STREQ(GetCharaShortName(1), "bruno");
    // The stored name was folded to lower case but the argument is not, so the spelling from the
    // script finds nothing.
    EXPECT_EQ(FindCharaByShortName("BRUNO"), -1);
    EXPECT_EQ(FindCharaByShortName("bruno"), 1);
    EXPECT_EQ(FindCharaByShortName(""), -1);
    EXPECT_EQ(FindCharaByShortName(nullptr), -1);

    // Not living: a display name, no short name, never selectable, still in the display order.
    EXPECT_STREQ(GetCharaDisplayName(5), "fay Shown");
    EXPECT_EQ(GetCharaShortName(5), nullptr);
    // Starts with text in it to show that the failing copy writes an empty string.
    char buffer[32] = "junk";
    EXPECT_EQ(CopyCharaShortName(5, buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(CopyCharaShortName(4, buffer), buffer);
    EXPECT_STREQ(buffer, "eve");
    EXPECT_FALSE(IsCharaSelectable(5));
    EXPECT_FALSE(IsCharaAvailable(5));
    // The order takes in valid entries without asking isAlive.
    EXPECT_GE(GetCharaOrderPos(5), 0);
    EXPECT_EQ(FindCharaByShortName("fay"), -1);

    EXPECT_TRUE(IsTagChara(2));
    EXPECT_EQ(GetTagCharaNo(2, 1), 2);
    // The key is missing, so its default 0 comes back; -1 is kept for a character without a tag
    // pair or for k outside 0 and 1.
    EXPECT_EQ(GetTagCharaNo(2, 0), 0);
    EXPECT_EQ(GetTagCharaNo(0, 0), -1);
    EXPECT_EQ(GetTagCharaNo(2, 2), -1);

    // Counted flags for the character-result records follow the random-pick rule.
    EXPECT_EQ(GetDefaultCharaResultCounted(0), 1);
    // Element 3 is a gap and element 5 is not living, so neither can be picked at random.
    EXPECT_EQ(GetDefaultCharaResultCounted(3), 0);
    EXPECT_EQ(GetDefaultCharaResultCounted(5), 0);
}

TEST_F(CharaTable, SelectionRules)
{
    V status = V::Array({Chara("secret", {{"SecretFlag", V::Int(6)}}),
                         Chara("hidden", {{"hide", V::Int(5)}, {"unselect", V::Int(1)}}),
                         Chara("locked", {{"hide", V::Int(5)}}), Chara("later", {{"hide", V::Int(7)}}),
                         Chara("norand", {{"norandom", V::Int(1)}})});
    Load(status);
    struct Case {
        uint32_t mask;
        uint32_t n;
        bool selectable;
    };
    // SecretFlag 6 shares a bit with mask 4 but none with mask 1 or 0. Character 2 has no secret
    // flag, so mask 0 does not matter, and its hide value does not block selection either.
    for (const Case& c : {Case{4, 0, true}, Case{1, 0, false}, Case{0, 0, false}, Case{0, 2, true}}) {
        Mask = c.mask;
        EXPECT_EQ(IsCharaSelectable(c.n), c.selectable) << c.mask << " " << c.n;
    }
    // hide 5 with unselect 1: neither allowed nor shown, whatever the unlock flag says.
    EXPECT_FALSE(IsCharaEntryAllowed(1));
    EXPECT_FALSE(IsCharaUnhidden(1));
    EXPECT_TRUE(IsCharaUnhidden(2));   // flag 5 is set
    EXPECT_FALSE(IsCharaUnhidden(3));  // flag 7 is not
    // norandom takes the character out of random picks only; choosing it by hand and listing it
    // still work.
    EXPECT_TRUE(IsCharaSelectableNow(4));
    EXPECT_FALSE(IsCharaRandomPickable(4));
    EXPECT_TRUE(IsCharaListable(4));
}

TEST_F(CharaTable, GridDefaultsOrderAndTexts)
{
    V status = V::Array({Chara("a", {{"order", V::Int(5)}}), Chara("b"), Chara("c", {{"order", V::Int(5)}}),
                         Chara("d", {{"order", V::Int(1)}})});
    // Row lengths are 5, 0 and 4. The empty row makes the minimum start again at the last row, so
    // the grid has 4 columns and the fifth cell of the first row is dropped.
    V row0 = Ints({1, 2, 3, 4, 5});
    V row2 = V::Array({V::Int(7), V(), V::Int(9), V::Int(10)});
    Load(status, {{"SelectTable", V::Array({row0, V::Array({}), row2})},
                  {"SelectDefault", V::Array({V::Int(3), V()})},
                  {"_FileType", V::Int(2)},
                  {"AcVsMes1", V::Str("waiting")}});
    const CBtlCharaTable& table = GetBtlCharaTable();
    ASSERT_EQ(table.GetRowCount(), 3);
    ASSERT_EQ(table.GetColumnCount(), 4);
    EXPECT_EQ(table.GetSelectCell(0, 3), 4);
    EXPECT_EQ(table.GetSelectCell(1, 0), 0);  // the empty row reads 0
    EXPECT_EQ(table.GetSelectCell(2, 1), -1); // a null cell
    EXPECT_EQ(table.GetSelectCell(2, 3), 10);
    EXPECT_EQ(table.GetSelectCell(0, 4), -1); // outside the grid
    // A null default reads as 0, while a null grid cell reads as -1.
    EXPECT_EQ(table.GetDefaults(), (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(table.GetFileType(), 2);
    EXPECT_EQ(table.GetMessage(0), "");
    EXPECT_EQ(table.GetMessage(1), "waiting");

    // Ascending order; equal orders keep table order; 9999 (no key) last.
    ASSERT_EQ(GetCharaOrderCount(), 4);
    // The order values are 5, 9999, 5 and 1: character 3 comes first, 0 and 2 tie and keep their
    // table order, and 1 has no key and comes last.
    const int32_t expected[] = {3, 0, 2, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetCharaAtOrderPos(i), expected[i]);
    EXPECT_EQ(GetCharaAtOrderPos(4), -1);
}

TEST_F(CharaTable, DisplayNamesFromTheIni)
{
    Load(V::Array({Chara("a"), Chara("b"), Chara("c")}));
    // Number 1 is left out on purpose: its name becomes empty although the record gave "b Shown".
    folder.Write("System/BtlCharaTbl_str.ini", "[data]\r\n000=Alpha\r\n002=Gamma\r\n");
    EXPECT_TRUE(ApplyCharaTableDisplayNames());
    EXPECT_STREQ(GetCharaDisplayName(0), "Alpha");
    EXPECT_STREQ(GetCharaDisplayName(1), "");
    EXPECT_STREQ(GetCharaDisplayName(2), "Gamma");
}

TEST_F(CharaTable, FailedAndMissingLoads)
{
    // A good load first, so the checks below show that a failed one clears what was there.
    Load(V::Array({Chara("a")}));
    // A file that does not run: empty, not loaded, every query "not valid".
    CFakeTableSource empty;
    EXPECT_EQ(GetBtlCharaTable().Load(&empty), 0);
    EXPECT_FALSE(GetBtlCharaTable().IsLoaded());
    EXPECT_FALSE(IsCharaEntryValid(0));
    // The failed load released the global table, and the display order went with it.
    EXPECT_EQ(GetCharaOrderCount(), 0);
    // Without a source the call only releases the table and reports 0.
    EXPECT_EQ(GetBtlCharaTable().Load(nullptr), 0);
    // No Chara_Table: loaded, but empty.
    CFakeTableSource noTable;
    // The script runs but defines nothing, which counts as a load with no characters.
    noTable.AddFile("./System/BtlCharaTbl.txt", {});
    EXPECT_EQ(GetBtlCharaTable().Load(&noTable), 1);
    EXPECT_TRUE(GetBtlCharaTable().IsLoaded());
    EXPECT_EQ(GetBtlCharaTable().GetEntryCount(), 0u);
}

TEST_F(CharaTable, StatusBeyondTheCapacityIsRefused)
{
    // 2053 records, numbered 0 to 2052. "last" sits at 2052, beyond the final number read, 2047;
    // "ten" lies within the limit, and the null records between them have no names and become
    // gaps.
    std::vector<V> many(static_cast<size_t>(kBtlCharaMax) + 5, V());
    many.back() = Chara("last");
    many[10] = Chara("ten");
    // The helper expects success, so this also shows that too many records do not fail the load.
    Load(V::Array(std::move(many)));
    EXPECT_TRUE(IsCharaEntryValid(10));
    EXPECT_EQ(FindCharaByShortName("last"), -1);
    EXPECT_LE(GetBtlCharaTable().GetEntryCount(), static_cast<size_t>(kBtlCharaMax));
}

}  // namespace
