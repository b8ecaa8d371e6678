// The sample data's sound files as the game reads them: the system sound list, the music table
// with its loop points, the voices and the opening movie.
#include "tools/sample_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/movie_player.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"
#include "tools/sampledata.h"

// Both tests build the sample data into a temporary folder and read it back through the game
// library's own loaders, so a table entry that names no generated file fails here. Finish has to
// succeed before anything is loaded.
TEST_F(SoundManagerTest, SampleSystemListLoadsEverySound)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddSoundSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    ASSERT_TRUE(LoadNormalSeList());
    ASSERT_EQ(ReloadSeList("normal_se"), 1);
    const CSEff_ElementList* list = CSoundEffect_Manager::GetList("normal_se");
    ASSERT_NE(list, nullptr);
    // Menus, the sample fighter's swing, the new challenger, the announcement, the lesson cleared
    // and failed.
    std::vector<int32_t> numbers = {2, 6, 40, 96, 97, 143, 150, 151, 152, 153, 155, 156, 160, 168, 280};
    for (int32_t n = 251; n <= 260; ++n) numbers.push_back(n);
    // The battle calls' voices.
    for (int32_t n : {77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 89, 90, 91, 93, 94, 95, 100, 162, 163, 164}) numbers.push_back(n);
    for (int32_t n : numbers) {
        ASSERT_NE(list->Get(n), nullptr) << n;
        EXPECT_TRUE(list->Get(n)->IsLoaded()) << n;
    }
    // 15 single entries, 10 system voices and 20 battle calls make 45; an entry added to the list
    // script must be added to these numbers too.
    EXPECT_EQ(list->CountElements(), int32_t(numbers.size()));
    EXPECT_EQ(list->Get(151)->type, 1);
    // 255 is not in the script's literal table: the loop over 251 to 260 adds it.
    EXPECT_EQ(list->Get(255)->volumeType, 1);
    EXPECT_EQ(list->Get(280)->volume, 8000);
    ASSERT_EQ(CSoundEffect_Manager::Play("normal_se", 156), 1);
    UpdateSoundEffects();
    EXPECT_TRUE(list->Get(156)->IsPlaying());
}

TEST_F(SoundManagerTest, SampleMusicOpensAndLoops)
{
    TempDataFolder folder;
    CSampleDataBuilder data(folder.path().string());
    AddSoundSampleData(data);
    std::string problem;
    ASSERT_TRUE(data.Finish(&problem)) << problem;
    SetSoundDeviceForTesting(&device_);
    LoadBgmTable();
    EXPECT_EQ(GetBgmEntry(1)->loop, 1);
    EXPECT_NEAR(GetBgmEntry(1)->loopPosition, 2.0, 1e-6);
    // 120 is listed only in the talk folder's table, which source 1 tells apart.
    EXPECT_EQ(GetBgmEntry(120)->source, 1);
    // Two looping tracks and two one-shot jingles, at 44100, 22050 and 32000 Hz.
    for (int32_t n : {1, 82, 83, 120}) {
        EXPECT_EQ(OpenBgmStream(n), 1) << n;
        StartBgm();
        EXPECT_EQ(GetCurrentBgm(), n) << n;
    }
    CloseBgm();
    std::string path;
    // The name has no extension, and this voice exists only as ".wav".
    EXPECT_EQ(FindSoundFile("voice/win_p2", &path), 1);
    EXPECT_EQ(path, "voice/win_p2.wav");
    std::string error;
    // AddMovieSampleData just prints a message and returns when the movie cannot be written, so
    // that failure surfaces here.
    auto movie = host::MoviePlayer::Open("Movie/opening.wmv", nullptr, &error);
    ASSERT_NE(movie, nullptr) << error;
    EXPECT_EQ(movie->Width(), 640);
    EXPECT_TRUE(movie->HasAudio());
    GetBgmState() = BgmMusicState{};
    // device_ belongs to the fixture, so the global pointer must not outlive this test.
    SetSoundDeviceForTesting(nullptr);
}
