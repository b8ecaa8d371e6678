/*
 * Runs the loader against real files in a temporary folder, with the test acting as the game
 * thread. Each playing test opens a file, repeats RequestStart until the read is done and then
 * polls towards an expected state. Rendering moves the sound forward, and the loader thread
 * notices its end. Failures, missing files and cancellation in two states are covered as well.
 */
#include "librariesandsdks/gamelibrary/asyncsoundloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

// Polls once per (short) frame until the state is reached or a time-out passes.
bool PollUntil(CAsyncSoundLoader& loader, int32_t state, int maxFrames = 2000)
{
    // The limit keeps a stuck loader from hanging the test: 2000 rounds of at least 1 ms give it
    // two seconds or more.
    for (int frame = 0; frame < maxFrames && loader.state != state; ++frame) {
        loader.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return loader.state == state;
}

}  // namespace

TEST(AsyncSoundLoader, IsActiveByState)
{
    const struct {
        int32_t state;
        // 7 and -1 lie outside the enum and must count as inactive.
        bool active;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, false}, {6, true}, {7, false}, {-1, false}};
    CAsyncSoundLoader loader;
    for (const auto& c : cases) {
        loader.state = c.state;
        EXPECT_EQ(loader.IsActive(), c.active) << "state " << c.state;
    }
    // Leaves the loader idle before its destructor runs Cancel on a state that was set by hand.
    loader.state = 0;
}

TEST_F(SoundManagerTest, LoaderPlaysAVoiceThroughItsStates)
{
    TempDataFolder folder;
    // 2205 samples at 22050 per second make a tenth of a second at a constant level of 0.25.
    const std::vector<uint8_t> voice = soundfile::EncodeOgg(1, 22050, std::vector<float>(2205, 0.25f));
    folder.WriteBytes("voice/win.ogg", voice);
    GetSoundEffectManagerState().volumes[1] = 5000;
    std::vector<uint8_t> target;
    // Reserving changes the capacity and leaves the size at 0, so the size compared below comes
    // from Open growing the vector to the file.
    target.reserve(616448);
    CAsyncSoundLoader loader;
    loader.SetTarget(&target);
    ASSERT_EQ(loader.Open("voice/win"), 1);
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kReady);
    while (loader.RequestStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kReading);
    ASSERT_TRUE(PollUntil(loader, CAsyncSoundLoader::kPlaying));
    EXPECT_TRUE(loader.element.IsLoaded());
    EXPECT_EQ(loader.element.GetBuffer()->GetVolume(), 5000) << "the voice volume";
    EXPECT_EQ(target.size(), voice.size()) << "the data stays with the owner";
    const std::vector<float> heard = RenderLeft(4410);
    // The expected level is the encoded 0.25 times the gain of volume 5000; the tolerance leaves
    // room for the encoding.
    EXPECT_NEAR(heard[1000], 0.25f * host::AttenuationToGain(LinearToDirectSoundVolume(5000)), 0.02f);
    EXPECT_TRUE(PollUntil(loader, CAsyncSoundLoader::kEnded)) << "the thread sees the sound end";
    EXPECT_TRUE(loader.element.IsLoaded()) << "kept until the next open, cancel or reset";
    loader.Cancel();
    EXPECT_FALSE(loader.element.IsLoaded());
}

TEST_F(SoundManagerTest, LoaderFallbacksAndFailures)
{
    TempDataFolder folder;
    folder.WriteBytes("voice/only.wav", LevelWav(0.5f, 441));
    folder.WriteBytes("voice/junk.ogg", std::vector<uint8_t>(100, 'j'));
    std::string path;
    EXPECT_EQ(FindSoundFile("voice/only", &path), 1);
    EXPECT_EQ(path, "voice/only.wav") << "found on the second try";
    EXPECT_EQ(FindSoundFile("voice/none", &path), 0);

    CAsyncSoundLoader loader;
    // A failed Open leaves state 0, which RequestStart turns into kEnded, so the same waiting loop
    // works for a missing file.
    EXPECT_EQ(loader.Open("voice/none"), 0);
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kIdle);
    EXPECT_EQ(loader.RequestStart(), 1);
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kEnded) << "nothing to play";

    // Data that is neither WAV nor Ogg passes through the start silently and ends.
    ASSERT_EQ(loader.Open("voice/junk"), 1);
    while (loader.RequestStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // All 100 bytes are read without error; it is the sound loading that yields nothing, and the
    // states still run through to the end.
    EXPECT_TRUE(PollUntil(loader, CAsyncSoundLoader::kEnded));
    EXPECT_FALSE(loader.element.IsLoaded());

    ASSERT_EQ(loader.Open("voice/only"), 1);
    while (loader.RequestStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(PollUntil(loader, CAsyncSoundLoader::kPlaying));
    RenderLeft(500);  // the sound plays to its end
    EXPECT_TRUE(PollUntil(loader, CAsyncSoundLoader::kEnded));
    // The thread has finished but is not joined yet, so Reset goes through Cancel first.
    loader.Reset();
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kIdle);
}

TEST_F(SoundManagerTest, LoaderCancelWhileWaitingToStart)
{
    TempDataFolder folder;
    folder.WriteBytes("voice/long.wav", LevelWav(0.5f, 44100));
    CAsyncSoundLoader loader;
    ASSERT_EQ(loader.Open("voice/long"), 1);
    while (loader.RequestStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loader.Poll();  // the thread builds the buffer and waits in state 3 for the game thread
    // Waits without polling, since another Poll would turn kStart into kPlaying and the case under
    // test would be gone.
    for (int i = 0; i < 2000 && loader.state != CAsyncSoundLoader::kStart; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(loader.state, CAsyncSoundLoader::kStart);
    const auto before = std::chrono::steady_clock::now();
    loader.Cancel();
    // The thread is waiting for a Poll that never comes. A quick return shows that the cancel flag
    // alone releases it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kIdle);
    EXPECT_FALSE(loader.element.IsLoaded());

    // Cancelled while playing: the sound stops.
    ASSERT_EQ(loader.Open("voice/long"), 1);
    while (loader.RequestStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(PollUntil(loader, CAsyncSoundLoader::kPlaying));
    loader.CancelAndReset();
    EXPECT_EQ(loader.state, CAsyncSoundLoader::kIdle);
    // One rendered sample of exactly zero shows that the playing sound was stopped, not merely
    // forgotten by the loader.
    EXPECT_EQ(RenderLeft(1)[0], 0.0f);
}
