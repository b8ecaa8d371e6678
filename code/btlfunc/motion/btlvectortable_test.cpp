/*
 * Feeds hand-built root slots through a fake table source into the real loader, then checks the
 * result through the global queries. The table under test is the program's single one, so a scope
 * object loads it and releases it again, and each check has to run while its scope is alive. The
 * cases cover defaults and refused numbers, the bounded hit-stop list, the fallback of the hit
 * marks, and the answers given without a table.
 */
#include "code/btlfunc/motion/btlvectortable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "code/loadcharaset/tablesource.h"

namespace {

using VectorTableV = CTableValue;

VectorTableV T(std::vector<std::pair<std::string, VectorTableV>> slots) { return VectorTableV::Table(std::move(slots)); }
VectorTableV Ints(std::vector<int32_t> values)
{
    std::vector<VectorTableV> items;
    for (int32_t v : values) items.push_back(VectorTableV::Int(v));
    return VectorTableV::Array(std::move(items));
}

// Loads a vector table file made of the given root slots as the program's table.
struct VectorTableTableScope {
    // The file has to be registered before the load. The result is kept in ok so that a test can
    // assert it before it dereferences the table.
    explicit VectorTableTableScope(std::vector<std::pair<std::string, VectorTableV>> root)
    {
        vm.AddFile("data/VectorTable.txt", std::move(root));
        ok = LoadVectorTable(vm);
    }
    // Releases whatever table is installed at that moment, so nothing carries over into the next
    // scope or test.
    ~VectorTableTableScope() { ReleaseVectorTable(); }
    CFakeTableSource vm;
    bool ok = false;
};

TEST(VectorTable, RowsAndStatusesAreReadWithTheirDefaults)
{
    // A row is its number, then vx, vy, ax, ay. Row 1 has too few values, -3 is negative and 70000
    // exceeds the cap of 65535, which leaves rows 4 and 2. Of the statuses, the one without a
    // number and number 100000 are refused, which leaves 2 and 5.
    VectorTableTableScope t({{"VectorList",
                   T({{"Tbl", VectorTableV::Array({Ints({4, 10, -20, 1, 2}), Ints({1, 5}), Ints({-3, 1, 1, 1, 1}),
                                        Ints({70000, 1, 1, 1, 1}), Ints({2, 7, 7, 7, 7})})},
                      {"SetTbl",
                       VectorTableV::Array({T({{"number", VectorTableV::Int(2)},
                                    {"name", VectorTableV::Str("Light")},
                                    {"ukemitime", VectorTableV::Int(12)},
                                    {"prio_vector", VectorTableV::Int(50)},
                                    {"tbl", VectorTableV::Array({T({{"vector_num", VectorTableV::Int(4)},
                                                         {"flag_down", VectorTableV::Bool(true)},
                                                         {"flags", VectorTableV::Array({VectorTableV::Str("boundwall")})},
                                                         {"hit_pattern", VectorTableV::Str("Mv_Hit")}}),
                                                      T({{"ukemitime", VectorTableV::Int(0)}, {"hit_pattern", VectorTableV::Int(7)}})})}}),
                                 T({{"number", VectorTableV::Int(5)}, {"prio_vector", VectorTableV::Int(50)}, {"ko_vector", VectorTableV::Int(2)}}),
                                 T({{"name", VectorTableV::Str("no number")}}),
                                 T({{"number", VectorTableV::Int(100000)}})})}})}});
    ASSERT_TRUE(t.ok);
    // The script name is removed from the VM once the tables have been read.
    EXPECT_EQ(t.vm.removed, std::vector<std::string>{"VectorTable"});
    const BTLVECTORSET& set = *GetVectorTable()->set;
    ASSERT_EQ(set.rows.size(), 5u);  // short, negative and huge rows are skipped
    const BTLVECTOR row4 = set.rows[4];
    // Source row {4, 10, -20, 1, 2} puts both speeds before both accelerations, while the array
    // here pairs them by axis; the current values start at 0.
    EXPECT_EQ((std::array<int32_t, 6>{row4.vx, row4.ax, row4.vy, row4.ay, row4.curX, row4.curY}),
              (std::array<int32_t, 6>{10, 1, -20, 2, 0, 0}));
    // Rows 0 and 3 have no usable source row; they exist only because the vector reaches up to
    // number 4.
    EXPECT_FALSE(set.rows[0].IsMoving());
    EXPECT_FALSE(set.rows[3].IsMoving());
    // The highest accepted number is 5, so numbers 0 to 5 need six places.
    ASSERT_EQ(set.statuses.size(), 6u);
    EXPECT_EQ(GetVectorStatus(3)->prio_vector, 0) << "a gap holds a constructor default";
    // 0x800 comes from the key flag_down and 0x1 from "boundwall" in the flags array; both
    // spellings add to the same word.
    EXPECT_EQ(GetVectorStatus(2)->tbl[0].flags, 0x801u);
    EXPECT_EQ(GetVectorStepUkemiTime(2, 0), 12) << "the status's ukemitime";
    // An explicit 0 in the step beats the status's 12, so it is the presence of the key that
    // decides, not its value.
    EXPECT_EQ(GetVectorStepUkemiTime(2, 1), 0);
    EXPECT_EQ(GetVectorStep(2, 0)->hitPatternName, "Mv_Hit");
    // A hit_pattern given as an integer lands in the number field, one given as a string in the
    // name field.
    EXPECT_EQ(GetVectorStep(2, 1)->hitPatternNumber, 7);
    // The step's vector_num 4 leads to row 4, whose vy is -20.
    EXPECT_EQ(GetVectorStepRow(2, 0).vy, -20);
    EXPECT_EQ(GetVectorStepTime(2, 0), -1);
    EXPECT_EQ(GetVectorStatusNumber("Light"), 2);
    EXPECT_EQ(GetKoVector(5), 2);
    // Status 2 sets no ko_vector and is expected to answer with its own number, not with 0.
    EXPECT_EQ(GetKoVector(2), 2);
    EXPECT_EQ(PickPriorityVector(2, 5), 5) << "ties go to b";
    EXPECT_EQ(PickPriorityVector(int32_t(kNoVectorStatus), 5), 5);
    // A negative a other than the "none" value is handed back even though status 5 exists.
    EXPECT_EQ(PickPriorityVector(-4, 5), -4);
    // Missing answers.
    EXPECT_EQ(GetVectorStep(2, 2), nullptr);
    EXPECT_EQ(GetVectorStatus(kNoVectorStatus), nullptr);
    // A missing step answers 10000, not the 100 that a default step holds.
    EXPECT_EQ(GetVectorStepReturnValue(9, 0), 10000);
    EXPECT_EQ(GetHitflagSet(99), -1);
}

TEST(VectorTable, HitStopsAppendInPresetOrderAndStayBounded)
{
    // The first EX entry has no name; the 40 that follow have names of 40 bytes, longer than an
    // entry can hold.
    std::vector<VectorTableV> ex = {T({{"value", VectorTableV::Int(9)}})};
    for (int i = 0; i < 40; ++i) ex.push_back(T({{"value", VectorTableV::Int(i)}, {"name", VectorTableV::Str(std::string(40, 'n'))}}));
    // S_Light stands before Heavy here, yet the list is expected to start with Heavy: the loader's
    // preset order counts, not the order in the file.
    VectorTableTableScope t({{"HitStopList", T({{"S_Light", T({{"value", VectorTableV::Int(3)}})},
                                     {"Heavy", T({{"value", VectorTableV::Int(10)}, {"countervalue", VectorTableV::Int(13)}, {"name", VectorTableV::Str("H")}})},
                                     {"EX", VectorTableV::Array(ex)}})}});
    ASSERT_TRUE(t.ok);
    const HIT_STOP_LIST& list = *GetHitStopList();
    // Two presets and 41 EX entries make 43, so the last 11 are dropped.
    EXPECT_EQ(list.count, 32);
    EXPECT_STREQ(list.At(0)->name.data(), "H");
    EXPECT_EQ(list.At(0)->counterValue, 13);
    // A preset without a name takes its slot key as its name, whereas a nameless EX entry becomes
    // "XXX".
    EXPECT_STREQ(list.At(1)->name.data(), "S_Light");
    EXPECT_STREQ(list.At(2)->name.data(), "XXX");
    EXPECT_EQ(std::strlen(list.At(3)->name.data()), 31u);
    EXPECT_EQ(list.At(32), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
}

TEST(VectorTable, HitMarksFallBackWholeToTheBuiltIns)
{
    const VectorTableV mark = T({{"word", VectorTableV::Str("Eff_Custom")}, {"limit", VectorTableV::Int(2)}});
    {
        // CounterHit is absent, so the three listed marks and both given specials are discarded
        // and the whole built-in set is used.
        VectorTableTableScope t({{"HitMarkList", T({{"List", VectorTableV::Array({mark, mark, mark})}, {"Guard", mark}, {"GuardEx", mark}})}});
        const HIT_MARK_LIST& marks = *GetHitMarkList();
        ASSERT_EQ(marks.marks.size(), 26u);
        EXPECT_EQ(marks.Mark(25)->word, "Eff_Hit_ThrustC");
        EXPECT_TRUE(marks.Mark(14)->word.empty());
        EXPECT_EQ(marks.specials[HIT_MARK_LIST::kCounterHit].word, "Eff_Hit_Counter");
        EXPECT_EQ(marks.Mark(26), nullptr);
    }
    // An empty CounterHit table is enough to count as present, so the file's own marks are kept.
    // The default-constructed list element still takes a place, which keeps later mark numbers
    // from shifting.
    VectorTableTableScope t({{"HitMarkList", T({{"List", VectorTableV::Array({mark, VectorTableV()})}, {"Guard", mark}, {"GuardEx", mark},
                                     {"CounterHit", T({})}})}});
    const HIT_MARK_LIST& marks = *GetHitMarkList();
    ASSERT_EQ(marks.marks.size(), 2u);
    EXPECT_EQ(marks.Mark(0)->limit, 2);
    EXPECT_EQ(marks.Mark(0)->name, "XXXXXXXXX");
    EXPECT_TRUE(marks.Mark(1)->word.empty());
    EXPECT_EQ(marks.specials[HIT_MARK_LIST::kCounterHit].word, "");
}

TEST(VectorTable, QueriesBeforeAnyLoadAnswerMissingAndFailedLoadsKeepTheTable)
{
    // Drops a table that an earlier test might have left, since the checks below need none to be
    // installed.
    ReleaseVectorTable();
    EXPECT_EQ(GetVectorStatus(0), nullptr);
    EXPECT_EQ(GetHitStopList(), nullptr);
    EXPECT_EQ(GetVectorStepReturnValue(0, 0), 10000);
    EXPECT_FALSE(HasVectorStepFlag(0, 0, ~0u));
    {
        VectorTableTableScope t({{"VectorList", T({{"SetTbl", VectorTableV::Array({T({{"number", VectorTableV::Int(0)}})})}})}});
        ASSERT_TRUE(t.ok);
        // This source has no file registered, so the load fails and status 0 of the earlier table
        // must still be found.
        CFakeTableSource empty;
        EXPECT_FALSE(LoadVectorTable(empty));
        EXPECT_NE(GetVectorStatus(0), nullptr);
    }
    // The scope's end released the table that survived the failed load.
    EXPECT_EQ(GetVectorTable(), nullptr);
}

} // namespace
