/*
 * Checks the battle parameters by loading small tables through a fake table source and comparing
 * the lookups with values worked out by hand. The cases cover ordinary lookups with their
 * boundaries, lists and messages beyond their limits, and loads where the file or its table is
 * missing. Each test builds its own source and record, so nothing carries over through the
 * program's shared record.
 */
#include "code/btlfunc/world/btlbattleinfo.h"

#include <gtest/gtest.h>

#include "code/loadcharaset/tablesource.h"

namespace {

using V = CTableValue;

V Entry(std::vector<std::pair<std::string, V>> slots) { return V::Table(std::move(slots)); }

// Puts the slots under the root table "BattleInfo", loads them into a fresh record and returns it.
// It also checks that Load succeeds and removes its script exactly once, so each test that uses it
// covers that as well.
BATTLE_INFO LoadWith(std::vector<std::pair<std::string, V>> info)
{
    CFakeTableSource vm;
    vm.AddFile("./data/BattleInfo.txt", {{"BattleInfo", V::Table(std::move(info))}});
    BATTLE_INFO b;
    EXPECT_TRUE(b.Load(vm));
    EXPECT_EQ(vm.removed, std::vector<std::string>{"./data/BattleInfo.txt"});
    return b;
}

TEST(BattleInfo, LookupsFollowTheirLists)
{
    // Combo times are listed from high to low, the other two lists from low to high, as the
    // lookups need. The last correction entry has a param of 50 that must never show up in a
    // result.
    const BATTLE_INFO b = LoadWith({
        {"SPX_PlusCorrect", V::Array({Entry({{"val", V::Int(20)}, {"param", V::Int(80)}}),
                                      Entry({{"val", V::Int(50)}, {"param", V::Int(90)}}),
                                      Entry({{"val", V::Int(999)}, {"param", V::Int(50)}})})},
        {"SPX_PlusCorrect_ComboTime", V::Array({Entry({{"time", V::Int(600)}, {"param", V::Int(50)}}),
                                                Entry({{"time", V::Int(300)}, {"param", V::Int(75)}, {"flags", V::Int(1)}}),
                                                Entry({{"time", V::Int(0)}, {"param", V::Int(100)}})})},
        {"KXTBoundTimePlus", V::Array({Entry({{"time", V::Int(60)}, {"val", V::Int(100)}}),
                                       Entry({{"time", V::Int(120)}, {"val", V::Int(150)}}),
                                       Entry({{"time", V::Int(240)}, {"val", V::Int(200)}})})},
        {"SPX_PlusCorrectMessage", V::Str("Gain x")},
        {"KXTJudge_Add", V::Int(120)},
        {"KXTJudge_Limit", V::Int(1500)},
    });
    // Correction 600 becomes 60, passes 20 and 50 and lands on the closing entry, hence 100 and
    // not its 50. Combo time 0 is not above the last time of 0, so it reaches the last level by
    // falling through. Bound time 500 lies beyond all the times and keeps the last rate walked:
    // 200 over the whole list, 150 when only two entries are allowed.
    const struct { const char* what; int32_t got, expected; } cases[] = {
        {"correction 100", b.PlusCorrectPercent(100), 80},
        {"correction 300", b.PlusCorrectPercent(300), 90},
        {"correction 600 (last entry closes)", b.PlusCorrectPercent(600), 100},
        {"correction 1000", b.PlusCorrectPercent(1000), 100},
        {"combo time 700", b.ComboTimePercent(700), 50},
        {"combo time 400", b.ComboTimePercent(400), 75},
        {"combo time 100", b.ComboTimePercent(100), 100},
        {"combo time 0", b.ComboTimePercent(0), 100},
        {"combo time level -5", b.FindComboTimeLevel(-5), 2},
        {"bound time 30", b.BoundTimeRate(30), 100},
        {"bound time 90", b.BoundTimeRate(90), 150},
        {"bound time 500", b.BoundTimeRate(500), 200},
        {"no combo", b.BoundTimeRate(0), 100},
        {"bound time 500, first two entries", b.BoundTimeRate(500, 2), 150},
        {"attacker, guarded and limited", b.AttackerGainCorrect(100, true, true), 40},
        {"attacker, limited", b.AttackerGainCorrect(100, false, true), 48},
        {"attacker, zero while limited", b.AttackerGainCorrect(0, false, true), 0},
        {"attacker, zero guarded", b.AttackerGainCorrect(0, true, false), 0},
        {"bound posture", b.PosturePercent(true, 0), 100},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // Level 1 has a param of 75: 75 / 100 gives 0 and 75 % 100 / 10 gives 7, so the second decimal
    // is cut, not rounded.
    EXPECT_EQ(b.ComboTimeNotice(1), "Gain x0.7");
    EXPECT_EQ(b.loaded, 1);
}

TEST(BattleInfo, ListsAreCutAndMessagesBounded)
{
    std::vector<V> bound;
    // Times start at 10 because a time of 0 would end the bound-time walk.
    for (int i = 0; i < 20; ++i) bound.push_back(Entry({{"time", V::Int(10 * (i + 1))}, {"val", V::Int(i)}}));
    // Seven bytes over the limit of 63, so the cut is visible.
    const std::string message(70, 'm');
    const BATTLE_INFO b = LoadWith({
        {"KXTBoundTimePlus", V::Array(bound)},
        {"SPX_PlusCorrect_ComboTime", V::Array({Entry({{"time", V::Int(5)}}), V::Int(3)})},
        {"SPX_PlusCorrect", V::Int(4)},
        {"SPX_PlusCorrectMessage", V::Str(message)},
    });
    EXPECT_EQ(b.boundTimeCount, 16);
    // The number 3 in the list is no table but still counts as an element.
    EXPECT_EQ(b.comboTimeCount, 2);
    EXPECT_EQ(b.SPX_PlusCorrect_ComboTime[1].param, 100) << "an element that is not a table keeps its default";
    // A key that holds a number where an array is expected gives an empty list, not a failed load.
    EXPECT_EQ(b.correctionCount, 0);
    EXPECT_EQ(b.SPX_PlusCorrectMessage, message.substr(0, 63));
}

// A missing file leaves every value as it was; before any load those are the file defaults, so a
// bound fighter still takes full damage and the attacker's limits apply.
TEST(BattleInfo, MissingFileKeepsTheDefaults)
{
    // The source has no file yet, so the first Load must fail; the file is added further down for
    // the second one.
    CFakeTableSource vm;
    BATTLE_INFO b;
    EXPECT_FALSE(b.Load(vm));
    EXPECT_EQ(b.loaded, 0);
    EXPECT_EQ(b.DamageVal_Down, 100);
    // Uses the struct's initial 48 and 85 percent: 100 becomes 48, then 40.
    EXPECT_EQ(b.AttackerGainCorrect(100, true, true), 40);
    EXPECT_EQ(b.SPX_LimitVal_Defence, 78);

    // A file without the table runs but changes nothing.
    vm.AddFile("./data/BattleInfo.txt", {});
    // A value other than the fallback of 100, so the check can tell a kept value from one that was
    // reset.
    b.DamageVal_Air = 55;
    EXPECT_TRUE(b.Load(vm));
    EXPECT_EQ(b.DamageVal_Air, 55);
}

} // namespace
