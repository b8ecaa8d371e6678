/*
 * Feeds list scripts to the loader and looks at the lists that reach the sound-effect manager.
 * Covered are the rules for single entries, scripts that fail, the parameters a script can read
 * and write, and loading real files from a temporary folder. The last test runs a loader thread
 * against a loop of playing, fading and updating. Loading a script just records file names; the
 * sounds are decoded by a ReloadSeList that follows.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

// The default name makes repeated loads replace one and the same list.
int Load(const std::string& text, const char* name = "chara")
{
    return LoadSeListFile(text.c_str(), int32_t(text.size()), name);
}

}  // namespace

TEST_F(SoundManagerTest, ListScriptBuildsElementsWithTheirRules)
{
    // Each Status entry tries one rule, and its position is the sound number checked in the table
    // of cases below.
    const std::string script = R"(
SeList_Table <- {
    Volume = 5000, TableNum = 0, UseTable = 3,
    Path = ["se/a/", null],
    Status = [
        { file = "x", volume = 8000 },
        { volume = 100 },
        { file = "y", path = 5 },
        { file = "z", cs_load_skip = 1 },
        { file = "w", path = 1, type = 1, category = 2, prio = 5, check = 1, nomute = 1, nofade = 1,
          volumetype = 1, userparam = 7 },
        "not a table",
        { file = "v" },
    ]
};)";
    ASSERT_EQ(Load(script), 1);
    const CSEff_ElementList* list = CSoundEffect_Manager::GetList("chara");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tableCount, 1) << "TableNum 0 is stored as 1";
    EXPECT_EQ(list->useTable, 3);
    // With the list at half volume, entry 0 gets 0.5 * 8000 = 4000 and entries without a volume
    // get 0.5 * 10000 = 5000. Path 5 is outside the two paths, path 1 is null and counts as empty,
    // and entry 6 takes path 0 by default.
    const struct {
        int32_t n;
        const char* file;  // null: the number is empty
        int32_t volume;
    } cases[] = {{0, "se/a/x", 4000}, {1, nullptr, 0}, {2, "y", 5000}, {3, nullptr, 0},
                 {4, "w", 5000},     {5, nullptr, 0}, {6, "se/a/v", 5000}};
    for (const auto& c : cases) {
        const CSoundEffect_Element* element = list->Get(c.n);
        // An assert, so that a missing element stops the test before it is dereferenced.
        ASSERT_EQ(element != nullptr, c.file != nullptr) << c.n;
        if (element == nullptr) continue;
        EXPECT_EQ(element->fileName, c.file) << c.n;
        EXPECT_EQ(element->volume, c.volume) << c.n;
    }
    const CSoundEffect_Element& w = *list->Get(4);
    EXPECT_EQ(w.type, 1);
    EXPECT_EQ(w.category, 2);
    EXPECT_EQ(w.prio, 5);
    EXPECT_EQ(w.check, 1);
    EXPECT_EQ(w.nomute, 1);
    EXPECT_EQ(w.nofade, 1);
    EXPECT_EQ(w.volumeType, 1);
    EXPECT_EQ(w.userParam, 7);
    const CSoundEffect_Element& v = *list->Get(6);
    EXPECT_EQ(v.category, -1);
    EXPECT_EQ(v.prio, -30000);

    ASSERT_EQ(Load("SeList_Table <- { Volume = 20000, Status = [ { file = \"x\", volume = 8000 } ] };"), 1);
    EXPECT_EQ(CSoundEffect_Manager::GetList("chara")->Get(0)->volume, 8000) << "a list volume above full";
    EXPECT_EQ(GetSoundEffectManagerState().lists.size(), 1u) << "the new list replaced the old";
}

TEST_F(SoundManagerTest, FailingListScriptKeepsTheOldList)
{
    // A good list goes in first; the scripts below must leave it untouched.
    ASSERT_EQ(Load("SeList_Table <- { Status = [ { file = \"keep\" } ] };"), 1);
    const char* failing[] = {
        "SeList_Table <- { Status = [ { file = ",        // does not compile
        "throw \"broken\";",                            // fails while running
        "local x = 1;",                                 // leaves no table
        "SeList_Table <- 5;",                           // not a table
    };
    // The four scripts fail at different stages: compiling, running, finding the table and
    // checking its type.
    for (const char* script : failing) {
        EXPECT_EQ(Load(script), 0) << script;
        const CSEff_ElementList* list = CSoundEffect_Manager::GetList("chara");
        ASSERT_NE(list, nullptr) << script;
        ASSERT_NE(list->Get(0), nullptr) << script;
        EXPECT_EQ(list->Get(0)->fileName, "keep") << script;
    }
}

TEST_F(SoundManagerTest, ListScriptSeesStrParamAndSeFunc)
{
    // The text is a value in the root table: a quote in it cannot end the string or run code.
    SetSeStrParam("voice\"; SeList_Table <- null; //");
    std::array<int32_t, 32> params{};
    // Parameter 3 is set from outside and 5 by the script itself, while 40 is out of range and
    // reads as 0; together they make p42_9_0.
    params[3] = 42;
    SetSeFuncParams(params);
    const std::string script = R"(
SeFunc.SetParam(5, 9);
SeList_Table <- { Status = [
    { file = str_param },
    { file = "p" + SeFunc.GetParam(3) + "_" + SeFunc.GetParam(5) + "_" + SeFunc.GetParam(40) },
    { file = "i" + SeFunc.SetParam(-1, 7) + "_" + SeFunc.SetParam(32, 7) },
] };)";
    ASSERT_EQ(Load(script), 1);
    const CSEff_ElementList* list = CSoundEffect_Manager::GetList("chara");
    EXPECT_EQ(list->Get(0)->fileName, "voice\"; SeList_Table <- null; //");
    EXPECT_EQ(list->Get(1)->fileName, "p42_9_0");
    EXPECT_EQ(list->Get(2)->fileName, "i-1_32") << "SetParam answers the index";
    // The script's machine is closed by now; the value was stored outside it.
    EXPECT_EQ(GetSeFuncParam(5), 9);
    EXPECT_EQ(GetSeFuncParam(32), 0);
    SetSeStrParam(std::string(200, 'a').c_str());
    EXPECT_EQ(std::string(GetSeStrParam()).size(), 127u);
    SetSeStrParam(nullptr);
    EXPECT_STREQ(GetSeStrParam(), "");
    // The parameters are shared by the whole process, so they are cleared for the tests that
    // follow.
    SetSeFuncParams(std::array<int32_t, 32>{});
}

TEST_F(SoundManagerTest, NumberedStatusTableAndReloadFromFiles)
{
    TempDataFolder folder;
    folder.WriteBytes("se/menu/move.wav", LevelWav(0.5f, 100));
    // An Ogg stream stored under ".wav": the content decides.
    folder.WriteBytes("se/menu/ok.wav", soundfile::EncodeOgg(2, 22050, soundfile::Tone(2, 22050, 2205, 440.0, 0.5f)));
    folder.WriteBytes("se/menu/bad.wav", std::vector<uint8_t>{'n', 'o', 'p', 'e'});
    folder.Write("se/normal_se_list.txt", R"(
SeList_Table <- { Path = ["se/menu/"], Status = {
    [150] = { file = "move" }, [156] = { file = "ok" }, [143] = { file = "bad" }, [160] = { file = "missing" },
} };)");
    // Builds the four elements with their file names; the reload after it does the decoding.
    EXPECT_TRUE(LoadNormalSeList());
    // Answers 1 although two of the four files cannot be loaded: 0 is kept for a list that does
    // not exist.
    EXPECT_EQ(ReloadSeList("normal_se"), 1);
    EXPECT_EQ(ReloadSeList("absent"), 0);
    const CSEff_ElementList* list = CSoundEffect_Manager::GetList("normal_se");
    ASSERT_NE(list, nullptr);
    // Elements count even when their file failed to load.
    EXPECT_EQ(list->CountElements(), 4);
    EXPECT_TRUE(list->Get(150)->IsLoaded());
    EXPECT_TRUE(list->Get(156)->IsLoaded());
    // 2205 sample frames of two channels with 2 bytes each: 2205 * 4 = 8820 bytes.
    EXPECT_EQ(list->Get(156)->GetBufferSize(), 2205u * 4);
    EXPECT_FALSE(list->Get(143)->IsLoaded()) << "neither WAV nor Ogg";
    EXPECT_FALSE(list->Get(160)->IsLoaded());
    EXPECT_TRUE(list->Get(150)->fileName.empty()) << "the name goes once loaded";
}


// A loader thread builds and reloads a list again and again while the frame plays, fades and looks
// up the sounds of the lists; the frame's walks and the loader's changes share the manager.
TEST_F(SoundManagerTest, AListLoadsOnALoaderThreadWhileTheFramePlaysItsSounds)
{
    TempDataFolder folder;
    folder.WriteBytes("se/chara/hit.wav", LevelWav(0.5f, 100));
    const std::string script = "SeList_Table <- { Path = [\"se/chara/\"], Status = { [0] = { file = \"hit\" }, "
                               "[1] = { file = \"hit\", category = 1 }, [2000] = { file = \"hit\" } } };";
    // The loader does not touch this list, so the element pointer taken below stays good for the
    // whole test.
    CSEff_ElementList* menu = CSoundEffect_Manager::AddList("menu");
    ASSERT_NE(menu, nullptr);
    CSoundEffect_Element* fading = AddElement(*menu, 3);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(Load(script), 1);
            // Script loading cleared nothing on disk, and each new list carries its file names
            // again, so every round decodes anew.
            EXPECT_EQ(ReloadSeList("chara"), 1);
        }
        done = true;
    });
    // Play and StopCategory may find the list just replaced or not yet loaded, so their results
    // are not checked.
    while (!done) {
        CSoundEffect_Manager::Play("chara", 1);
        CSoundEffect_Manager::Play("chara", 2000);
        CSoundEffect_Manager::Play("menu", 3);
        // A fade of 5 frames, which the next Play of the same element cancels.
        CSoundEffect_Manager::StopElements("menu", 3, 5);
        UpdateSoundEffects();
        CSoundEffect_Manager::StopCategory("chara", 1, 0, 0, 0);
    }
    // Joined before the list is looked up, so it cannot be replaced while it is inspected.
    loader.join();
    const CSEff_ElementList* list = CSoundEffect_Manager::GetList("chara");
    ASSERT_NE(list, nullptr);
    // Numbers 0, 1 and 2000 count as 3, although the list has 2001 places.
    EXPECT_EQ(list->CountElements(), 3);
    EXPECT_TRUE(list->Get(2000)->IsLoaded());
    // Stopping or fading a sound leaves its buffer loaded.
    EXPECT_TRUE(fading->IsLoaded());
}
