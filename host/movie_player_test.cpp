#include "host/movie_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/audio_mixer.h"
#include "host/file.h"

namespace host {
namespace {

class MovieTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("zvmovie-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        previous_ = GetDataFolder();
        SetDataFolder(folder_.string());
    }
    void TearDown() override
    {
        SetDataFolder(previous_);
        std::filesystem::remove_all(folder_);
    }
    std::string Host(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
    std::string previous_;
};

bool WaitFor(const std::function<bool()>& done, int ms)
{
    for (int i = 0; i < ms; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST_F(MovieTest, PlaysFramesAndSoundToTheEnd)
{
    std::string error;
    ASSERT_TRUE(WriteSampleMovie(Host("clip.wmv"), 160, 96, 1.0, &error)) << error;
    AudioMixer mixer;
    auto movie = MoviePlayer::Open("clip.wmv", &mixer, &error);
    ASSERT_NE(movie, nullptr) << error;
    EXPECT_EQ(movie->Width(), 160);
    EXPECT_EQ(movie->Height(), 96);
    EXPECT_TRUE(movie->HasAudio());
    EXPECT_NEAR(movie->FrameTime(), 1.0 / 30.0, 1e-6);
    EXPECT_NEAR(movie->Duration(), 1.0, 0.15);

    // The first frame is there before playing; the top-left field is the darkest.
    uint64_t serial = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(WaitFor([&] { return movie->CopyNewestFrame(&serial, pixels); }, 2000));
    ASSERT_EQ(pixels.size(), 160u * 96 * 4);
    EXPECT_LT(pixels[(10 * 160 + 10) * 4 + 1], pixels[(80 * 160 + 150) * 4 + 1]) << "upright: top row first";
    EXPECT_FALSE(movie->CopyNewestFrame(&serial, pixels)) << "one copy per frame";

    movie->SetAttenuation(-600);
    movie->Play();
    EXPECT_TRUE(movie->IsRunning());
    ASSERT_TRUE(WaitFor([&] { return mixer.BufferCount() == 1; }, 2000)) << "the sound track was decoded";
    std::vector<float> heard(4410 * 2);
    float loudest = 0.0f;
    for (int i = 0; i < 5; ++i) {
        mixer.RenderFloat(heard);
        for (float s : heard) loudest = std::max(loudest, std::abs(s));
    }
    EXPECT_NEAR(loudest, 0.3f * AttenuationToGain(-600), 0.05f);
    const uint64_t before = serial;
    ASSERT_TRUE(WaitFor([&] { return movie->CopyNewestFrame(&serial, pixels) && serial > before + 3; }, 2000));
    ASSERT_TRUE(WaitFor([&] { return movie->Position() >= movie->Duration(); }, 3000)) << "ends";
    movie->Stop();
    EXPECT_FALSE(movie->IsRunning());
    ASSERT_TRUE(movie->SeekTo(0.0));
    EXPECT_LT(movie->Position(), 0.1);
}

TEST_F(MovieTest, BrokenFilesAreRefusedOrEndCleanly)
{
    std::string error;
    ASSERT_TRUE(WriteSampleMovie(Host("whole.wmv"), 128, 64, 1.0, &error)) << error;
    std::ifstream in(Host("whole.wmv"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(Host("cut.wmv"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    std::ofstream(Host("junk.wmv"), std::ios::binary) << std::string(5000, 'x');
    EXPECT_EQ(MoviePlayer::Open("junk.wmv", nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(MoviePlayer::Open("missing.wmv", nullptr, &error), nullptr);
    auto cut = MoviePlayer::Open("cut.wmv", nullptr, &error);
    if (cut) {
        cut->Play();
        EXPECT_TRUE(WaitFor([&] { return cut->Position() >= cut->Duration(); }, 3000)) << "plays up to the break";
    }
}

}  // namespace
}  // namespace host
