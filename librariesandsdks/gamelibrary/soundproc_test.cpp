/*
 * Tests fade arithmetic and background music against an offline device and a temporary data
 * folder, so results depend on rendered frames and not on real playback. The fade test steps plain
 * fade objects and round-trips their saved bytes. The music tests share a fixture that writes the
 * tables and ogg files, loads the table, and then drives the global music state through open,
 * start, pause and stop while Render moves the mix forward. That state, the fade and the table
 * outlive a test, so the fixture's teardown puts them back.
 */
#include "librariesandsdks/gamelibrary/soundproc.h"

#include <gtest/gtest.h>

#include "host/movie_player.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/sound/oggfiles.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "librariesandsdks/gamelibrary/asyncsoundloader.h"
#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

std::vector<int32_t> Levels(CSoundProc_Fade& fade, int steps)
{
    std::vector<int32_t> out;
    for (int i = 0; i < steps; ++i) {
        fade.Step();
        out.push_back(fade.currentLevel);
    }
    return out;
}

bool g_soundProcAllowed = true;
bool Allowed()
{
    return g_soundProcAllowed;
}

// Music tests: an offline device, a table in both folders and the music files.
class MusicTest : public SoundManagerTest {
protected:
    void SetUp() override
    {
        // The base class must run first: it resets the sound-effect state and starts device_
        // offline, which the music then uses.
        SoundManagerTest::SetUp();
        SetSoundDeviceForTesting(&device_);
        folder_ = std::make_unique<TempDataFolder>();
        folder_->Write("Bgm/bgm.txt",
                       "[BGM_001]\r\nIsLoop = 1\r\nLoopPos = 0.5\r\nVolume = 5000\r\nFile = title // the title\r\n"
                       "[BGM_082]\r\nFile = win\r\nnorecording = 1\r\n"
                       "[BGM_083]\r\nFile = averyveryverylongfilenamethatgoesonandon\r\n");
        // BGM_001 appears in both tables with different files; the table test expects title, so
        // the entry in the Bgm folder wins. BGM_120 exists just here and gets source 1.
        folder_->Write("BattleRes/talk/st_bgm/bgm.txt", "[BGM_001]\r\nFile = other\r\n[BGM_120]\r\nFile = talk\r\n");
        folder_->WriteBytes("Bgm/title.ogg", soundfile::EncodeOgg(2, 44100, soundfile::Tone(2, 44100, 44100, 220.0, 0.3f)));
        folder_->WriteBytes("Bgm/win.ogg", soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 11025, 330.0, 0.3f)));
        LoadBgmTable();
        GetBgmFade().CSoundProc_Fade::Reset();
    }
    void TearDown() override
    {
        // The lock has to go first, because CloseBgm leaves the music alone while it is set.
        SetBgmLock(0);
        CloseBgm();
        GetBgmState() = BgmMusicState{};
        GetBgmFade().CSoundProc_Fade::Reset();
        SetSoundAllowedQuery(nullptr);
        // The folder goes before the table is reloaded, so that the new table does not hold this
        // test's entries.
        folder_.reset();
        LoadBgmTable();
        SetSoundDeviceForTesting(nullptr);
        SoundManagerTest::TearDown();
    }
    // Renders in small blocks, letting the music's refill thread keep up.
    void Render(size_t frames)
    {
        // Whole blocks of 441 frames (10 ms at 44,100 Hz) are rendered, so a count is rounded up:
        // 2000 gives five blocks, 2205 frames.
        for (size_t at = 0; at < frames; at += 441) {
            if (GetBgmState().stream) GetBgmState().stream->WaitForRefills(2000);
            RenderLeft(441);
        }
    }
    uint32_t Position() const { return GetBgmState().stream->GetBuffer()->GetCurrentPosition(); }

    std::unique_ptr<TempDataFolder> folder_;
};

}  // namespace

