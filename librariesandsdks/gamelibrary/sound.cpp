#include "librariesandsdks/gamelibrary/sound.h"

#include "librariesandsdks/dxtools/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <memory>

namespace {
BgmVolumeState g_bgm;
std::unique_ptr<CDSoundDevice> g_device;
}  // namespace

BgmVolumeState& GetBgmVolumeState()
{
    return g_bgm;
}

int32_t CreateSoundDevice()
{
    g_device = std::make_unique<CDSoundDevice>();
    g_device->SetPrimaryFormat(2, 44100, 16);
    if (g_device->Init(nullptr) < 0) {
        LogDataError(__func__, __LINE__, "no audio device: the game runs without sound");
    }
    GetSoundEffectManagerState().device = g_device.get();
    return 1;
}

CDSoundDevice* GetSoundDevice()
{
    return g_device.get();
}

void StopBgm() {}

bool IsMoviePlaying()
{
    return false;
}

void ReleaseSoundDevice()
{
    g_bgm.bgmBuffer = nullptr;
    GetSoundEffectManagerState().device = nullptr;
    g_device.reset();
}

void ProcessMovieEvents() {}
void ReopenMovieAfterReset() {}
