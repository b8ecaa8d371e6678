/*
 * Checks the conversion of settings to volumes, the muting rule, the per-frame fade steps and the
 * versus end menu fade. The tests work on the program's global sound, save and scene state, so
 * they put back or reset what they change; a new case has to do the same or it will leak into
 * later ones.
 */
#include "code/sceneproc/sound/volumes.h"

#include <gtest/gtest.h>

#include "code/savedata/savedata.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

TEST(SoundVolumes, SettingsBecomeLinearVolumes)
{
    SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    const SoundSettingBlock saved = block;
    const struct {
        int32_t setting;
        // Covers both clamps: 101 is capped at 10000, -1 wraps to a huge unsigned word and still
        // gives 0, and 2000000000 would overflow a 32-bit product.
        int32_t volume;
    } cases[] = {{100, 10000}, {101, 10000}, {-1, 0}, {0, 0}, {37, 3700}, {2000000000, 10000}};
    for (const auto& c : cases) {
        block.bgmVolume = uint32_t(c.setting);
        block.channelVolumes[0] = uint32_t(c.setting);
        EXPECT_EQ(GetBgmVolumeSetting(), c.volume) << c.setting;
        EXPECT_EQ(GetSeVolumeSetting(0), c.volume) << c.setting;
    }
    // An index outside the channels gives 0 instead of reading beyond the array.
    EXPECT_EQ(GetSeVolumeSetting(8), 0);
    EXPECT_EQ(GetSeVolumeSetting(-1), 0);

    block.channelVolumes[0] = 60;
    block.channelVolumes[1] = 30;
    // The manager's state is moved aside so the volumes are applied to a fresh one, then moved
    // back at the end.
    SoundEffectManagerState savedManager = std::move(GetSoundEffectManagerState());
    GetSoundEffectManagerState() = SoundEffectManagerState{};
    EXPECT_EQ(ApplyVoiceSeVolume(), 1);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(0), 6000);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(1), 3000);

    // The attract demo without attract sound mutes, but the setting's volume is kept.
    block.bgmVolume = 80;
    // A nonzero sceneFlag with soundInQuietState at 0 is the one combination that silences sound;
    // the checks below change one of the two at a time.
    GetSceneState().sceneFlag = 1;
    GetGameSettings().soundInQuietState = 0;
    ReapplyAllVolumes();
    EXPECT_EQ(GetSoundEffectManagerState().mute, 1);
    EXPECT_EQ(GetBgmVolumeValue(), 8000);
    EXPECT_EQ(GetBgmState().tableVolume, 10000);
    GetGameSettings().soundInQuietState = 1;
    EXPECT_TRUE(IsSoundAllowedNow());
    GetGameSettings().soundInQuietState = 0;
    GetSceneState().sceneFlag = 0;
    EXPECT_TRUE(IsSoundAllowedNow());

    GetSoundEffectManagerState() = std::move(savedManager);
    block = saved;
    GetBgmState() = BgmMusicState{};
}

TEST(SoundVolumes, FadesStepAfterEachSceneFrame)
{
    SeFadesReset();
    // Over three steps this fade shows 100, 50 and 0, while the music fade set next is already at
    // 50 on the second.
    SetSeFade(0, 2, 0);
    GetBgmFade().SetFade(1, 50);
    const int32_t scene = GetSceneState().sceneId;
    GetSceneState().sceneId = 127;  // no frame function: only the sound steps run
    SceneProc(1);
    EXPECT_EQ(GetSeFade(0)->currentLevel, 100) << "the start level shows first";
    SceneProc(1);
    EXPECT_EQ(GetSeFade(0)->currentLevel, 50);
    EXPECT_EQ(GetBgmFade().currentLevel, 50);
    SceneProc(1);
    EXPECT_EQ(GetSeFade(0)->currentLevel, 0);
    GetSceneState().sceneId = scene;
    GetSceneState().entryParameter = 0;
    SeFadesReset();
    // The qualified name calls the base class's Reset directly, bypassing any override.
    GetBgmFade().CSoundProc_Fade::Reset();
}

TEST(SoundVolumes, VolumeOptionsReachTheSettingBlockTheMusicAndTheCategories)
{
    SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    const SoundSettingBlock saved = block;
    auto bytes = GetSystemSettingData().MutableBytes();
    // Bytes 14, 15 and 16 feed the music, sound-effect and voice volumes in that order.
    const uint8_t keep[3] = {bytes[14], bytes[15], bytes[16]};
    bytes[14] = 100;
    bytes[15] = 40;
    bytes[16] = 120;
    // These two values are not among the three options, so they show whether the block was really
    // reset.
    block.overallVolume = 55;
    block.channelVolumes[5] = 3;
    ApplyVolumeOptions();
    EXPECT_EQ(block.overallVolume, 100u);  // the block is reset first
    EXPECT_EQ(block.channelVolumes[5], 80u);
    EXPECT_EQ(block.bgmVolume, 100u);
    EXPECT_EQ(block.channelVolumes[0], 40u);
    // The block keeps 120 as given; the cap applies only on conversion, which is why category 1
    // reads 10000 below.
    EXPECT_EQ(block.channelVolumes[1], 120u);
    EXPECT_EQ(GetBgmState().musicVolume, 10000);  // the level before the master scaling
    EXPECT_EQ(GetBgmState().tableVolume, 10000);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(0), 4000);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(1), 10000);
    bytes[14] = keep[0];
    bytes[15] = keep[1];
    bytes[16] = keep[2];
    block = saved;
}

TEST(SoundVolumes, VersusEndMenuMusicDropsHoldsAndFades)
{
    const int32_t keep = GetBgmState().musicVolume;
    SetBgmVolume(10000, 10000);
    VERSUS_MUSIC_FADE fade;
    UpdateVersusMusicFade(fade, false);
    EXPECT_EQ(fade.state, 10);
    EXPECT_EQ(fade.firstLevel, 10000);
    for (int i = 0; i < 100; ++i) UpdateVersusMusicFade(fade, false);
    EXPECT_EQ(fade.state, 10);  // waits for the end menu
    // This call only moves state 10 to 11 and sets no volume, so it is not part of the count that
    // follows.
    UpdateVersusMusicFade(fade, true);
    int frames = 0;
    while (fade.state == 11) {
        UpdateVersusMusicFade(fade, true);
        ++frames;
    }
    // Frames 0 to 60 inclusive make 61 calls, the last of which sets 70 % and leaves the state.
    EXPECT_EQ(frames, 61);  // within one second
    EXPECT_EQ(GetBgmState().musicVolume, 7000);
    EXPECT_EQ(fade.secondLevel, 7000);
    frames = 0;
    while (fade.state == 20) {
        UpdateVersusMusicFade(fade, true);
        ++frames;
    }
    EXPECT_EQ(frames, 900);  // 15 seconds at 70 %
    EXPECT_EQ(GetBgmState().musicVolume, 7000);
    frames = 0;
    while (fade.state == 21) {
        UpdateVersusMusicFade(fade, true);
        ++frames;
    }
    // 2700 calls step the volume down to 0, and one more sets 0 again and enters state 255.
    EXPECT_EQ(frames, 2701);  // 45 seconds to silence
    EXPECT_EQ(GetBgmState().musicVolume, 0);
    EXPECT_EQ(fade.state, 255);
    SetBgmVolume(keep, 10000);
}
