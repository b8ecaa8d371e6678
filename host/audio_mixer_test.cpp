/*
 * Renders small hand-made buffers offline and compares the floats with values worked out by hand,
 * then opens a real output on SDL's dummy driver. Most cases follow one path: create a buffer,
 * write samples, set its state, play, render a few frames. Output is interleaved, so frame i has
 * its left value at out[2 * i] and its right at the next index. The EventSet is exercised both by
 * polling from the rendering thread and by a separate waiting thread.
 */
#include "host/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace host {
namespace {

// Low byte first, as the buffers expect: -16384 is 0xC000 and becomes 00 C0.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(s & 0xFF));
        bytes.push_back(uint8_t((uint16_t(s) >> 8) & 0xFF));
    }
    return bytes;
}

// Each call continues where the last one left the cursors, so successive calls in a test build on
// each other.
std::vector<float> RenderFrames(AudioMixer& mixer, size_t frames)
{
    std::vector<float> out(frames * 2);
    mixer.RenderFloat(out);
    return out;
}

TEST(AudioMixer, GainAndPanFollowTheAttenuationAndPanLaw)
{
    struct Case {
        int32_t attenuation;
        int32_t pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},
        {-2000, 0, 0.1f, 0.1f},                       // 20 dB down
        {-600, 0, float(std::pow(10.0, -0.3)), float(std::pow(10.0, -0.3))},
        {0, 2000, 0.1f, 1.0f},                        // right: the left side loses 20 dB
        {0, -10000, 1.0f, 0.0f},
        {-10000, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        // 8 bytes of 16-bit mono make 4 frames, one for each sample written below.
        auto buffer = mixer.CreateBuffer({1, kMixRate, 16}, 8);
        ASSERT_NE(buffer, nullptr);
        buffer->Write(0, Pcm16({16384, -16384, 8192, 0}));
        buffer->SetAttenuation(c.attenuation);
        buffer->SetPan(c.pan);
        buffer->Play(false);
        const std::vector<float> out = RenderFrames(mixer, 4);
        // The samples divided by 32768, before any gain.
        const float source[] = {0.5f, -0.5f, 0.25f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[2 * i], source[i] * c.left, 1e-5) << c.attenuation << " " << c.pan;
            EXPECT_NEAR(out[2 * i + 1], source[i] * c.right, 1e-5) << c.attenuation << " " << c.pan;
        }
    }
}

TEST(AudioMixer, ReadsEveryIntegerWidthAndChannelCount)
{
    struct Case {
        PcmFormat format;
        std::vector<uint8_t> frame;
        float left;
        float right;
    };
    const Case cases[] = {
        {{1, kMixRate, 8}, {0xC0}, 0.5f, 0.5f},
        {{2, kMixRate, 8}, {0x40, 0x80}, -0.5f, 0.0f},
        {{2, kMixRate, 16}, {0x00, 0x40, 0x00, 0xC0}, 0.5f, -0.5f},
        {{1, kMixRate, 24}, {0x00, 0x00, 0x40}, 0.5f, 0.5f},
        {{1, kMixRate, 32}, {0x00, 0x00, 0x00, 0xC0}, -0.5f, -0.5f},
        {{3, kMixRate, 16}, {0, 0, 0, 0, 0x00, 0x40}, 0.25f, 0.25f},  // a third channel at half
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        auto buffer = mixer.CreateBuffer(c.format, uint32_t(c.frame.size()));
        ASSERT_NE(buffer, nullptr);
        buffer->Write(0, c.frame);
        buffer->Play(false);
        // One frame more than the buffer holds, so the second shows what follows the end of a
        // one-shot.
        const std::vector<float> out = RenderFrames(mixer, 2);
        EXPECT_NEAR(out[0], c.left, 1e-6) << c.format.bits << "/" << c.format.channels;
        EXPECT_NEAR(out[1], c.right, 1e-6) << c.format.bits << "/" << c.format.channels;
        EXPECT_EQ(out[2], 0.0f) << "a one-shot ends after its last frame";
        EXPECT_EQ(buffer->GetStatus(), 0u);
    }
    AudioMixer mixer;
    EXPECT_EQ(mixer.CreateBuffer({2, kMixRate, 12}, 64), nullptr);
    EXPECT_EQ(mixer.CreateBuffer({9, kMixRate, 16}, 64), nullptr);
    // 3 bytes are less than one 4-byte stereo frame, which rounds down to no frames at all.
    EXPECT_EQ(mixer.CreateBuffer({2, kMixRate, 16}, 3), nullptr);
}

TEST(AudioMixer, PositionStopAndLoop)
{
    AudioMixer mixer;
    auto buffer = mixer.CreateBuffer({1, kMixRate, 16}, 8);
    buffer->Write(0, Pcm16({1000, 2000, 3000, 4000}));
    ASSERT_TRUE(buffer->SetCurrentPosition(5));  // rounded down to frame 2
    // 8 is the buffer's size, the first offset outside it.
    EXPECT_FALSE(buffer->SetCurrentPosition(8));
    buffer->Play(true);
    EXPECT_EQ(buffer->GetStatus(), kStatusPlaying | kStatusLooping);
    std::vector<float> out = RenderFrames(mixer, 3);
    EXPECT_NEAR(out[0] * 32768.0f, 3000.0f, 0.01f);
    EXPECT_NEAR(out[2] * 32768.0f, 4000.0f, 0.01f);
    EXPECT_NEAR(out[4] * 32768.0f, 1000.0f, 0.01f) << "a looping buffer wraps";
    buffer->Stop();
    // Three frames from frame 2 were 2, 3 and 0, so the cursor is at frame 1, byte 2.
    EXPECT_EQ(buffer->GetCurrentPosition(), 2u) << "stop keeps the position";
    out = RenderFrames(mixer, 1);
    EXPECT_EQ(out[0], 0.0f);
    buffer->Play(false);
    // Frames 1, 2 and 3 play and the sound ends, which leaves the fourth output frame silent.
    out = RenderFrames(mixer, 4);
    EXPECT_NEAR(out[0] * 32768.0f, 2000.0f, 0.01f);
    EXPECT_EQ(out[6], 0.0f);
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u) << "a one-shot that ended starts again from 0";
}

