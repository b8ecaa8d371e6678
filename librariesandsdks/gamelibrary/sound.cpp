#include "librariesandsdks/gamelibrary/sound.h"

#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {
BgmVolumeState g_bgm;
bool g_device = false;
}  // namespace

BgmVolumeState& GetBgmVolumeState()
{
    return g_bgm;
}

int32_t CreateSoundDevice()
{
    g_device = true;
    return 1;
}

void StopBgm() {}

bool IsMoviePlaying()
{
    return false;
}

void CSoundEffect_Manager::RemoveAllLists()
{
    // Requests name lists by index, so they go with the lists.
    SoundEffectManagerState& manager = GetSoundEffectManagerState();
    manager.lists.clear();
    manager.playQueue.clear();
}

void ReleaseSoundDevice()
{
    g_bgm.bgmBuffer = nullptr;
    g_device = false;
}

void ProcessMovieEvents() {}
void ReopenMovieAfterReset() {}
