/*
 * Checks how the bloom and FXAA values of a stage list entry are stored and how the blur radius
 * picks a bloom technique. The setters write state shared behind free functions, so each test
 * applies its own values before it reads the getters.
 */
#include "code/btlbg/stagepost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "code/btlbg/stagelist.h"

namespace {

TEST(StagePost, BloomTechniqueFollowsTheBlurRadius)
{
    // Radii up to 0.1 give the plain technique; above that the radius rounds up to a whole step,
    // so 3.0 stays at 3 and 3.01 goes to 4, with 10 as the highest step.
    const struct {
        float radius;
        const char* technique;
    } cases[] = {{0.0f, "bloom"}, {0.1f, "bloom"}, {0.11f, "bloom1_1"}, {3.0f, "bloom3_3"},
                 {3.01f, "bloom4_4"}, {10.0f, "bloom10_10"}, {25.0f, "bloom10_10"}, {-1.0f, "bloom"}};
    for (const auto& c : cases) {
        SetBloomBlurRadius(c.radius);
        EXPECT_EQ(std::string(GetBloomTechnique()), c.technique) << c.radius;
    }
}

// The entry's values are held inside their ranges; NaN from a stage file takes the range's low end.
TEST(StagePost, EntrySettingsAreClamped)
{
    STAGE_LIST_ENTRY entry;
    entry.bloomEnable = 1;
    entry.bloomBrightness = 3.0f;
    entry.bloomPower = 0.0f;
    entry.bloomBiasR = -1.0f;
    entry.bloomBiasG = 6.0f;
    entry.bloomBiasB = 2.5f;
    entry.bloomBlurRadius = 12.0f;
    // Comparisons with NaN are false, so a plain min/max clamp can let it through; this field
    // checks that case.
    entry.bloomAlpha = std::nanf("");
    entry.bloomTextureSize = 128;
    entry.fxaaEnable = 1;
    entry.fxaaThreshold = 1.5f;
    entry.fxaaLerp = -0.5f;
    ApplyStageBloomSettings(entry);
    ApplyStageFxaaSettings(entry);
    const StageBloomSettings& b = GetStageBloomSettings();
    EXPECT_TRUE(b.enabled);
    EXPECT_FLOAT_EQ(b.brightness, 2.0f);
    EXPECT_FLOAT_EQ(b.power, 0.1f);
    EXPECT_FLOAT_EQ(b.biasR, 0.0f);
    EXPECT_FLOAT_EQ(b.biasG, 5.0f);
    EXPECT_FLOAT_EQ(b.biasB, 2.5f);
    EXPECT_FLOAT_EQ(b.blurRadius, 10.0f);
    EXPECT_FLOAT_EQ(b.alpha, 0.0f);
    EXPECT_EQ(GetBloomRequestedSize(), 128);
    EXPECT_TRUE(IsFxaaEnabled());
    EXPECT_FLOAT_EQ(GetFxaaThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(GetFxaaLerp(), 0.0f);
}

}  // namespace
