#include "librariesandsdks/gamelibrary/sound.h"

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

void CSoundEffect_Manager::RemoveAllLists() {}

void ReleaseSoundDevice()
{
    g_bgm.bgmBuffer = nullptr;
    g_device = false;
}

void ProcessMovieEvents() {}
void ReopenMovieAfterReset() {}
