/*
 * Tests the talk sound players against an offline device with small generated files in a temporary
 * data folder. The cases follow a voice from the file search through the volume chain to the
 * attenuation its buffer reports, and then step a fade by hand. The mute flag and the music volume
 * they change are global state, so they are put back for later tests.
 */
#include "code/talk/talksound.h"

#include <gtest/gtest.h>

#include "code/savedata/savedata.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

// An offline sound device, full category volumes, voices "abc" (both kinds) and "ogg" (Ogg only).
class TalkSound : public SoundManagerTest {
protected:
    // The base set-up runs first. The files go under "se/talk/", the folder PlayVoice puts before
    // a name.
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        SetSoundDeviceForTesting(&device_);
        folder.WriteBytes("se/talk/abc.wav", LevelWav(0.5f, 44100));
        folder.WriteBytes("se/talk/abc.ogg", soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 22050, 220.0, 0.3f)));
        folder.WriteBytes("se/talk/ogg.ogg", soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 22050, 220.0, 0.3f)));
    }
    void TearDown() override
    {
        SetSoundDeviceForTesting(nullptr);
        // The volume test leaves 40 here, and the save data outlives the fixture.
        GetSaveDataSet().soundSetting.record.bgmVolume = 100;
        SoundManagerTest::TearDown();
    }

    TempDataFolder folder;
};

TEST_F(TalkSound, VoicesOpenWavBeforeOggAndMissingOnesStaySilent)
{
    std::string file;
    int32_t kind = 0;
    ASSERT_TRUE(FindTalkSoundFile("se/talk/abc", file, kind));
    EXPECT_EQ(file, "se/talk/abc.wav");
    EXPECT_EQ(kind, 1);
    ASSERT_TRUE(FindTalkSoundFile("se/talk/ogg", file, kind));
    EXPECT_EQ(kind, 2);

    CTalkSoundVoice voice;
    ASSERT_TRUE(voice.PlayVoice("abc", 100));
    EXPECT_EQ(voice.stream.kind, 1);
    EXPECT_TRUE(voice.stream.IsPlaying());
    // OpenFile closes the stream before it searches, so the failed call also ends the "abc" voice
    // that was playing.
    EXPECT_FALSE(voice.PlayVoice("none", 100));
    EXPECT_FALSE(voice.stream.IsOpen()) << "the channel is left closed";
}

TEST_F(TalkSound, TheVolumeChainReachesTheBufferInHundredthsOfADecibel)
{
    CTalkSoundVoice voice;
    ASSERT_TRUE(voice.PlayVoice("abc", 50));
    // 50 percent is a fade level of 5000; with the other two levels at 10000 the chain stays 5000.
    EXPECT_EQ(voice.stream.ChainVolume(), 5000);
    EXPECT_EQ(voice.stream.Buffer()->GetAttenuation(), -999);
    ASSERT_TRUE(voice.PlayVoice("abc", 0));
    EXPECT_EQ(voice.stream.Buffer()->GetAttenuation(), -10000);

    // Muted, every category is 0: the player plays on silently.
    ASSERT_TRUE(voice.PlayVoice("abc", 100));
    GetSoundEffectManagerState().mute = 1;
    voice.ApplyVolume();
    EXPECT_EQ(voice.stream.Buffer()->GetAttenuation(), -10000);
    EXPECT_TRUE(voice.stream.IsPlaying());
    // No file is opened for the music player, since its category volume depends on the settings
    // alone.
    CTalkSoundBGM music;
    EXPECT_EQ(music.GetCategoryVolume(), 0);
    GetSoundEffectManagerState().mute = 0;
    GetSaveDataSet().soundSetting.record.bgmVolume = 120;
    EXPECT_EQ(music.GetCategoryVolume(), 10000) << "limited to full";
    GetSaveDataSet().soundSetting.record.bgmVolume = 40;
    EXPECT_EQ(music.GetCategoryVolume(), 4000);
}

TEST_F(TalkSound, AFadeRunsItsFramesAndMayStopTheSound)
{
    CTalkSoundVoice voice;
    ASSERT_TRUE(voice.PlayVoice("abc", 80));
    voice.StartFade(-1, 0, 60, true);
    EXPECT_EQ(voice.stream.fadeStart, 8000) << "from the current level";
    // After 59 of 60 steps the level is 8000 - 7866 = 134, so the sound must still be playing. The
    // 60th step reaches 0 and stops it.
    for (int i = 0; i < 59; ++i) voice.stream.UpdateFade();
    EXPECT_TRUE(voice.stream.IsFading());
    EXPECT_TRUE(voice.stream.IsPlaying());
    voice.stream.UpdateFade();
    EXPECT_FALSE(voice.stream.IsFading());
    EXPECT_EQ(voice.stream.fadeVolume, 0);
    EXPECT_FALSE(voice.stream.IsPlaying()) << "stopped at the fade's end";

    // A fade without frames ends at once instead of dividing by zero.
    ASSERT_TRUE(voice.PlayVoice("abc", 100));
    voice.StartFade(100, 30, 0, false);
    // StartFade itself sets the level to 10000; this first step jumps to the end level of 3000.
    voice.stream.UpdateFade();
    EXPECT_FALSE(voice.stream.IsFading());
    EXPECT_EQ(voice.stream.fadeVolume, 3000);
}

}  // namespace
