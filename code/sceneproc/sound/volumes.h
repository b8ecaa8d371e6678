// The sound volume settings applied to the sound-effect types and the music whenever a scene or a
// mode starts, and after a fade step. A setting s (0..100) is the linear volume s x 100.
#pragma once

#include <cstdint>

// {sound effects, setting of channel 0} and {voices, setting of channel 1} to every element; 1.
int ApplyVoiceSeVolume();
// The BGM setting to the music at the music fade's level (silent in the attract demo without
// attract sound); the music volume keeps the setting's volume, the table volume becomes 10,000.
void ReapplyBgmVolume();
void ReapplyAllVolumes();
// The linear volume (0..10,000) of a channel's setting (0 sound effects, 1 voices) or the BGM's.
[[nodiscard]] int32_t GetSeVolumeSetting(int32_t channel);
[[nodiscard]] int32_t GetBgmVolumeSetting();
// Sound may be heard: the attract-sound switch is on or no attract demo runs.
[[nodiscard]] bool IsSoundAllowedNow();
// The per-frame sound steps after a scene frame: queued sound effects start, the three fades step
// and a changed sound-effect fade re-applies the effect and voice volumes.
void StepSoundFrame();

// The options' three volume bytes (music, sound effects, voices) into the sound-setting block (reset
// first) and to the music and the two sound-effect categories.
void ApplyVolumeOptions();

// The slow fade of the music while an offline versus end menu waits: 70 % within one second, held
// for 15 seconds, then silence over 45 seconds.
struct VERSUS_MUSIC_FADE {
    int32_t state = 0;
    int32_t frames = 0;
    int32_t firstLevel = 0;
    int32_t secondLevel = 0;
};
// One frame of the fade; `atEndMenu` tells whether the after-battle scene has reached its end menu.
void UpdateVersusMusicFade(VERSUS_MUSIC_FADE& fade, bool atEndMenu);
