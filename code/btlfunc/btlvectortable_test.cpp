/*
 * Checks how vector table scripts turn into the program-wide vector, hit-stop and hit-mark tables,
 * with the scripts built in memory. The queries take no table argument and read whichever table
 * was loaded last, so TableScope loads one on construction and releases it on destruction. The
 * tests then compare defaults, skipped entries, size limits and the answers given when nothing
 * matches.
 */
#include "code/btlfunc/btlvectortable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/loadcharaset/tablesource.h"

namespace {

using V = CTableValue;

V T(std::vector<std::pair<std::string, V>> slots) { return V::Table(std::move(slots)); }
V Ints(std::vector<int32_t> values)
{
    std::vector<V> items;
    for (int32_t v : values) items.push_back(V::Int(v));
    return V::Array(std::move(items));
}

// Loads a vector table file made of the given root slots as the program's table.
struct TableScope {
    // The fake file has to be registered before the load looks for it. The result is kept in ok,
    // so the test can assert it.
    explicit TableScope(std::vector<std::pair<std::string, V>> root)
    {
        vm.AddFile("data/VectorTable.txt", std::move(root));
        ok = LoadVectorTable(vm);
    }
    ~TableScope() { ReleaseVectorTable(); }
    CFakeTableSource vm;
    bool ok = false;
};

TEST(VectorTable, RowsAndStatusesAreReadWithTheirDefaults)
{
    // A row is number, vx, vy, ax, ay: {4, 10, -20, 1, 2} becomes row 4 with vx 10, vy -20, ax 1
    // and ay 2.
    TableScope t({{"VectorList",
                   T({{"Tbl", V::Array({Ints({4, 10, -20, 1, 2}), Ints({1, 5}), Ints({-3, 1, 1, 1, 1}),
                                        Ints({70000, 1, 1, 1, 1}), Ints({2, 7, 7, 7, 7})})},
                      {"SetTbl",
                       V::Array({T({{"number", V::Int(2)},
                                    {"name", V::Str("Light")},
                                    {"ukemitime", V::Int(12)},
                                    {"prio_vector", V::Int(50)},
                                    {"tbl", V::Array({T({{"vector_num", V::Int(4)},
                                                         {"flag_down", V::Bool(true)},
                                                         {"flags", V::Array({V::Str("boundwall")})},
                                                         {"hit_pattern", V::Str("Mv_Hit")}}),
                                                      T({{"ukemitime", V::Int(0)}, {"hit_pattern", V::Int(7)}})})}}),
                                 T({{"number", V::Int(5)}, {"prio_vector", V::Int(50)}, {"ko_vector", V::Int(2)}}),
                                 T({{"name", V::Str("no number")}}),
                                 T({{"number", V::Int(100000)}})})}})}});
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.vm.removed, std::vector<std::string>{"VectorTable"});
    const BTLVECTORSET& set = *GetVectorTable()->set;
    // Rows 4 and 2 are kept, and the list is indexed by row number, so it runs from 0 to 4 with
    // gaps.
    ASSERT_EQ(set.rows.size(), 5u);  // short, negative and huge rows are skipped
    const BTLVECTOR row4 = set.rows[4];
    EXPECT_EQ((std::array<int32_t, 6>{row4.vx, row4.ax, row4.vy, row4.ay, row4.curX, row4.curY}),
              (std::array<int32_t, 6>{10, 1, -20, 2, 0, 0}));
    // Rows 0 and 3 were not given; such gaps must read as not moving.
    EXPECT_FALSE(set.rows[0].IsMoving());
    EXPECT_FALSE(set.rows[3].IsMoving());
    // The highest accepted number is 5. The entry without a number and the one numbered 100000 add
    // nothing.
    ASSERT_EQ(set.statuses.size(), 6u);
    EXPECT_EQ(GetVectorStatus(3)->prio_vector, 0) << "a gap holds a constructor default";
    // The flag_down switch and the named flag are merged into one word, which has two bits set.
    EXPECT_EQ(GetVectorStatus(2)->tbl[0].flags, 0x801u);
    // Step 0 gives no ukemitime and inherits 12, while the explicit 0 of step 1 is kept and not
    // taken for a missing value.
    EXPECT_EQ(GetVectorStepUkemiTime(2, 0), 12) << "the status's ukemitime";
    EXPECT_EQ(GetVectorStepUkemiTime(2, 1), 0);
    // A hit pattern may be given by name or by number, and each form has its own field.
    EXPECT_EQ(GetVectorStep(2, 0)->hitPatternName, "Mv_Hit");
    EXPECT_EQ(GetVectorStep(2, 1)->hitPatternNumber, 7);
    // Step 0 names vector 4, so its row is row 4 with vy -20.
    EXPECT_EQ(GetVectorStepRow(2, 0).vy, -20);
    EXPECT_EQ(GetVectorStepTime(2, 0), -1);
    EXPECT_EQ(GetVectorStatusNumber("Light"), 2);
    // Status 5 names 2 as its KO vector; status 2 names none and answers with itself.
    EXPECT_EQ(GetKoVector(5), 2);
    EXPECT_EQ(GetKoVector(2), 2);
    // Both statuses have priority 50.
    EXPECT_EQ(PickPriorityVector(2, 5), 5) << "ties go to b";
    // The no-status marker gives way to a real status, but another number without a status, such
    // as -4, is returned as it is.
    EXPECT_EQ(PickPriorityVector(int32_t(kNoVectorStatus), 5), 5);
    EXPECT_EQ(PickPriorityVector(-4, 5), -4);
    // Missing answers.
    EXPECT_EQ(GetVectorStep(2, 2), nullptr);
    EXPECT_EQ(GetVectorStatus(kNoVectorStatus), nullptr);
    EXPECT_EQ(GetVectorStepReturnValue(9, 0), 10000);
    EXPECT_EQ(GetHitflagSet(99), -1);
}