TEST(SoundFade, StepsSaveAndLoad)
{
    CSoundProc_Fade fade;
    fade.SetFade(10, 0);
    // The first step still gives the start level, so a fade of 10 frames needs 11 steps to reach
    // its target.
    EXPECT_EQ(Levels(fade, 11), (std::vector<int32_t>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
    EXPECT_EQ(fade.Step(), 0);
    fade.SetFade(0, 40);
    // With zero frames a single Step reaches the target and returns 1; the finished fade above
    // returned 0.
    EXPECT_EQ(fade.Step(), 1);
    EXPECT_EQ(fade.currentLevel, 40);
    fade.SetFade(-3, 500);
    EXPECT_EQ(fade.targetLevel, 100);
    EXPECT_EQ(fade.totalFrames, 0);

    // 24 bytes written by hand: type 1, then left 3, total 6, target 20, start 80, current 50.
    const uint8_t image[24] = {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 20, 0, 0, 0, 80, 0, 0, 0, 50};
    CSoundProc_Fade_SE voices(0);
    bool changed = false;
    // The big-endian values agree with each other: with 3 of 6 frames left, half of the way from
    // 80 to 20 is 50.
    EXPECT_EQ(voices.Load(image, &changed), 24u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(voices.volumeType, 1);
    EXPECT_EQ(voices.currentLevel, 50);
    uint8_t out[24] = {};
    EXPECT_EQ(voices.Save(out), 24u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 24), std::vector<uint8_t>(image, image + 24));
    // Loading the same values again must clear the flag, which is still true from the first load.
    EXPECT_EQ(voices.Load(image, &changed), 24u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(voices.Load(std::span<const uint8_t>(image, 23)), 0u) << "a short image is refused";

    SeFadesReset();
    SetSeFade(1, 2, 0);
    SetSeFade(5, 2, 0);  // no fade for that type
    EXPECT_EQ(SeFadesStep(), 1);
    uint8_t both[48] = {};
    EXPECT_EQ(SeFadesSave(both), 48u);
    SeFadesReset();
    EXPECT_EQ(SeFadesLoad(both), 48u);
    EXPECT_EQ(GetSeFade(1)->targetLevel, 0);
    SeFadesReset();
}

TEST_F(MusicTest, TableFromBothFiles)
{
    const struct {
        int32_t n;
        int32_t present, source;
        const char* file;
        int32_t volume, loop;
        double loopPosition;
        int32_t recordable;
    } cases[] = {
        {1, 1, 0, "title", 5000, 1, 0.5, 1},
        {82, 1, 0, "win", 10000, 0, 0.0, 0},
        {83, 1, 0, "averyveryverylongfilenamethatgo", 10000, 0, 0.0, 1},  // 31 characters
        {120, 1, 1, "talk", 10000, 0, 0.0, 1},
        {2, 0, 0, "", 0, 0, 0.0, 1},
    };
    for (const auto& c : cases) {
        // An absent number such as 2 still has an entry, with present 0; its volume is 0, not the
        // 10000 that a listed entry without a Volume line gets.
        const BGM_TABLE_ENTRY* e = GetBgmEntry(c.n);
        EXPECT_EQ(e->present, c.present) << c.n;
        EXPECT_EQ(e->source, c.source) << c.n;
        EXPECT_STREQ(GetBgmFileName(c.n), c.file) << c.n;
        EXPECT_EQ(GetBgmTableVolume(c.n), c.volume) << c.n;
        EXPECT_EQ(e->loop, c.loop) << c.n;
        EXPECT_NEAR(e->loopPosition, c.loopPosition, 1e-6) << c.n;
        EXPECT_EQ(IsBgmRecordable(c.n), c.recordable) << c.n;
    }
    EXPECT_EQ(GetBgmFilePath(120, nullptr, nullptr), "BattleRes/talk/st_bgm/talk");
    EXPECT_EQ(GetBgmEntry(200), nullptr);
}

TEST_F(MusicTest, OpenStartPauseStopAndClose)
{
    EXPECT_EQ(OpenBgmStream(1), 1);
    EXPECT_EQ(GetCurrentBgm(), -1) << "opened, not started";
    StartBgm();
    EXPECT_EQ(GetCurrentBgm(), 1);
    Render(8820);
    const uint32_t heard = Position();
    EXPECT_GT(heard, 0u);
    EXPECT_EQ(OpenBgmStream(1), 1) << "the playing number is kept";
    EXPECT_EQ(Position(), heard) << "and not restarted";

    PauseBgm();
    EXPECT_EQ(GetCurrentBgm(), -1);
    Render(2000);
    EXPECT_EQ(Position(), heard);
    StartBgm();
    EXPECT_EQ(Position(), heard) << "resumes where it stopped";
    Render(441);
    StopBgm();
    EXPECT_EQ(GetBgmState().musicState, 0);
    StartBgm();
    EXPECT_EQ(Position(), 0u) << "starts from the beginning after a stop";

    SetBgmLock(1);
    CloseBgm();
    EXPECT_EQ(GetCurrentBgm(), 1) << "the lock freezes the music";
    SetBgmLock(0);
    EXPECT_EQ(OpenBgmStream(200), 0);
    EXPECT_EQ(GetBgmState().stream, nullptr) << "200 closes the music";
    EXPECT_EQ(GetCurrentBgmNumber(), -1);
    EXPECT_EQ(OpenBgmStream(2), 0) << "an absent number opens the folder alone";
    EXPECT_EQ(OpenBgmStream(83), 0) << "a missing file";
}

TEST_F(MusicTest, VolumeFadeAndAttractMute)
{
    ASSERT_EQ(OpenBgmStream(82), 1);
    StartBgm();
    GetBgmFade().SetFade(0, 50);
    GetBgmFade().Step();
    SetBgmVolume(8000, 5000);
    // 8000 x 5000 / 10000 = 4000, and the fade level of 50 percent halves it to 2000.
    EXPECT_EQ(GetBgmState().stream->GetVolume(), 2000);
    g_soundProcAllowed = false;
    SetSoundAllowedQuery(&Allowed);
    SetBgmVolume(8000, 5000);
    EXPECT_EQ(GetBgmState().stream->GetVolume(), 0);
    EXPECT_EQ(GetBgmVolumeValue(), 8000) << "the mute keeps the stored volume";
    g_soundProcAllowed = true;
    // This Reset also passes the new level to the stream: the volume goes from 0 to 4000 without
    // another SetBgmVolume.
    GetBgmFade().Reset();
    EXPECT_EQ(GetBgmState().stream->GetVolume(), 4000);
    // A one-shot ends by itself.
    Render(44100 * 3);  // two-second segments: it stops when the cursor enters the empty one
    EXPECT_EQ(GetCurrentBgm(), -1);
}

TEST_F(MusicTest, LoopingMusicContinuesPastItsEnd)
{
    ASSERT_EQ(OpenBgmStream(1), 1);
    StartBgm();
    Render(44100 * 3);
    EXPECT_EQ(GetCurrentBgm(), 1);
    // 44100 frames of 4 bytes are the file's one second; more than twice that decoded shows that
    // reading went back to the loop point.
    EXPECT_GT(GetBgmState().stream->GetOggSource()->GetDecodedBytes(), 44100u * 4 * 2);
}