TEST(AudioMixer, DuplicatesShareSamplesAndPlayOnTheirOwn)
{
    AudioMixer mixer;
    auto buffer = mixer.CreateBuffer({1, kMixRate, 16}, 4);
    buffer->Write(0, Pcm16({8192, 8192}));
    buffer->SetAttenuation(-2000);
    auto duplicate = buffer->Duplicate();
    EXPECT_EQ(duplicate->GetAttenuation(), -2000);
    // The level belongs to the duplicate alone; the original stays 20 dB down.
    duplicate->SetAttenuation(0);
    duplicate->Play(false);
    buffer->Play(false);
    const std::vector<float> out = RenderFrames(mixer, 1);
    // Both play a sample of 0.25: the duplicate in full, the original at a gain of 0.1.
    EXPECT_NEAR(out[0], 0.25f + 0.025f, 1e-5);
    EXPECT_EQ(mixer.BufferCount(), 2u);
    // Destroying a buffer takes its voice off the mixer's list at once.
    duplicate.reset();
    EXPECT_EQ(mixer.BufferCount(), 1u);
}

TEST(AudioMixer, ResamplesOtherRates)
{
    AudioMixer mixer;
    auto buffer = mixer.CreateBuffer({1, kMixRate / 2, 16}, 4);
    buffer->Write(0, Pcm16({0, 16384}));
    buffer->Play(false);
    // At half the mix rate the cursor visits 0, 0.5, 1 and 1.5, then ends; the fifth frame is
    // silent.
    const std::vector<float> out = RenderFrames(mixer, 5);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[2], 0.25f, 1e-6) << "halfway between the two samples";
    EXPECT_NEAR(out[4], 0.5f, 1e-6);
    EXPECT_EQ(out[8], 0.0f);
}

TEST(AudioMixer, NotificationsFireAsTheCursorPassesAndOnStop)
{
    AudioMixer mixer;
    auto buffer = mixer.CreateBuffer({1, kMixRate, 16}, 200);  // 100 frames
    EventSet events;
    // Byte offset 100 is frame 50 in 16-bit mono.
    const SoundBuffer::Notification positions[] = {{0, 0}, {100, 1}, {kNotifyOnStop, 3}};
    ASSERT_TRUE(buffer->SetNotifications(positions, &events));
    const SoundBuffer::Notification outside[] = {{200, 2}};
    // 200 equals the buffer's size and is refused; the three notifications set before stay active,
    // as the rest of the test relies on.
    EXPECT_FALSE(buffer->SetNotifications(outside, &events));
    buffer->Play(true);
    RenderFrames(mixer, 10);
    // A time-out of 0 only polls, and taking the event clears it, so the next poll finds nothing.
    EXPECT_EQ(events.WaitAny(0), 0);
    EXPECT_EQ(events.WaitAny(0), -1);
    // The cursor goes from frame 10 to 60 and passes frame 50.
    RenderFrames(mixer, 50);
    EXPECT_EQ(events.WaitAny(0), 1);
    // From frame 60 the cursor wraps round to 10, passing frame 0 but not frame 50.
    RenderFrames(mixer, 50);  // wraps: offset 0 again
    EXPECT_EQ(events.WaitAny(0), 0);
    buffer->Stop();
    EXPECT_EQ(events.WaitAny(0), 3);
}

TEST(AudioMixer, EventSetWaitIdleSeesHandledSignals)
{
    EventSet events;
    std::atomic<int> handled{0};
    std::atomic<bool> quit{false};
    std::thread waiter([&] {
        while (!quit) {
            // The short time-out lets the thread notice quit even when no event arrives.
            if (events.WaitAny(20) == 1) handled++;
        }
    });
    for (int i = 0; i < 5; ++i) {
        events.Set(1);
        // Idle is reported only once the waiter has come back to WaitAny, which is after its
        // increment, so the count below is settled and no sleep is needed.
        ASSERT_TRUE(events.WaitIdle(1000));
        EXPECT_EQ(handled.load(), i + 1);
    }
    quit = true;
    waiter.join();
}

// Chooses no driver itself: it needs the dummy driver to be selected already, or to be the one
// that the fallback reaches.
TEST(AudioOutput, OpensOnTheDummyDriver)
{
    AudioMixer mixer;
    auto output = AudioOutput::Open(mixer);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->DriverName(), "dummy");
}

TEST(AudioOutput, WithoutAChosenDriverAFailedOpenFallsBackToDummy)
{
    const char* environment = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may no longer be valid after the variable is removed.
    const std::string saved = environment != nullptr ? environment : "";
    unsetenv("SDL_AUDIODRIVER");
    UseAudioDriver("");
    {
        // The inner scope closes the output before the driver choice is put back, and the output
        // goes before the mixer it pulls from.
        AudioMixer mixer;
        auto output = AudioOutput::Open(mixer);
        ASSERT_NE(output, nullptr) << "a device always opens";
        // On a machine without a sound server the default drivers fail here and dummy takes over.
        EXPECT_STRNE(output->DriverName(), "");
    }
    if (!saved.empty()) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // Later tests in the same process get the silent driver again.
    UseAudioDriver("dummy");
}

}  // namespace
}  // namespace host
