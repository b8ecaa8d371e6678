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
