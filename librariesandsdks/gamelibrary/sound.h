// Sound as the application core brings it up and down: the sound device, the BGM volume state,
// the sound-effect lists and the movie query. Without a device the program runs silent.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/directsoundapp.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

struct BgmVolumeState {
    int32_t bgmState = 0;            // volumes apply only while it is at most 5
    CDSoundBuffer* bgmBuffer = nullptr;
    int32_t fullVolume = 0;
    int32_t settingVolume = 0;
    int32_t quietState = 0;          // 1 mutes the BGM unless the settings allow sound then
    int32_t bgmSetting = 100;        // BGM volume setting 0..100
    int32_t masterPercent = 100;     // master percentage
};
BgmVolumeState& GetBgmVolumeState();

// Creates the sound device (44,100 Hz, 16 bit, 2 channels) and hands it to the sound-effect
// manager. Without an audio driver the device has no interface and the game runs silent (1).
int32_t CreateSoundDevice();
// The device of the run (null before CreateSoundDevice and after ReleaseSoundDevice).
CDSoundDevice* GetSoundDevice();
void StopBgm();
bool IsMoviePlaying();

// Deletes the BGM buffer, the device's duplicate buffers and the device.
void ReleaseSoundDevice();

// Movie events posted to the window (completion, user abort), taken without waiting.
void ProcessMovieEvents();
// After a device reset: re-opens a movie marked for it at its position and resumes it.
void ReopenMovieAfterReset();
