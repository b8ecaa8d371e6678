/*
 * Checks the priority rule and erase flag of move requests, and that a reset overwrites a used
 * character definition with its start values.
 */
#include "code/btlfunc/objects/btlscripthost.h"

#include <gtest/gtest.h>

namespace {

CMvRequest ScriptHostRequest(const char* name, int32_t priority)
{
    CMvRequest r;
    r.name = name;
    r.SetPriority(priority);
    return r;
}

TEST(MoveRequest, AssignFollowsPriorityAndMarksErasure)
{
    struct Case { int32_t pending; int32_t offered; bool force; int copied; };
    // Against a pending priority of 5, an offer of 4 loses unless forced, while an equal 5 already
    // replaces it.
    const Case cases[] = {{5, 4, false, 0}, {5, 5, false, 1}, {5, 6, false, 1}, {5, 4, true, 1}};
    for (const Case& c : cases) {
        CMvRequest pending = ScriptHostRequest("Mv_Pending", c.pending);
        EXPECT_EQ(pending.AssignIfPriority(ScriptHostRequest("Mv_Offered", c.offered), c.force), c.copied)
            << c.pending << " vs " << c.offered;
        EXPECT_EQ(pending.name, c.copied ? "Mv_Offered" : "Mv_Pending");
        EXPECT_FALSE(pending.IsErase());
    }
    // A default request has priority 0, so the offer of 0 is taken without force.
    CMvRequest pending;
    EXPECT_EQ(pending.AssignIfPriority(ScriptHostRequest("...", 0), false), 1);
    EXPECT_TRUE(pending.IsErase());
    pending.Clear();
    EXPECT_TRUE(pending.name.empty());
    EXPECT_FALSE(pending.IsErase());
}

TEST(CharaDefinition, ResetGivesTheReaderItsStartValues)
{
    CHARA_DEFINITION def;
    // Stale values go in first, so the checks prove a reset rather than the defaults.
    def.gaugeMax = 5;
    def.name = "old";
    ResetCharaDefinition(def);
    EXPECT_EQ(def.gaugeMax, 0);
    EXPECT_TRUE(def.name.empty());
    EXPECT_EQ(def.rates[0], 100);
    EXPECT_EQ(def.rates[6], 20000);
    EXPECT_EQ(def.rates[7], 90);
    // The last of the 32 entries shows that the fill reached the end.
    EXPECT_EQ(def.levels[31], (std::array<int32_t, 5>{100, 100, 100, 100, 0}));
    EXPECT_EQ(def.word1, 1);
    EXPECT_EQ(def.word2, 2);
}

} // namespace
