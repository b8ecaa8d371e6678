/*
 * Exercises lesson steps from script text to verdict. The first test reads tables of each kind and
 * inspects the stored fields, the second alters one synthetic battle character bit by bit and asks
 * the steps again, and the third drives the setters through base references. The helper Steps runs
 * a small script and passes each table to ReadTutorialStep, so the first two tests depend on the
 * reader as well as on the step classes.
 */
#include "code/scene/tutorial/tutostep.h"

#include <gtest/gtest.h>

#include "code/btlfunc/world/battlefixture.h"
#include "code/btlfunc/hits/btlcomboscale.h"
#include "code/btlfunc/hits/btlgaugegain.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/squirrelfunc/sqsquirrel.h"

namespace {

// The steps of "Steps <- [ ... ]" in order (null for unknown types).
std::vector<std::unique_ptr<CTutorialInfo_SkillItem>> Steps(const std::string& list)
{
    // The VM lives only in this function. The steps returned hold their own strings and numbers,
    // so they stay usable afterwards; the script objects below are declared later and are thus
    // released before the VM.
    CSquirrel sq(1024);
    const std::string script = "Steps <- [" + list + "];";
    EXPECT_EQ(sq.LoadBuffer(script.data(), int32_t(script.size()), "steps"), 1);
    std::vector<std::unique_ptr<CTutorialInfo_SkillItem>> out;
    SQ_ObjectArray array(Sqrat::RootTable(sq.GetVM()).GetSlot("Steps"));
    for (int i = 0; i < array.GetSize(); ++i) {
        Sqrat::Object e;
        array.GetAt(e, i);
        // Nulls are kept in the result, so the positions match those in the script.
        out.push_back(ReadTutorialStep(e));
    }
    return out;
}

}  // namespace

TEST(TutorialStep, ReadingEveryKind)
{
    auto s = Steps("{ type = 0, pat = [5, null, 7], mvname = [\"Mv_A\", null, \"Mv_B\"], mvcode0 = 4, mvcodeX0 = 9,"
                   "  mvcodeX2 = 3, time = 6, postype = 1, text = \"punch\", successfuncnum = 2 },"
                   "{ type = 0, pat = -3, mvname = \"Mv_C\" },"
                   "{ type = 1, mvflag = [0, 3] }, { type = 1, mvflag = 0 },"
                   "{ type = 2, gaugetype = 11, checktype = 1, checkvalue = 0, player = 1 },"
                   "{ type = 3, player = 2 }, { text = \"a spacer\" }, { type = 9 }");
    // Eight tables give eight entries, the null for the unknown type 9 among them.
    ASSERT_EQ(s.size(), 8u);
    const auto& mv = dynamic_cast<const CTutoInfoSI_MvCheck&>(*s[0]);
    // The null inside the array keeps its place as -1, whereas the null among the names is
    // dropped.
    EXPECT_EQ(mv.patterns, (std::vector<int32_t>{5, -1, 7}));
    EXPECT_EQ(mv.names, (std::vector<std::string>{"Mv_A", "Mv_B"}));
    // Slot 0 was given both keys, and the common-bit form with 4 wins over the equality form with
    // 9.
    EXPECT_EQ(mv.MoveCodeKind(0), 1);
    EXPECT_EQ(mv.MoveCode(0), 4);
    EXPECT_EQ(mv.MoveCodeKind(1), 0);
    EXPECT_EQ(mv.MoveCodeKind(2), 2);
    EXPECT_EQ(mv.Time(), 6);
    EXPECT_EQ(mv.PosType(), 1);
    // The script has no reset, so this 1 comes from the reader's default; the monitoring step
    // further down shows 0 because it skips the shared fields.
    EXPECT_EQ(mv.reset, 1);
    EXPECT_EQ(mv.successfuncnum, 2);
    EXPECT_EQ(mv.text, "punch");
    EXPECT_EQ(mv.Player(), -1);
    const auto& single = dynamic_cast<const CTutoInfoSI_MvCheck&>(*s[1]);
    EXPECT_TRUE(single.patterns.empty());  // a single negative pattern is not stored
    EXPECT_EQ(single.names, (std::vector<std::string>{"Mv_C"}));
    EXPECT_EQ(dynamic_cast<const CTutoInfoSI_MvFlagCheck&>(*s[2]).flags, (std::vector<int32_t>{3}));
    EXPECT_TRUE(dynamic_cast<const CTutoInfoSI_MvFlagCheck&>(*s[3]).flags.empty());
    EXPECT_EQ(s[4]->GaugeType(), 11);
    EXPECT_EQ(s[4]->Player(), 1);
    EXPECT_EQ(s[4]->Time(), 0);
    EXPECT_EQ(s[5]->WatchedMember(), 2);
    EXPECT_EQ(s[5]->reset, 0);
    EXPECT_EQ(s[6]->kind, kStepSpace);
    // The table does have a text, but a spacer takes nothing from its table.
    EXPECT_EQ(s[6]->text, "");
    EXPECT_EQ(s[7], nullptr);
}

