#include "librariesandsdks/gamelibrary/asyncsoundloader.h"

#include <span>

namespace {
CAsyncSoundLoader g_systemSoundLoader;
constexpr int32_t kVoiceVolumeType = 1;
}  // namespace

void CAsyncSoundLoader::Cancel()
{
    // With no file worker or loader thread to stop, cancelling frees what the load holds.
    cancel = 1;
    element.Reset();
    file.Close();
    state = kIdle;
}

void CAsyncSoundLoader::Reset()
{
    cancel = 0;
    state = kIdle;
    file.Close();
    element.Reset();
    target_ = nullptr;
}

void CAsyncSoundLoader::BuildBuffer()
{
    // The read data goes to the element when the whole file arrived (a failed or short read builds
    // nothing, and the start then plays nothing); the file is closed either way.
    if (file.IsOpen() && file.hasReadBuffer && file.error == 0) {
        const std::vector<uint8_t>& data = target_ != nullptr ? *target_ : file.readBuffer;
        if (file.size != 0 && data.size() >= file.size) {
            element.LoadFromMemory(std::span<const uint8_t>(data.data(), file.size));
        }
    }
    file.Close();
    state = kStart;
}

void CAsyncSoundLoader::Poll()
{
    switch (state) {
    case kReading:
        // The read has no worker to wait for: it is done.
        cancel = 0;
        state = kCreating;
        BuildBuffer();
        break;
    case kStart:
        StartPlayback();
        break;
    case kPlaying:
        // Without a device the sound has nothing left to play.
        state = kEnded;
        break;
    default:
        break;
    }
}

void CAsyncSoundLoader::StartPlayback()
{
    if (state != kStart) {
        return;
    }
    element.SetVolume(CSoundEffect_Manager::GetCategoryVolume(kVoiceVolumeType));
    element.type = 0;
    element.category = 0;
    element.Play();
    state = kPlaying;
}

bool CAsyncSoundLoader::IsActive() const
{
    switch (state) {
    case kReading:
    case kCreating:
    case kStart:
    case kPlaying:
    case kReady:
        return true;
    default:
        return false;
    }
}

bool CAsyncSoundLoader::IsReadDone() const
{
    return !file.IsOpen() || file.hasReadBuffer;
}

CAsyncSoundLoader& GetSystemSoundLoader()
{
    return g_systemSoundLoader;
}
