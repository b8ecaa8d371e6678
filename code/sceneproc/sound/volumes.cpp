/*
 * Turns the stored 0..100 settings into 0..10000 volumes and pushes them to the music and the two
 * sound-effect categories. Option changes go through the setting block first and are applied from
 * there, while StepSoundFrame advances the fades each frame. Music work shared with loader threads
 * is done under the music player lock.
 */
#include "code/sceneproc/sound/volumes.h"

#include <algorithm>
#include <vector>

#include "code/savedata/savedata.h"
#include "code/sceneproc/framework/scenestate.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/musicplayerlock.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

int32_t SettingToVolume(uint32_t stored)
{
    // Reading the word as signed makes a stored -1 come out as 0, and the 64-bit product keeps
    // 2000000000 x 100 from overflowing before the clamp to 10000.
    const int64_t setting = int32_t(stored);
    return int32_t(std::clamp<int64_t>(setting * 100, 0, 10000));
}

// The sound-effect manager asks this whether sound may be heard.
const bool g_queryInstalled = (SetSoundAllowedQuery(&IsSoundAllowedNow), true);

}  // namespace

bool IsSoundAllowedNow()
{
    return GetSceneState().sceneFlag == 0 || GetGameSettings().soundInQuietState != 0;
}

int32_t GetSeVolumeSetting(int32_t channel)
{
    const SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    if (channel < 0 || channel >= SoundSettingBlock::kChannelCount) return 0;
    return SettingToVolume(block.channelVolumes[channel]);
}

int32_t GetBgmVolumeSetting()
{
    return SettingToVolume(GetSaveDataSet().soundSetting.record.bgmVolume);
}

int ApplyVoiceSeVolume()
{
    const std::vector<SeVolumePair> pairs = {{0, GetSeVolumeSetting(0)}, {1, GetSeVolumeSetting(1)}};
    SetSeCategoryVolumes(pairs);
    return 1;
}

// Takes the music player lock, a plain std::mutex, so it must not be called by a thread that
// already holds it.
void ReapplyBgmVolume()
{
    // The system voice set's loader threads re-apply it while the frame steps the music fade.
    const std::lock_guard<std::mutex> lock(GetMusicPlayerLock());
    const int32_t v = GetBgmVolumeSetting();
    const int32_t level = GetBgmFade().currentLevel;
    // With the setting at 8000 and the fade at level 50, 4000 is played.
    const int32_t played = level == 100 ? v : level * v / 100;
    BgmMusicState& music = GetBgmState();
    if (music.fileKind >= 0 && music.fileKind <= 5 && music.stream) {
        music.stream->SetVolume(IsSoundAllowedNow() ? played : 0);
    }
    // The unscaled volume is recorded, so neither a mute nor a fade level is baked into it.
    music.musicVolume = v;
    music.tableVolume = 10000;
}

void ReapplyAllVolumes()
{
    ReapplyBgmVolume();
    ApplyVoiceSeVolume();
}

void StepSoundFrame()
{
    UpdateSoundEffects();
    {
        // A loader thread may be changing the music stream (the online menu opens its music
        // on one).
        std::lock_guard<std::mutex> lock(GetMusicPlayerLock());
        GetBgmFade().Step();
    }
    if (SeFadesStep() != 0) ApplyVoiceSeVolume();
}

void ApplyVolumeOptions()
{
    SoundSettingBlock& block = GetSaveDataSet().soundSetting.record;
    // The reset has to precede the three writes below, or it would overwrite them.
    block.Clamp(true);
    const CSystemSettingData& options = GetSystemSettingData();
    block.bgmVolume = options.GetBgmVolume();
    block.channelVolumes[0] = options.GetSeVolume();
    block.channelVolumes[1] = options.GetVoiceVolume();
    ReapplyAllVolumes();
}

// Runs through states 0, 10, 11, 20, 21 and 255, one call per frame; 255 does nothing more.
void UpdateVersusMusicFade(VERSUS_MUSIC_FADE& fade, bool atEndMenu)
{
    switch (fade.state) {
    case 0:
        fade.firstLevel = GetBgmState().musicVolume;
        fade.frames = 0;
        fade.state = 10;
        break;
    case 10:
        if (atEndMenu) fade.state = 11;
        break;
    case 11:
        // Frames 0 to 60 lower the factor from 1.0 to 0.7, so 10000 ends at 7000 after 61 calls.
        SetBgmVolume(int32_t((1.0 - fade.frames * 0.3 / 60.0) * fade.firstLevel), 10000);
        if (fade.frames < 60) {
            ++fade.frames;
        } else {
            // Read after the last drop, so the final fade starts from the lowered volume.
            fade.secondLevel = GetBgmState().musicVolume;
            fade.frames = 1;
            fade.state = 20;
        }
        break;
    case 20:
        // Counting from 1, the 900th call reaches 901 and ends the hold.
        if (++fade.frames > 900) {
            fade.frames = 1;
            fade.state = 21;
        }
        break;
    case 21:
        if (fade.frames <= 2700) {
            // Frame 1350 gives half of secondLevel and frame 2700 gives 0.
            SetBgmVolume(int32_t((1.0 - fade.frames / 2700.0) * fade.secondLevel), 10000);
            ++fade.frames;
        } else {
            SetBgmVolume(0, 10000);
            fade.secondLevel = 0;
            fade.state = 255;
        }
        break;
    default: break;
    }
}
