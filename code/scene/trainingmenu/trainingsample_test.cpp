// The sample data folder's training menu definition and training command lists, read the way the
// game reads them.
#include <gtest/gtest.h>

#include "code/btlfunc/world/btltables.h"
#include "code/scene/trainingmenu/trainingmenudef.h"
#include "code/btlfunc/training/trainingcmdlist.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_bgselect.h"
#include "tools/sample_training.h"
#include "tools/sampledata.h"

TEST(SampleTraining, MenuPagesAndCommandListsLoad)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    // The builder writes into the temporary folder, so the test needs no installed game data.
    AddTrainingSampleData(data);
    AddBgSelectSampleData(data);
    std::string problem;
    // Finish has to succeed first, because the loaders below read what the builder was given.
    ASSERT_TRUE(data.Finish(&problem)) << problem;

    CSquirrel vm(1024);
    // The command list is global: it is emptied here so that the counts below depend on these two
    // files alone, and again at the end for later tests.
    GetTrainingCommandList() = {};
    ASSERT_EQ(LoadTrainingCommandFile(&vm, "./System/cmd__common.txt"), 1);
    ASSERT_EQ(LoadTrainingCommandFile(&vm, "./System/cmd_sample.txt"), 1);
    // An assertion that stops the test, since the next line reads through the pointer.
    ASSERT_NE(FindTrainingCommand(3, -1, 0), nullptr);
    EXPECT_EQ(FindTrainingCommand(3, -1, 0)->text, "Quick jab");
    EXPECT_EQ(FindTrainingCommand(2, 4, 0), nullptr);
    EXPECT_NE(FindTrainingCommandByText("Rising punch"), nullptr);

    char* definition = LoadTrainingMenuIni();
    ASSERT_NE(definition, nullptr);
    const std::optional<WholeFile> bgm = ReadWholeFile("grpdat/CSel/bgmselect.txt");
    ASSERT_TRUE(bgm);
    // Built from pointer and size, so the file data needs no terminating zero.
    const std::string bgmText(reinterpret_cast<const char*>(bgm->data.get()), bgm->size);
    TRAINING_MENU_FACTS facts;
    facts.characters = {{0, "Sample"}};
    TRAINING_MENU_PAGES pages;
    ASSERT_EQ(pages.Build(definition, bgmText.c_str(), facts), 1);
    // The pages are read after this release, so Build must not keep pointers into the definition
    // text.
    FreeMenuIniBuffer(definition);
    EXPECT_EQ(pages.titles.size(), 7u);
    // Seven titles, each leading to the page of the same index.
    EXPECT_EQ(pages.titlePages, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_NE(pages.FindRow(72), nullptr);   // dummy slots on the recording page
    EXPECT_EQ(pages.FindRow(30)->children.size(), 4u);  // every command above 0
    EXPECT_EQ(pages.FindRow(36)->children.size(), 3u);
    EXPECT_GE(pages.FindRow(95)->children.size(), 1u);
    EXPECT_EQ(pages.FindRow(87)->id, 87);
    GetTrainingCommandList() = {};
}
