#include "network/match/framerategrade.h"

#include <gtest/gtest.h>

#include "network/profile/networkprofile.h"

namespace {

void Fill(std::initializer_list<int8_t> values)
{
    FrameRateSamples& ring = GetFrameRateSamples();
    std::fill(std::begin(ring.samples), std::end(ring.samples), int8_t(0));
    int i = 0;
    for (int8_t v : values) ring.samples[i++] = v;
}

}  // namespace

TEST(FrameRateGrade, GradesAndTheLowestSampleThatNeverRises)
{
    GetFrameRateSamples() = FrameRateSamples();
    GetLocalProfile().stored.frameRateGrade = 7;
    Fill({});
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 7);  // an empty ring changes nothing
    EXPECT_EQ(GetFrameRateSamples().lastAverage, 0);

    GetFrameRateSamples() = FrameRateSamples();
    Fill({59, 60, 58});  // average 59, lowest 58
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 4);
    GetFrameRateSamples() = FrameRateSamples();
    Fill({57, 57});  // average 57, lowest 57
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 3);
    Fill({54});
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 1);
    Fill({-5, -3});
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 0);

    // A low sample from an earlier match keeps later grades at 3 or below.
    GetFrameRateSamples() = FrameRateSamples();
    Fill({40});
    UpdateFrameRateGrade();
    Fill({60, 60, 60});
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 3);
    EXPECT_EQ(GetFrameRateGrade(54), 1);
    EXPECT_EQ(GetFrameRateGrade(60), 3);
}

TEST(FrameRateGrade, TheFramePacingsReadingTakesThePlaceOfTheLeastRing)
{
    GetFrameRateSamples() = FrameRateSamples();
    Fill({30});  // the least ring is not read while the pacing answers
    FrameRateReading reading{59, 58};
    SetFrameRateSource([&] { return reading; });
    GetLocalProfile().stored.frameRateGrade = 7;
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 4);
    EXPECT_EQ(GetFrameRateSamples().lowest, 58);
    EXPECT_EQ(GetFrameRateSamples().lastAverage, 59);
    reading = {0, 58};  // no sample yet: the grade stays
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 4);
    reading = {59, 40};  // a low second seen earlier keeps the grade at 3
    UpdateFrameRateGrade();
    EXPECT_EQ(GetLocalProfile().stored.frameRateGrade, 3);
    SetFrameRateSource(nullptr);
    GetFrameRateSamples() = FrameRateSamples();
}