TEST(VectorTable, HitStopsAppendInPresetOrderAndStayBounded)
{
    // Together with the two presets this offers 43 entries, more than the 32 the list holds.
    std::vector<V> ex = {T({{"value", V::Int(9)}})};
    for (int i = 0; i < 40; ++i) ex.push_back(T({{"value", V::Int(i)}, {"name", V::Str(std::string(40, 'n'))}}));
    TableScope t({{"HitStopList", T({{"S_Light", T({{"value", V::Int(3)}})},
                                     {"Heavy", T({{"value", V::Int(10)}, {"countervalue", V::Int(13)}, {"name", V::Str("H")}})},
                                     {"EX", V::Array(ex)}})}});
    ASSERT_TRUE(t.ok);
    const HIT_STOP_LIST& list = *GetHitStopList();
    EXPECT_EQ(list.count, 32);
    // Heavy comes first although the script lists S_Light before it; the EX entries follow the
    // presets.
    EXPECT_STREQ(list.At(0)->name.data(), "H");
    EXPECT_EQ(list.At(0)->counterValue, 13);
    EXPECT_STREQ(list.At(1)->name.data(), "S_Light");
    // The first EX entry has no name and gets this filler.
    EXPECT_STREQ(list.At(2)->name.data(), "XXX");
    // The 40-letter name is cut to 31 characters, leaving room for the terminator.
    EXPECT_EQ(std::strlen(list.At(3)->name.data()), 31u);
    EXPECT_EQ(list.At(32), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
}

TEST(VectorTable, HitMarksFallBackWholeToTheBuiltIns)
{
    const V mark = T({{"word", V::Str("Eff_Custom")}, {"limit", V::Int(2)}});
    {
        // CounterHit is missing, so the three marks given are ignored too and the 26 built-in
        // marks are used. The inner block releases this table before the next one loads.
        TableScope t({{"HitMarkList", T({{"List", V::Array({mark, mark, mark})}, {"Guard", mark}, {"GuardEx", mark}})}});
        const HIT_MARK_LIST& marks = *GetHitMarkList();
        ASSERT_EQ(marks.marks.size(), 26u);
        EXPECT_EQ(marks.Mark(25)->word, "Eff_Hit_ThrustC");
        EXPECT_TRUE(marks.Mark(14)->word.empty());
        EXPECT_EQ(marks.specials[HIT_MARK_LIST::kCounterHit].word, "Eff_Hit_Counter");
        EXPECT_EQ(marks.Mark(26), nullptr);
    }
    // An empty CounterHit table is enough for the list to be accepted.
    TableScope t({{"HitMarkList", T({{"List", V::Array({mark, V()})}, {"Guard", mark}, {"GuardEx", mark},
                                     {"CounterHit", T({})}})}});
    const HIT_MARK_LIST& marks = *GetHitMarkList();
    // The blank second entry keeps its place with an empty word, so later marks would keep their
    // numbers.
    ASSERT_EQ(marks.marks.size(), 2u);
    EXPECT_EQ(marks.Mark(0)->limit, 2);
    EXPECT_EQ(marks.Mark(0)->name, "XXXXXXXXX");
    EXPECT_TRUE(marks.Mark(1)->word.empty());
    EXPECT_EQ(marks.specials[HIT_MARK_LIST::kCounterHit].word, "");
}

TEST(VectorTable, QueriesBeforeAnyLoadAnswerMissingAndFailedLoadsKeepTheTable)
{
    // Released first so the result does not depend on tests that ran earlier.
    ReleaseVectorTable();
    EXPECT_EQ(GetVectorStatus(0), nullptr);
    EXPECT_EQ(GetHitStopList(), nullptr);
    EXPECT_EQ(GetVectorStepReturnValue(0, 0), 10000);
    EXPECT_FALSE(HasVectorStepFlag(0, 0, ~0u));
    {
        TableScope t({{"VectorList", T({{"SetTbl", V::Array({T({{"number", V::Int(0)}})})}})}});
        ASSERT_TRUE(t.ok);
        // This source has no file, so the load fails, and the table already loaded must stay in
        // place.
        CFakeTableSource empty;
        EXPECT_FALSE(LoadVectorTable(empty));
        EXPECT_NE(GetVectorStatus(0), nullptr);
    }
    // The scope has ended and its destructor released the table.
    EXPECT_EQ(GetVectorTable(), nullptr);
}

} // namespace
