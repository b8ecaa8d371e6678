#include "code/loadcharaset/sqtablesource.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/btlcharatbl.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(SqTableSource, ReadsRootSlotsAsValueTrees)
{
    TempDataFolder folder;
    folder.Write("t.txt",
                 "Tbl <- { n = 7, f = 2.75, b = true, s = \"text\", z = null,\n"
                 "         a = [1, null, \"two\", [3, 4]], t = { inner = -5 } };\n"
                 "Tbl.self <- Tbl;\n");
    CSqTableSource vm;
    ASSERT_TRUE(vm.LoadFile("t.txt", "t"));
    const CTableValue t = vm.GetRootSlot("Tbl");
    ASSERT_TRUE(t.IsTable());
    EXPECT_EQ(t.GetInt("n", 0), 7);
    EXPECT_EQ(t.GetInt("f", 0), 2);
    EXPECT_EQ(t.GetInt("b", 0), 1);
    EXPECT_EQ(t.GetStringOr("s", ""), "text");
    EXPECT_EQ(t.Find("z"), nullptr);
    EXPECT_EQ(t.GetInt("missing", -3), -3);
    const CTableValue* a = t.Find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Size(), 4u);
    EXPECT_TRUE(a->At(1).IsNull());
    EXPECT_EQ(a->At(2).AsString(), "two");
    EXPECT_EQ(a->At(3).At(1).AsInt(0), 4);
    EXPECT_EQ(t.Find("t")->GetInt("inner", 0), -5);
    // A table that holds itself is read to a bounded depth.
    EXPECT_TRUE(t.Find("self")->IsTable());
    EXPECT_TRUE(vm.GetRootSlot("Nothing").IsNull());

    EXPECT_FALSE(vm.LoadFile("missing.txt", "m"));
    folder.Write("bad.txt", "Tbl <- {");
    EXPECT_FALSE(vm.LoadFile("bad.txt", "b"));
    folder.Write("throws.txt", "throw \"no\";");
    EXPECT_FALSE(vm.LoadFile("throws.txt", "x"));
}

// Containers shared twice per level double the tree at every level: the read stops at a fixed
// number of values instead of building billions of them.
TEST(SqTableSource, SharedContainersReadWithinABoundedNumberOfValues)
{
    CSqTableSource vm;
    ASSERT_TRUE(vm.RunText("T <- { a = null, b = null, n = 1 }\nT.a = T; T.b = T;\n"
                           "local x = [1, 2]; for (local i = 0; i < 40; i++) x = [x, x]; A <- x;\n",
                           "shared"));
    const CTableValue t = vm.GetRootSlot("T");
    ASSERT_TRUE(t.IsTable());
    // whichever self slot is read first takes the budget; the other reads as null
    EXPECT_TRUE((t.Find("a") != nullptr) != (t.Find("b") != nullptr));
    const CTableValue a = vm.GetRootSlot("A");
    ASSERT_TRUE(a.IsArray());
    ASSERT_EQ(a.Size(), 2u);
    EXPECT_TRUE(a.At(0).IsArray());
    // The budget is per read: a small slot read afterwards is whole.
    ASSERT_TRUE(vm.RunText("S <- [[1, 2], [3]];", "small"));
    EXPECT_EQ(vm.GetRootSlot("S").At(1).At(0).AsInt(0), 3);
}

TEST(SqTableSource, CharacterTableFromAScriptFile)
{
    TempDataFolder folder;
    folder.Write("System/BtlCharaTbl.txt",
                 "Chara_Table <- {\n"
                 "  _FileType = 3,\n"
                 "  Status = [\n"
                 "    { name_short = \"Ann\", name_long = \"Ann A\", name_str = \"ANN\", order = 2 },\n"
                 "    { name_short = \"bob\", name_long = \"Bob B\", name_str = \"BOB\", order = 1 },\n"
                 "  ],\n"
                 "  SelectTable = [ [0, 1], [1, null] ],\n"
                 "  SelectDefault = [0, 1],\n"
                 "};\n");
    ASSERT_TRUE(LoadBtlCharaTable());
    EXPECT_EQ(FindCharaByShortName("ann"), 0);
    EXPECT_EQ(GetBtlCharaTable().GetFileType(), 3);
    EXPECT_EQ(GetBtlCharaTable().GetSelectCell(1, 1), -1);
    EXPECT_EQ(GetCharaAtOrderPos(0), 1);
    GetBtlCharaTable().Release();
}

}  // namespace
