/*
 * Checks the status loader by running small script texts through a real VM and comparing the
 * resulting records with the expected defaults, clamps and conversions. Load is the shared way in
 * and also verifies that each run cleans up after itself, which lets one VM serve many scripts in
 * a row. The second test carries some records on into a character definition to pin the order of
 * its parameter words.
 */
#include "code/sqfunccpp/charastatus.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "code/btlfunc/objects/btlscripthost.h"
#include "code/squirrelfunc/sqsquirrel.h"

namespace {

// Besides loading, asserts on each call that neither the script nor its root table is left in the
// VM, for broken scripts as well.
std::unique_ptr<CharaStatusData> Load(CSquirrel& vm, const std::string& text)
{
    std::unique_ptr<CharaStatusData> d;
    EXPECT_EQ(CharaStatusData_LoadFromBuffer_Sq(&vm, text.data(), int32_t(text.size()), d), 1);
    EXPECT_EQ(vm.FindScript("Battle_Status"), -1);
    EXPECT_TRUE(Sqrat::RootTable(vm.GetVM()).GetSlot("Battle_Status").IsNull());
    return d;
}

using Ratios = std::array<int32_t, 4>;

TEST(CharaStatus, EmptyTableAndBrokenScriptGiveTheDefaults)
{
    CSquirrel vm(2048);
    // The second text is a syntax error, so it takes the path on which no table is read.
    for (const char* text : {"Battle_Status <- {};", "Battle_Status <- ;"}) {
        const auto d = Load(vm, text);
        EXPECT_EQ(d->StartPosition, 320) << text;
        EXPECT_EQ(d->ComboRate, 96) << text;
        EXPECT_EQ(d->GuardRange, 65536) << text;
        EXPECT_EQ(d->KXT.MaxKeepTime, 300) << text;
        EXPECT_EQ(d->KXT.AutoFramePlus[11], 0) << text;
    }
    // Only a table that ran is normalised and gets its one default pair.
    const auto d = Load(vm, "Battle_Status <- {};");
    // The zero sum is turned into {100, 0, 0, 0} only when Fill runs; the broken script below
    // keeps the initialiser's four zeros.
    EXPECT_EQ(d->HpDivRatio, (Ratios{100, 0, 0, 0}));
    EXPECT_EQ(Load(vm, "Battle_Status <- ;")->HpDivRatio, (Ratios{0, 0, 0, 0}));
    EXPECT_EQ(d->CP_Time_Val, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(d->MvActionParam[5].gaugePlus, (Ratios{100, 100, 100, 100}));
}

TEST(CharaStatus, SlotsReplaceDefaultsByTheirRules)
{
    CSquirrel vm(2048);
    struct RatioCase {
        const char* array;
        Ratios expected;
    };
    // The cases cover a rounding remainder, a sum that is already 100, scaling down from 200, and
    // an array without elements.
    const RatioCase ratios[] = {
        {"[1, 1, 1]", {33, 33, 34, 0}}, {"[50, 50]", {50, 50, 0, 0}}, {"[200]", {100, 0, 0, 0}}, {"[]", {100, 0, 0, 0}}};
    for (const RatioCase& c : ratios) {
        const auto d = Load(vm, std::string("Battle_Status <- { HpDivRatio = ") + c.array + " };");
        EXPECT_EQ(d->HpDivRatio, c.expected) << c.array;
    }
    const auto kxtEmpty = Load(vm, "Battle_Status <- { KXT = {} };");
    // An empty KXT table gives 600 where a missing one gives 300, because the two cases use
    // different defaults.
    EXPECT_EQ(kxtEmpty->KXT.MaxKeepTime, 600);
    EXPECT_EQ(kxtEmpty->KXT.AutoFramePlus, (std::array<int32_t, 12>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    const auto kxtThree = Load(vm, "Battle_Status <- { KXT = { AutoFramePlus = 3, BoundTimePlus = { time = 4, val = 5 } } };");
    EXPECT_EQ(kxtThree->KXT.AutoFramePlus[11], 3);
    EXPECT_EQ(kxtThree->KXT.BoundTimePlus[11], (std::pair<int32_t, int32_t>{4, 5}));
    // 14 elements: the first 12 fill the block.
    const auto kxtLong = Load(vm, "Battle_Status <- { KXT = { AutoFramePlus = [1,2,3,4,5,6,7,8,9,10,11,12,13,14] } };");
    EXPECT_EQ(kxtLong->KXT.AutoFramePlus[11], 12);
    // The definition gets the 53 words in the round-state gauge's order.
    CHARA_DEFINITION kxtDef;
    ApplyCharaStatusData(*kxtThree, kxtDef);
    EXPECT_EQ(kxtDef.kxtParamsSet, 1);
    EXPECT_EQ(kxtDef.kxtParams[11], 3);
    // The last of the 12 pairs starts at 12 + 2 * 11 = 34, with time first and val after it.
    EXPECT_EQ(std::tuple(kxtDef.kxtParams[34], kxtDef.kxtParams[35]), std::tuple(4, 5));
    EXPECT_EQ(kxtDef.kxtParams[41], kxtThree->KXT.MaxKeepTime);
    // Word 52 is the last one, which fixes the total at 12 + 24 + 17 = 53.
    EXPECT_EQ(kxtDef.kxtParams[52], kxtThree->KXT.EnemyKXTBreak_AttackPlusVal);
    // The special gauge's drain rates: the defaults, then the status script's own.
    EXPECT_EQ(kxtDef.gaugeDrain, (std::array<int32_t, 2>{100, 90}));
    CHARA_DEFINITION drainDef;
    ApplyCharaStatusData(*Load(vm, "Battle_Status <- { Liberate_Minus = 40, OverLiberate_Minus = 25 };"), drainDef);
    EXPECT_EQ(drainDef.gaugeDrain, (std::array<int32_t, 2>{40, 25}));

    // The loop builds 12 elements with val 1 to 12, two more than the record holds, and pos = 40
    // lies outside its 32 entries.
    const auto d = Load(vm,
                        "local s = []; for (local i = 0; i < 12; i++) s.append({ val = i + 1 });\n"
                        "Battle_Status <- { ComboRate = 2.9, MvActionParam = [{ pos = 2 }, { pos = 40, finishtype = 7 },"
                        " { pos = 3, gaugeplusval = [5] }], Surge_DamagePlus = s, VS_HealVal = [7],"
                        " CP_Time_Val = [{ num = 1, val = 2 }, { num = 3 }], GuardEffName = 12 };");
    // A float is cut to its whole part, so 2.9 reads as 2.
    EXPECT_EQ(d->ComboRate, 2);
    EXPECT_EQ(d->MvActionParam[2].finishType, 1);
    EXPECT_EQ(d->MvActionParam[2].gaugePlus, (Ratios{100, 100, 100, 100}));
    EXPECT_EQ(d->MvActionParam[3].gaugePlus, (Ratios{5, 0, 0, 0}));
    // No element names pos 4, so the entry keeps 0 instead of the 1 that listed entries receive.
    EXPECT_EQ(d->MvActionParam[4].finishType, 0);
    EXPECT_EQ(d->Surge_DamagePlusCount, 10);
    EXPECT_EQ(d->Surge_DamagePlus[9], 10);
    EXPECT_EQ(d->VS_HealVal, (std::array<int32_t, 2>{7, 2}));
    EXPECT_EQ(d->CP_Time_Val, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 0}}));
    EXPECT_EQ(d->GuardEffName, "12");
    std::unique_ptr<CharaStatusData> none;
    // The path is one that cannot be read; the result must be 0 and the pointer must stay null
    // instead of receiving a record of defaults.
    EXPECT_EQ(CharaStatusData_LoadFromFile_Sq("data/none_status.txt", &vm, none), 0);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
