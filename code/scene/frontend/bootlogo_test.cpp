// The logo table's reading and the logo sequence's timing.
#include "code/scene/frontend/bootlogo.h"

#include <gtest/gtest.h>

#include <string>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_boot.h"
#include "tools/sampledata.h"

namespace {

constexpr int kJapanese = 1;  // section "jp"
constexpr int kEnglish = 2;   // section "us"

TEST(BootLogoTable, ReadsTheLanguageSectionCutsLongNamesAndStopsAtEightRows)
{
    TempDataFolder folder;
    // The table's lines end in CR LF, as the CSV reader expects.
    std::string text = "jp\r\n,grpdat/BootLogo/a.dds,200,60,1,168\r\n,b.dds,150,30,65565,-1\r\n,-1\r\nus\r\n";
    const std::string longName(80, 'x');
    text += "," + longName + ",100,10,2,5\r\n";
    for (int i = 0; i < 9; ++i) text += ",n" + std::to_string(i) + ".dds,90,1,1,-1\r\n";
    text += "-1\r\n";
    folder.Write("logos.csv", text);
    const std::string path = "logos.csv";

    BootLogoTable table;
    ASSERT_TRUE(LoadBootLogoTableFrom(path.c_str(), kJapanese, table));
    EXPECT_STREQ(table[0].name, "grpdat/BootLogo/a.dds");
    EXPECT_EQ(table[0].duration, 200);
    EXPECT_EQ(table[0].skipAfter, 60);
    EXPECT_EQ(table[0].jump, 1);
    EXPECT_EQ(table[0].sound, 168);
    EXPECT_EQ(table[1].jump, kBootLogoEndJump);
    EXPECT_EQ(table[2].name[0], '\0');  // "-1" ends the table

    ASSERT_TRUE(LoadBootLogoTableFrom(path.c_str(), kEnglish, table));
    EXPECT_EQ(std::string(table[0].name), longName.substr(0, 63));
    EXPECT_STREQ(table[7].name, "n6.dds");  // eight rows, no more

    // A missing file or section leaves the table empty (the sequence then ends at once).
    EXPECT_FALSE(LoadBootLogoTableFrom(path.c_str(), 7, table));
    EXPECT_EQ(table[0].name[0], '\0');
    EXPECT_FALSE(LoadBootLogoTableFrom("none.csv", kJapanese, table));
}

TEST(BootLogoTable, SampleDataHoldsTwoLogosEndingWithTheEndJump)
{
    TempDataFolder folder;
    {
        CSampleDataBuilder data(folder.path().string());
        AddBootSampleData(data);
        std::string problem;
        ASSERT_TRUE(data.Finish(&problem)) << problem;
    }
    for (int language : {kJapanese, kEnglish}) {
        BootLogoTable table;
        ASSERT_TRUE(LoadBootLogoTableFrom(kBootLogoTablePath, language, table)) << language;
        EXPECT_STREQ(table[0].name, "grpdat/BootLogo/logo00");
        EXPECT_EQ(table[0].sound, 168);
        EXPECT_EQ(table[1].jump, kBootLogoEndJump);
        EXPECT_EQ(table[2].name[0], '\0');
    }
    ASSERT_TRUE(LoadBootLogoTable());
    EXPECT_STREQ(GetBootLogoTable()[1].name, "grpdat/BootLogo/logo01");
}

TEST(BootLogoTiming, OverlayFadesInAndOut)
{
    struct Case { int frame, duration, alpha; };
    const Case cases[] = {{0, 200, 255}, {1, 200, 247}, {15, 200, 128}, {29, 200, 9}, {30, 200, 0},
                          {170, 200, 0}, {171, 200, 8}, {200, 200, 255}, {207, 200, 255}};
    for (const Case& c : cases) EXPECT_EQ(BootLogoOverlayAlpha(c.frame, c.duration), c.alpha) << c.frame;
}

BootLogoTable TwoLogos(int32_t firstJump)
{
    BootLogoTable table;
    table[0] = {{'o', 'n', 'e'}, 100, 60, firstJump, 168};
    table[1] = {{'t', 'w', 'o'}, 100, 60, 1, -1};
    return table;
}

TEST(BootLogoTiming, FirstBootWaitsForTheCutShortFrameAndFadesOut)
{
    const BootLogoTable table = TwoLogos(1);
    BootLogoSequence seq;
    seq.Restart();
    // Frame 1 loads the picture; a press before frame 60 does nothing.
    BootLogoStep step = seq.Step(table, true, false);
    EXPECT_TRUE(step.loadPicture);
    EXPECT_FALSE(seq.logoSkipped);
    EXPECT_EQ(seq.frameCount, 1);
    for (seq.frameCount = 2; seq.frameCount < 30; ++seq.frameCount) seq.Step(table, false, false);
    EXPECT_EQ(seq.Step(table, false, false).playSound, 168);
    // Past the cut-short frame a press jumps into the fade-out, once.
    seq.frameCount = 61;
    seq.Step(table, true, false);
    EXPECT_TRUE(seq.logoSkipped);
    EXPECT_EQ(seq.frameCount, 70);
    seq.frameCount = 80;
    seq.Step(table, true, false);
    EXPECT_EQ(seq.frameCount, 80);
    // The logo ends at duration + 8 and the jump moves to the next one.
    seq.frameCount = 108;
    step = seq.Step(table, false, false);
    EXPECT_TRUE(step.releasePicture);
    EXPECT_FALSE(step.finished);
    EXPECT_EQ(seq.logoIndex, 1);
    EXPECT_EQ(seq.frameCount, 0);
    // The second logo runs out and the table's end finishes the sequence.
    seq.frameCount = 108;
    EXPECT_TRUE(seq.Step(table, false, false).finished);
}

TEST(BootLogoTiming, AfterBootCompletionAPressShowsTheNextLogoAtOnce)
{
    BootLogoTable table = TwoLogos(1);
    table[1].sound = 150;
    BootLogoSequence seq;
    seq.Restart();
    BootLogoStep step = seq.Step(table, true, true);
    EXPECT_TRUE(step.releasePicture);
    EXPECT_EQ(seq.logoIndex, 1);
    ++seq.frameCount;
    step = seq.Step(table, false, true);
    EXPECT_TRUE(step.loadPicture);
    EXPECT_EQ(step.playSound, 150);
    EXPECT_EQ(seq.frameCount, 30);
    EXPECT_EQ(step.overlayAlpha, 0);  // at full strength
}

TEST(BootLogoTiming, EndJumpFinishesTheSequenceWhenCutShort)
{
    for (bool completed : {false, true}) {
        const BootLogoTable table = TwoLogos(kBootLogoEndJump);
        BootLogoSequence seq;
        seq.Restart();
        seq.frameCount = 61;
        BootLogoStep step = seq.Step(table, true, completed);
        EXPECT_TRUE(step.finished) << completed;
        EXPECT_TRUE(step.releasePicture) << completed;
    }
    // An empty table ends at once.
    BootLogoSequence seq;
    seq.Restart();
    EXPECT_TRUE(seq.Step(BootLogoTable{}, false, false).finished);
}

}  // namespace
