/*
 * Builds the character and effect sample data in a temporary folder, then loads the files back and
 * compares chosen values with what the builders wrote. Finish must succeed before the first load.
 * ASSERT checks guard each step that later lines depend on, while EXPECT checks let the remaining
 * comparisons run.
 */
#include "tools/sample_effects.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_character.h"
#include "tools/sampledata.h"

namespace {

TEST(SampleEffects, CommonEffectsCommandsAndTables)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddCharacterSampleData(data);
    AddEffectSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    CJudraDataPtr common(NewJudraData());
    ASSERT_TRUE(LoadJudraFile("data/common/common.dat", common.get(), kJudraModeSeparate));
    const struct {
        int number;
        const char* name;
    } effects[] = {{28, "Eff_Hit_PunchA"}, {31, "Eff_Hit_Counter"}, {32, "Eff_Sousai"}, {33, "Eff_Dust"}};
    for (const auto& e : effects) {
        // The lookup by name must give the pattern's own number, not its position in the file:
        // "Eff_Hit_PunchA" is written first but yields 28.
        EXPECT_EQ(FindJudraPattern(common.get(), e.name, -1), e.number) << e.name;
        const CJudraFrame* first = common->Frame(e.number, 0);
        ASSERT_NE(first, nullptr);
        ASSERT_GE(first->IfCount(), 1);
        ASSERT_NE(first->ifSlots[0], nullptr);
        EXPECT_EQ(first->ifSlots[0]->type, 2);
        EXPECT_EQ(first->ifSlots[0]->params[2], 1) << "the pattern's loop back erases the effect";
    }

    CJudraDataPtr chara(NewJudraData());
    ASSERT_TRUE(LoadJudraFile("data/sample/sample.dat", chara.get(), kJudraModeSeparate));
    const CJudraFrame* throwFrame = chara->Frame(2, 1);
    ASSERT_NE(throwFrame, nullptr);
    ASSERT_GE(throwFrame->EffectCount(), 1);
    ASSERT_NE(throwFrame->effectSlots[0], nullptr);
    EXPECT_EQ(throwFrame->effectSlots[0]->type, 1);
    // Frames count from 0, so this is pattern 2's second frame; the number 3 is also the pattern
    // read next.
    EXPECT_EQ(throwFrame->effectSlots[0]->number, 3);
    EXPECT_EQ(throwFrame->effectSlots[0]->params[0], 40);
    const CJudraFrame* flight = chara->Frame(3, 0);
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(flight->attack, nullptr);
    EXPECT_EQ(flight->attack->atgd, 7u);
    ASSERT_NE(flight->ifSlots.at(0), nullptr);
    EXPECT_EQ(flight->ifSlots[0]->type, 2);
    const CJudraFrame* parry = chara->Frame(4, 0);
    ASSERT_NE(parry, nullptr);
    // Ten boxes are needed because index 9 is read below.
    ASSERT_GE(parry->BodyBoxCount(), 10);
    EXPECT_TRUE(IsJudraBoxValid(*parry->bodySlots[9]));

    CIniFile strings;
    ASSERT_TRUE(strings.Load("data/Sample/_string.txt"));
    char value[512];
    ASSERT_GT(strings.GetString("data", "001", value, int(sizeof value)), 0);
    // The stored line goes on with spaces and a // remark, so an exact match shows that both are
    // dropped.
    EXPECT_STREQ(value, "Take this!");
}

}  // namespace
