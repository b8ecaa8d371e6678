#include "code/sceneproc/volumes.h"

#include <gtest/gtest.h>

#include "code/savedata/savedata.h"
#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

TEST(SoundVolumes, SettingsBecomeLinearVolumes)
{
    SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    const SoundSettingBlock saved = block;
    const struct {
        int32_t setting;
        int32_t volume;
    } cases[] = {{100, 10000}, {101, 10000}, {-1, 0}, {0, 0}, {37, 3700}, {2000000000, 10000}};
    for (const auto& c : cases) {
        block.bgmVolume = uint32_t(c.setting);
        block.channelVolumes[0] = uint32_t(c.setting);
        EXPECT_EQ(GetBgmVolumeSetting(), c.volume) << c.setting;
        EXPECT_EQ(GetSeVolumeSetting(0), c.volume) << c.setting;
    }
    EXPECT_EQ(GetSeVolumeSetting(8), 0);
    EXPECT_EQ(GetSeVolumeSetting(-1), 0);

    block.channelVolumes[0] = 60;
    block.channelVolumes[1] = 30;
    SoundEffectManagerState savedManager = std::move(GetSoundEffectManagerState());
    GetSoundEffectManagerState() = SoundEffectManagerState{};
    EXPECT_EQ(ApplyVoiceSeVolume(), 1);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(0), 6000);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(1), 3000);

    // The attract demo without attract sound mutes, but the setting's volume is kept.
    block.bgmVolume = 80;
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
    GetBgmFade().CSoundProc_Fade::Reset();
}