// Each block changes one thing on the same character and asks the step again, so a changed answer
// can be traced to that one value.
TEST(TutorialStep, ConditionsOnABattleCharacter)
{
    battletest::SyntheticBattle b;
    PLAYER_DATA& p = b.P(0);
    auto s = Steps("{ type = 0, pat = [5, null, 7] }, { type = 0, mvname = [\"Mv_Punch\"], mvcode0 = 6, mvcodeX1 = 3 },"
                   "{ type = 1, mvflag = [0, 3] }, { type = 2, gaugetype = 11, checktype = 1, checkvalue = 0 },"
                   "{ type = 2, gaugetype = 20, checktype = 0, checkvalue = 5 }, { type = 2, gaugetype = 1, checktype = 7 },"
                   "{ type = 3 }, { type = -1 }");
    chara::ChangePattern(p, 1, 0);
    EXPECT_FALSE(s[0]->CheckCharacter(p));
    // 7 is the third listed pattern, and with no move codes set the pattern alone decides.
    p.player.pattern = 7;
    EXPECT_TRUE(s[0]->CheckCharacter(p));

    p.currentMove.name = "Mv_Punch";
    // mvcode0 is 6, which has the bits 4 and 2, so a word of 2 shares one of them.
    p.currentMove.words[0] = 2;
    p.currentMove.words[1] = 3;
    EXPECT_TRUE(s[1]->CheckCharacter(p));
    p.currentMove.words[1] = 7;  // kind 2 wants equality
    EXPECT_FALSE(s[1]->CheckCharacter(p));
    p.currentMove.words[1] = 3;
    p.currentMove.words[0] = 8;  // kind 1 wants a common bit
    EXPECT_FALSE(s[1]->CheckCharacter(p));

    p.tutorialFlags = 0;
    EXPECT_FALSE(s[2]->CheckCharacter(p));
    p.tutorialFlags = 3;
    EXPECT_TRUE(s[2]->CheckCharacter(p));

    // Gauge type 11 reads the other side's gauge; for this character on side 0 that is number 1.
    // Zero blocks satisfies "at most 0", two do not.
    KxtGauge(1).blocks = 0;
    EXPECT_TRUE(s[3]->CheckCharacter(p));
    KxtGauge(1).blocks = 2;
    EXPECT_FALSE(s[3]->CheckCharacter(p));
    // The gauge is reached through a free function and not through the character, so it is put
    // back by hand, as is the combo below.
    KxtGauge(1).blocks = 0;

    COMBO_SUMMARY& combo = SideComboSummary(p);
    combo.active = 1;
    combo.hits = 4;
    EXPECT_FALSE(s[4]->CheckCharacter(p));
    combo.hits = 5;
    EXPECT_TRUE(s[4]->CheckCharacter(p));
    // The hits are still 5, yet an inactive combo counts as 0 and misses the required 5.
    combo.active = 0;
    EXPECT_FALSE(s[4]->CheckCharacter(p));
    combo = COMBO_SUMMARY{};

    EXPECT_FALSE(s[5]->CheckCharacter(p));  // unknown check type
    EXPECT_TRUE(s[6]->CheckCharacter(p));
    EXPECT_FALSE(s[7]->CheckCharacter(p));
}

TEST(TutorialStep, SettersEnlargeListsAndKindsWithoutAFieldIgnoreThem)
{
    CTutoInfoSI_MvCheck move;
    // Calls go through the base reference to test the virtual setters as the script reader uses
    // them.
    CTutorialInfo_SkillItem& m = move;
    m.SetName(2, "Mv_Punch");
    m.SetName(-1, "ignored");
    // Index 2 makes three entries, and the call with -1 adds none.
    ASSERT_EQ(m.NameCount(), 3);
    EXPECT_EQ(*m.Name(0), "");
    EXPECT_EQ(*m.Name(2), "Mv_Punch");
    m.SetName(2, "Mv_Shot");
    EXPECT_EQ(*m.Name(2), "Mv_Shot") << "a name replaces the one before";
    m.SetPattern(1, 7);
    EXPECT_EQ(m.PatternCount(), 2);
    // Entries made by enlarging are 0, not the -1 that the reader stores for a null.
    EXPECT_EQ(m.Pattern(0), 0);
    m.SetMoveCode(3, 2, 0x40);
    // Slot 8 is one past the last and must be dropped without disturbing slot 3.
    m.SetMoveCode(8, 1, 1);
    EXPECT_EQ(std::pair(m.MoveCodeKind(3), m.MoveCode(3)), std::pair(2, 0x40));
    m.ClearMoveCode(3);
    EXPECT_EQ(std::pair(m.MoveCodeKind(3), m.MoveCode(3)), std::pair(0, 0));
    m.SetCheckValue(5);
    m.SetFlag(0, 3);
    EXPECT_EQ(m.CheckValue(), 0) << "a move step has no check value";
    EXPECT_EQ(m.FlagCount(), 0);

    CTutoInfoSI_MvFlagCheck flag;
    CTutorialInfo_SkillItem& f = flag;
    f.SetFlag(1, 3);
    // The list is now 0 and 3; the filler 0 is harmless because the flag check skips zeros.
    EXPECT_EQ(f.FlagCount(), 2);
    EXPECT_EQ(f.Flag(1), 3);
    CTutoInfoSI_GaugeCheck gauge;
    CTutorialInfo_SkillItem& g = gauge;
    g.SetTime(9);
    g.SetGaugeType(20);
    EXPECT_EQ(g.Time(), 0) << "a gauge step counts no time";
    EXPECT_EQ(g.GaugeType(), 20);
    CTutoInfoSI_Space space;
    CTutorialInfo_SkillItem& sp = space;
    sp.SetPlayer(1);
    EXPECT_EQ(sp.Player(), -1);
}
