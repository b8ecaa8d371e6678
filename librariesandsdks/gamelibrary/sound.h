// Sound as the application core brings it up and down: the sound device, the BGM volume state,
// the sound-effect lists and the movie query. Without a device the program runs silent.
#pragma once

#include <cstdint>

class CDSoundBuffer {
public:
    // Linear volume 0..10,000.
    void SetVolume(int32_t volume) { volume_ = volume; }
    [[nodiscard]] int32_t GetVolume() const { return volume_; }

private:
    int32_t volume_ = 10000;
};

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

// Creates the sound device (44,100 Hz, 16 bit, 2 channels). 0 on failure: no sound.
int32_t CreateSoundDevice();
void StopBgm();
bool IsMoviePlaying();

class CSoundEffect_Manager {
public:
    static void RemoveAllLists();
    // Requests element n of the named sound-effect list; false when the manager is disabled, the
    // list is unknown or the number is past the list or empty.
    static bool Play(const char* list, int32_t element);
};

// Deletes the BGM buffer, the device's duplicate buffers and the device.
void ReleaseSoundDevice();

// Movie events posted to the window (completion, user abort), taken without waiting.
void ProcessMovieEvents();
// After a device reset: re-opens a movie marked for it at its position and resumes it.
void ReopenMovieAfterReset();
