#include "tools/sample_hud.h"

#include <gtest/gtest.h>

#include <string>

#include "librariesandsdks/dxtools/panifile.h"

namespace {

TEST(HudSampleData, TheComboFileHoldsThePatternsTheDisplayLooksUp)
{
    const auto d = ParsePaniFile(HudComboPatFile(), false);
    ASSERT_NE(d, nullptr);
    const auto index = [&](const std::string& name) {
        for (size_t i = 0; i < d->patterns.size(); ++i) {
            if (d->patterns[i] && d->patterns[i]->name == name) return int32_t(i);
        }
        return -1;
    };
    for (const char* name : {"combo_0_10", "combo_r9_10", "combo_hit_10", "combo_rhit_10", "damage_damage01",
                             "invalid_damage_01", "basicDM001", "KXTSBonus001", "hit_blood000", "hit_blood_r005",
                             "chr_032", "chr_065", "chr_126"}) {
        EXPECT_GE(index(name), 0) << name;
    }
    // Each digit block: digit d at base + 6d, "-" at base + 60, "+" at base + 66.
    for (const std::string prefix : {"wh_dm", "bl_dm", "rd_dm", "damage_", "invalid_"}) {
        const int32_t base = index(prefix + "0_10");
        ASSERT_GE(base, 0) << prefix;
        EXPECT_EQ(index(prefix + "9_10"), base + 54) << prefix;
        EXPECT_EQ(index(prefix + "-_10"), base + 60) << prefix;
        EXPECT_EQ(index(prefix + "+_10"), base + 66) << prefix;
    }
}

}  // namespace
